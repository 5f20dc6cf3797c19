// Fuzzes the devserver's handler map: the input is a byte stream cut by the server's
// own framing and dispatched on a scratch database, as a guest and as a new peer.
// Building a world (its database above all) costs many times what an input does, so one
// world serves a run of inputs. Each input is a stranger of its own: a new connection
// from an address of its own, a new device and so a new guest account, and a clock two
// days on from the input before, so no rate window, cooldown, code or room an earlier
// input opened is still running. Every kInputsPerWorld inputs the world is built anew,
// which keeps what inputs leave behind (accounts, chat, results) small.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Catalog.h"
#include "Framing.h"
#include "Game.h"
#include "Log.h"
#include "OneWorld.h"
#include "Settings.h"
#include "match/MatchTimers.h"
#include "match/Matches.h"

namespace {

using namespace devserver;

constexpr uint64_t kInputsPerWorld = 256;
constexpr int64_t kDay = 24 * 3600 * 1000;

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
        return Settings::Load(std::string(DEVSERVER_DATA_DIR) + "/settings.json");
    }();
    return s;
}
const Catalog& BaseCatalog() {
    static const Catalog c = Catalog::Load(std::string(DEVSERVER_DATA_DIR) + "/catalog.json");
    return c;
}
const std::shared_ptr<const match::MatchData>& BaseMatchData() {
    static const auto d = match::MatchData::Load(DEVSERVER_DATA_DIR, BaseSettings().fast);
    return d;
}

struct World {
    World()
        : game(
              BaseSettings(), BaseCatalog(), ":memory:", [this] { return now; }, 1, nullptr,
              BaseMatchData()) {}
    int64_t now = 1'800'000'000'000;
    uint64_t inputs = 0;
    Game game;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<World> world;
    if (!world || world->inputs == kInputsPerWorld) world = std::make_unique<World>();
    const uint64_t n = ++world->inputs;
    world->now += 2 * kDay;

    std::string_view input(reinterpret_cast<const char*>(data), size);
    NullPeer peer;
    peer.id = n;
    peer.address = "10.0." + std::to_string(n >> 8) + "." + std::to_string(n & 255);
    Hub& hub = world->game.GetHub();
    hub.Attach(peer);
    // The first byte chooses whether the stream starts signed in, as a moderator.
    std::set<int64_t>& moderators = world->game.GetContext().settings.moderators;
    int64_t moderator = 0;
    if (!input.empty() && (uint8_t(input[0]) & 1)) {
        const std::string device = "fuzz-" + std::to_string(n);
        hub.Dispatch(peer, "SignIn:{\"I\":\"" + device + "\",\"O\":\"" + device +
                               "\",\"T\":\"\",\"P\":\"\",\"G\":true}");
        moderator = peer.userId;
        if (moderator != 0) moderators.insert(moderator);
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
    // Rooms left to bots play to their end before the next stranger comes.
    for (int i = 0; i < 8; ++i) {
        world->now += 3600 * 1000;
        world->game.GetMatchTimers().RunDue();
    }
    if (moderator != 0) moderators.erase(moderator);
    return 0;
}
