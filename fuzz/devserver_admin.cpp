// Fuzzes the devserver's admin console: each input line is one command, run against a
// world of its own with two signed-in players and one connection that has not signed in.
#include <cstdint>
#include <memory>
#include <string>

#include "Admin.h"
#include "Catalog.h"
#include "Game.h"
#include "Log.h"
#include "Settings.h"
#include "match/Matches.h"

namespace {

using namespace devserver;

class NullPeer : public Peer {
  public:
    void Send(std::string_view name, std::string_view payload) override {
        // What the console sends reaches players as one frame each.
        if (name.find("<eof>") != std::string_view::npos ||
            payload.find("<eof>") != std::string_view::npos)
            __builtin_trap();
    }
    void Close() override {}
};

// Read once: the rules and word lists never change, and reading them is most of a world.
const std::shared_ptr<const match::MatchData>& BaseMatchData() {
    static const auto d = match::MatchData::Load(DEVSERVER_DATA_DIR, false);
    return d;
}

struct World {
    World()
        : game(
              Load(), Catalog::Load(std::string(DEVSERVER_DATA_DIR) + "/catalog.json"),
              ":memory:", [] { return int64_t{1'800'000'000'000}; }, 1, nullptr, BaseMatchData()) {
        for (uint64_t i = 0; i < 3; ++i) {
            peers[i].id = i + 1;
            peers[i].address = "127.0.0.1";
            game.GetHub().Attach(peers[i]);
            if (i < 2)
                game.GetHub().Dispatch(peers[i], "SignIn:{\"I\":\"admin-" + std::to_string(i) +
                                                     "\",\"O\":\"os\",\"T\":\"\",\"G\":true}");
        }
    }
    ~World() {
        for (auto& p : peers) game.Disconnected(p);
    }
    static Settings Load() {
        SetLogSink([](std::string_view) {});
        return Settings::Load(std::string(DEVSERVER_DATA_DIR) + "/settings.json");
    }
    Game game;
    NullPeer peers[3];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto world = std::make_unique<World>();
    bool shutdown = false;
    world->game.GetAdmin().onShutdown = [&] { shutdown = true; };
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty() && !shutdown) {
        size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        std::string reply = world->game.GetAdmin().Execute(line);
        // Every answer ends with its status line.
        if (reply.empty() || reply.back() != '\n' ||
            (reply.find("ok") == std::string::npos && reply.find("error") == std::string::npos))
            __builtin_trap();
    }
    return 0;
}
