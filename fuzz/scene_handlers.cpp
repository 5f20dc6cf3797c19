// Fuzzes every server-event handler of the shipped scenes on a headless engine: the input
// picks a scene, then a byte stream is cut by the client's own framing and each message is
// handed to the real handler table the way the pump does, one frame apart. One engine
// serves every input, and the persistent handlers of the loading screen stay.
// Building a scene costs many times what its handlers do, so a built scene serves a run of
// inputs of its kind: what one input leaves in it (its objects' state, popups, timers
// still running, the handlers it registered) and in the signed-in data is what the next
// input of that kind meets. The scene is built afresh for an input of another kind, after
// kInputsPerScene inputs, and after an input that moved the engine on (a load or restart
// it queued or ran), so no input runs in a scene that an earlier one replaced.
// Frames run without drawing while the messages come and the screen they leave is drawn
// once, at the end: drawing a whole scene costs more than a frame's handlers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "account/CheckAndroidPermissions.h"
#include "account/DataManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "net/Client.h"
#include "net/ClientListener.h"
#include "net/MessageFramer.h"
#include "platform/Device.h"
#include "scenes/Scenes.h"

#include "OneWorld.h"

namespace {

using TcpClientKit::Client;

constexpr int kInputsPerScene = 64;

// The scenes whose handlers are fuzzed; a new scene is one more line.
const char* const kScenes[] = {
    "Loading",   "Menu",  "EsmFamilMode", "EsmFamil32Mode", "Start",
    "SpeedMode", "BMode", "AMode",        "JadidMode",
};

// The start-up replies that take the client to a signed-in state once, so that the menu
// and the match scenes meet the data they expect.
const char* const kSignedIn[] = {
    "SignIn:{\"result\":\"ok\",\"nickName\":\"مهمان\",\"coin\":300,\"pen\":6,\"score\":0,"
    "\"wheelTime\":\"00:00:00\",\"guest\":true,\"nextPenTime\":\"00:00:00\",\"chargePenTime\":"
    "\"00:20:00\",\"currencies\":{\"list\":[]},\"signup\":false}",
    "HintData:{\"SMH\":20,\"NMH\":20,\"N32MH\":20,\"SMPC\":1,\"NMPC\":1,\"N32MPC\":1,\"SMMHC\":3,"
    "\"NMMHC\":3,\"N32MMHC\":3,\"SMA\":true,\"NMA\":true,\"N32MA\":true,\"EMLA\":true,\"CUVFW\":"
    "true,\"NMDM\":\"بسته\",\"N32MDM\":\"بسته\",\"SMDM\":\"بسته\",\"WFEUIM\":10}",
    "GetCurrencies:{\"list\":[]}",
    "GetUserScores:{\"S\":{\"GM\":0},\"N\":{\"GM\":1}}",
};

struct World {
    engine::HeadlessBackend backend;
    engine::Engine engine{&backend};

    World() {
        engine::Log::SetEchoToStderr(false);
        engine::Prefs::Open("");
        CheckAndroidPermissions::AllRequiredPermissionsGranted = true;
        platform::Device::OverrideId("fuzz-device");
        Data::DataManager::SetDeviceIdSource([] { return std::string("fuzz-os"); });
        // One refused attempt on loopback leaves a closed socket behind: what the handlers
        // send is dropped as on a lost connection, never thrown. Later loading screens see
        // no network and do not connect again.
        scenes::Config config;
        config.serverHost = "127.0.0.1";
        config.serverPort = 1;
        config.assetsDir = SOURCE_ROOT "/assets";
        scenes::RegisterAll(engine, config);
        platform::Device::ForceReachable(1);
        // As the program starts: the start scene (which keeps a few handlers for the whole
        // process) leads to the loading screen.
        engine.LoadScene("Start");
        for (int i = 0;
             i < 600 && Client::ConnectingStat() != TcpClientKit::ConnectingStatus::ConnectionError;
             ++i)
            Frames(1);
        if (!Client::TcpClient() || Client::TcpClient()->Connected()) __builtin_trap();
        platform::Device::ForceReachable(0);
        for (const char* m : kSignedIn) Deliver(m);
        Frames(10);
    }
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) {
            engine.Tick(dt, backend.Poll(0));
            if (engine.SceneJustLoaded()) loads++;
        }
    }
    // Loads the scene of `kind` unless the one built for it still serves.
    void Enter(const char* kind) {
        if (built == kind && inputs < kInputsPerScene && !engine.LoadPending() &&
            loads == loadsAtBuild && engine.ActiveSceneName() == kind) {
            ++inputs;
            return;
        }
        // Entering a scene the way the scene loader does: the removable handlers go first.
        Client::RemoveAllEvents();
        engine.LoadScene(kind);
        Frames(2);
        built = kind;
        inputs = 1;
        loadsAtBuild = loads;
    }
    const char* built = nullptr;
    int inputs = 0;
    std::uint64_t loads = 0, loadsAtBuild = 0;
    void Deliver(const std::string& message) {
        TcpClientKit::ClientListener::Deliver(message);
        Frames(1);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Never destroyed: the process-wide holders the scenes use end before it at exit.
    static World& world = *new World;
    if (size < 1) return 0;
    const char* scene = kScenes[data[0] % std::size(kScenes)];
    world.engine.SetDeferDrawing(true);
    world.Enter(scene);

    // The second byte holds the time between messages in frames, so timers and routines
    // that the messages start also get to run.
    const int gap = size > 1 ? 1 + data[1] % 4 : 1;
    TcpClientKit::MessageFramer framer;
    std::vector<std::string> messages;
    if (size > 2) framer.Feed(reinterpret_cast<const char*>(data + 2), size - 2, messages);
    // A message shorter than a name picks one of the registered events by its first byte.
    const auto keys = Client::RegisteredKeys();
    for (auto& m : messages) {
        if (!keys.empty() && static_cast<unsigned char>(m[0]) < 0x20)
            m = keys[static_cast<unsigned char>(m[0]) % keys.size()].first + m.substr(1);
        TcpClientKit::ClientListener::Deliver(m);
        world.Frames(gap);
    }
    world.Frames(10);
    world.engine.SetDeferDrawing(false);
    world.engine.MarkDirty();
    world.Frames(1);
    return 0;
}
