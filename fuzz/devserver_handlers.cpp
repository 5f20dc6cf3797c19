// Fuzzes the devserver's handler map: the input is a byte stream cut by the server's
// own framing and dispatched on a scratch database, as a guest and as a new peer. Every
// input gets a world of its own, so no input depends on the ones before it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Catalog.h"
#include "Framing.h"
#include "Game.h"
#include "Log.h"
#include "Settings.h"
#include "match/MatchTimers.h"

namespace {

using namespace devserver;

class NullPeer : public Peer {
  public:
    void Send(std::string_view name, std::string_view payload) override {
        // Every reply must stay one frame: the terminator can never leak into a payload.
        if (payload.find("<eof>") != std::string_view::npos) __builtin_trap();
        bytes += name.size() + payload.size();
    }
    void Close() override {}
    size_t bytes = 0;
};

// Read once: the files do not change between inputs.
const Settings& BaseSettings() {
    static const Settings s = [] {
        SetLogSink([](std::string_view) {});
        Settings s = Settings::Load(std::string(DEVSERVER_DATA_DIR) + "/settings.json");
        s.moderators.insert(1);
        return s;
    }();
    return s;
}
const Catalog& BaseCatalog() {
    static const Catalog c = Catalog::Load(std::string(DEVSERVER_DATA_DIR) + "/catalog.json");
    return c;
}

struct World {
    World()
        : game(
              BaseSettings(), BaseCatalog(), ":memory:", [this] { return now; }, 1) {}
    int64_t now = 1'800'000'000'000;
    Game game;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto world = std::make_unique<World>();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    NullPeer peer;
    peer.id = 1;
    peer.address = "127.0.0.1";
    Hub& hub = world->game.GetHub();
    hub.Attach(peer);
    // The first byte chooses whether the stream starts signed in (user 1 is a moderator).
    if (!input.empty() && (uint8_t(input[0]) & 1)) {
        hub.Dispatch(peer, R"(SignIn:{"I":"fuzz","O":"fuzz","T":"","P":"","G":true})");
        input.remove_prefix(1);
    }
    FrameReader reader;
    std::vector<std::string> messages;
    reader.Feed(input, messages);
    for (const auto& m : messages) {
        world->now += 1500;  // time moves, so limits and codes expire now and then
        hub.Dispatch(peer, m);
        // Matches: the rooms' timers fall due as the clock moves.
        world->game.GetMatchTimers().RunDue();
    }
    // The way the network layer ends a connection: rooms let go of the peer too.
    world->game.Disconnected(peer);
    return 0;
}
