/*
 * Starts the client and runs its frame loop. Main builds Options from the command line, fills gaps
 * from the settings file, finds the assets and opens the log and preferences, and only then
 * creates a backend and the engine on top of it. Each pass of the loop works out how long it may
 * sleep, collects input, ticks the engine once and lets the optional driver run its commands.
 * Network callbacks share a flag, a mutex and a condition variable with the loop to cut a sleep
 * short, and they are removed before those locals go out of scope.
 */
#include "app/App.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "ProjectVersion.h"
#include "account/Settings.h"
#include "ads/AdSettings.h"
#include "ads/DesktopServices.h"
#include "app/Driver.h"
#include "app/Options.h"
#include "app/WindowBackend.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "net/Client.h"
#include "net/NetSettings.h"
#include "platform/Device.h"
#include "scenes/Scenes.h"
#include "social/ContactSettings.h"

namespace app {
namespace fs = std::filesystem;
using namespace engine;

// A given folder is returned unchecked, so callers follow up with AssetsProblem. Otherwise a
// candidate counts only if it holds fonts/. For /usr/bin/client the first try is
// /usr/share/esmfamil/assets.
std::string FindAssetsDir(const std::string& given, const fs::path& program) {
    if (!given.empty()) return given;
    // Passing an error code makes is_directory answer false for an unreadable path instead of
    // throwing.
    std::error_code ec;
    const fs::path dir = program.parent_path();
    if (const fs::path installed = dir.parent_path() / "share" / "esmfamil" / "assets";
        fs::is_directory(installed / "fonts", ec))
        return installed.lexically_normal().string();
    // Walks from the program's folder towards the root, nearest match first: for /src/build/client
    // it tries /src/build/assets, then /src/assets. The root itself is not tried, and a relative
    // path ends the loop when its parent becomes empty.
    for (fs::path p = dir; !p.empty() && p != p.root_path(); p = p.parent_path())
        if (fs::is_directory(p / "assets" / "fonts", ec)) return (p / "assets").string();
    return {};
}

// Linux keeps the running program's path in this link, so the search does not depend on the
// working folder. If the link cannot be read the path is empty, and only share/esmfamil/assets
// relative to the working folder is tried.
std::string FindAssetsDir(const std::string& given) {
    std::error_code ec;
    return FindAssetsDir(given, fs::read_symlink("/proc/self/exe", ec));
}

std::string AssetsProblem(const std::string& dir) {
    const std::string how = "; point at one with --assets DIR";
    if (dir.empty()) return "no assets folder found beside the program or its source tree" + how;
    const fs::path fonts = fs::path(dir) / "fonts";
    std::error_code ec;
    // Listing a folder needs read permission and opening files in it needs execute permission, so
    // both are asked for.
    if (!fs::is_directory(fonts, ec) || ::access(fonts.c_str(), R_OK | X_OK) != 0)
        return "no readable assets folder at " + dir + " (it holds fonts/)" + how;
    return {};
}

namespace {

// Reads the settings file: a JSON object; the command line wins over it.
bool ApplyConfig(Options& o, const std::vector<std::string>& args, std::string& error) {
    // No settings file is a normal start: the defaults and the command line stand.
    if (o.configFile.empty()) return true;
    std::ifstream in(o.configFile);
    if (!in) {
        error = "cannot read settings file " + o.configFile;
        return false;
    }
    // The parser throws on malformed text; the catch below turns that into an error line, so Main
    // sees only true or false.
    try {
        auto j = nlohmann::json::parse(in);
        if (!j.is_object()) {
            error = "settings file " + o.configFile + " must hold a JSON object";
            return false;
        }
        // Secrets of the local store (defaults in account/Settings.h) and the contact
        // and review links (defaults in social/ContactSettings.h).
        auto& security = Data::SecuritySettings::Current();
        auto& contact = Social::ContactSettings::Current();
        // Pairs each key with the live setting it overwrites. The unknown-key check further down
        // reads the same table, so a key added here is recognised there too.
        const std::pair<const char*, std::string*> secrets[] = {
            {"protectedEntryPassword", &security.protectedEntryPassword},
            {"utilityPassword", &security.utilityPassword},
            {"utilitySalt", &security.utilitySalt},
            {"packageId", &contact.packageId},
            {"reviewAddressPrefix", &contact.reviewAddressPrefix},
            {"supportEmail", &contact.supportEmail},
            {"webSite", &contact.webSite}};
        // Values are stored one by one as they pass, so a later error leaves the earlier ones
        // changed. That does no harm because Main exits when this function returns false.
        for (auto& [key, target] : secrets) {
            if (!j.contains(key)) continue;
            if (!j[key].is_string() || j[key].get<std::string>().empty()) {
                error = std::string("settings: \"") + key + "\" must be a non-empty text";
                return false;
            }
            *target = j[key].get<std::string>();
        }
        // Problems in the ads section are only logged and the start goes on, unlike the errors
        // around it, which end the program.
        if (j.contains("ads")) {
            std::vector<std::string> problems;
            Ads::AdSettings::Current().Apply(j["ads"], problems);
            for (const auto& p : problems) Log::Warning("settings: " + p);
        }
        // Connection timings, in seconds (defaults in net/NetSettings.h and Options).
        auto& net = TcpClientKit::NetSettings::Current();
        // The option is a float while the table needs pointers to double, so the value passes
        // through this local and is copied back after the loop. Without the key it returns
        // unchanged.
        double idle = o.idleDisconnectSeconds;
        const std::pair<const char*, double*> timings[] = {
            {"reconnectGiveUpSeconds", &net.reconnectGiveUpSeconds},
            {"reconnectMaxDelaySeconds", &net.reconnectMaxDelaySeconds},
            {"signInAnswerSeconds", &net.signInAnswerSeconds},
            {"idleDisconnectSeconds", &idle}};
        for (auto& [key, target] : timings) {
            if (!j.contains(key)) continue;
            // The type is tested first because get<double> throws on a text. Zero and negative
            // numbers are refused, while 86400 itself, one day, is accepted.
            if (!j[key].is_number() || !(j[key].get<double>() > 0) ||
                j[key].get<double>() > 86400) {
                error = std::string("settings: \"") + key +
                        "\" must be a number of seconds above 0 and at most 86400";
                return false;
            }
            *target = j[key].get<double>();
        }
        o.idleDisconnectSeconds = static_cast<float>(idle);
        const auto timing = [&](const std::string& key) {
            return std::any_of(std::begin(timings), std::end(timings),
                               [&](auto& t) { return key == t.first; });
        };
        // A key that nothing reads is reported but does not stop the start. A new key has to be in
        // one of the tables or named in this condition, or it is warned about even though it
        // works.
        for (auto& [key, value] : j.items())
            if (key != "server" && key != "ads" && key != "renderer" && !timing(key) &&
                std::none_of(std::begin(secrets), std::end(secrets),
                             [&](auto& s) { return key == s.first; }))
                Log::Warning("settings: unknown key \"" + key + "\" ignored");
        // Options no longer tells a default address from one that was typed, so the raw arguments
        // are searched to let the command line win. The renderer below is handled the same way.
        bool serverGiven = std::find(args.begin(), args.end(), "--server") != args.end();
        if (j.contains("server") && !serverGiven) {
            if (!j["server"].is_string() ||
                !ParseHostPort(j["server"].get<std::string>(), o.serverHost, o.serverPort)) {
                error = "settings: \"server\" must be \"HOST:PORT\"";
                return false;
            }
        }
        bool rendererGiven = std::find(args.begin(), args.end(), "--renderer") != args.end();
        if (j.contains("renderer") && !rendererGiven) {
            if (!j["renderer"].is_string() || !KnownRenderer(j["renderer"].get<std::string>())) {
                error = "settings: \"renderer\" must be \"auto\", \"gpu\" or \"software\"";
                return false;
            }
            o.renderer = j["renderer"].get<std::string>();
        }
    } catch (const std::exception& e) {
        error = "settings file " + o.configFile + " is not valid JSON: " + e.what();
        return false;
    }
    return true;
}

// Driver lines from a file (read at once) or standard input.
Driver::Reader MakeReader(const std::string& source) {
    // The returned function keeps its buffer and end flag behind shared pointers, because
    // std::function may be copied and all copies must continue from the same position.
    if (source == "-") {
        auto buffer = std::make_shared<std::string>();
        auto eof = std::make_shared<bool>(false);
        return [buffer, eof](std::string& line, bool block) -> int {
            while (true) {
                // Lines already buffered are handed out before the input is touched again, since
                // one read can bring several commands at once.
                auto nl = buffer->find('\n');
                if (nl != std::string::npos) {
                    line = buffer->substr(0, nl);
                    buffer->erase(0, nl + 1);
                    return 1;
                }
                // A last line without a newline is still delivered; the call after it finds the
                // buffer empty and reports the end with -1.
                if (*eof) {
                    if (buffer->empty()) return -1;
                    line = *buffer;
                    buffer->clear();
                    return 1;
                }
                pollfd p{0, POLLIN, 0};
                // A timeout of -1 sleeps until input comes and 0 only looks. An interrupted or
                // failed poll gives 0 as well, so even a blocking caller must be ready to get no
                // line.
                int r = ::poll(&p, 1, block ? -1 : 0);
                if (r <= 0) return 0;
                char chunk[4096];
                ssize_t n = ::read(0, chunk, sizeof chunk);
                // Zero bytes means the input was closed, and a read error is treated the same way.
                // Otherwise the loop searches again: half a command stays in the buffer until its
                // newline arrives.
                if (n <= 0)
                    *eof = true;
                else
                    buffer->append(chunk, static_cast<size_t>(n));
            }
        };
    }
    auto lines = std::make_shared<std::vector<std::string>>();
    std::ifstream in(source);
    for (std::string l; std::getline(in, l);) lines->push_back(l);
    auto pos = std::make_shared<size_t>(0);
    // All lines are in memory, so the blocking flag has no use here. A file that could not be
    // opened gives no lines and reports the end on the first call.
    return [lines, pos](std::string& line, bool) -> int {
        if (*pos >= lines->size()) return -1;
        line = (*lines)[(*pos)++];
        return 1;
    };
}

}  // namespace

// Returns 0 after a normal run, 2 for bad options, settings, assets, driver file or scene name,
// and 1 when no window can be opened.
int Main(const std::vector<std::string>& args) {
    std::string error;
    auto parsed = ParseOptions(args, error);
    if (!parsed) {
        std::cerr << "client: " << error << "\n";
        return 2;
    }
    Options o = *parsed;
    if (o.help) {
        std::cout << HelpText();
        return 0;
    }
    if (o.version) {
        std::cout << "esmfamil " << PROJECT_VERSION << "\n";
        return 0;
    }
    // The default file is used only if it exists, so its absence is no error. A file named with
    // --config skips this test, and ApplyConfig fails if it cannot be read.
    if (o.configFile.empty()) {
        std::error_code missing;
        if (const std::string f = DefaultConfigFile(); fs::exists(f, missing)) o.configFile = f;
    }
    if (!ApplyConfig(o, args, error)) {
        std::cerr << "client: " << error << "\n";
        return 2;
    }
    if (!o.drive.empty() && o.drive != "-" && !fs::exists(o.drive)) {
        std::cerr << "client: no driver file " << o.drive << "\n";
        return 2;
    }
    // Before anything is written: a client without its assets stops here.
    const std::string assets = FindAssetsDir(o.assetsDir);
    if (std::string problem = AssetsProblem(assets); !problem.empty()) {
        std::cerr << "client: " << problem << "\n";
        return 2;
    }
    // A given data folder keeps everything of that client together (tests, several clients
    // on one machine); else the log goes where the desktop keeps state.
    const std::string logDir = o.dataDir.empty() ? DefaultStateDir() : o.dataDir;
    // Filled in only after logDir has been chosen; done earlier, the log would land in the data
    // folder even when none was given.
    if (o.dataDir.empty()) o.dataDir = DefaultDataDir();
    std::error_code ec;
    // A failure is not reported here; the error code only keeps the call from throwing. The
    // folders have to be made before the log and preferences are opened inside them.
    fs::create_directories(o.dataDir, ec);
    fs::create_directories(logDir, ec);
    Log::SetFile((fs::path(logDir) / "client.log").string());
    Prefs::Open(o.dataDir);
    if (!o.deviceId.empty()) platform::Device::OverrideId(o.deviceId);
    Ads::InstallDesktopServices(o.dataDir);

    // Declared outside the engine's block so that it outlives the engine, which holds only a plain
    // pointer to it.
    std::unique_ptr<Backend> backend;
    // Borrowed from the backend below; being non-null also tells the loop that it must do the
    // waiting itself.
    HeadlessBackend* headless = nullptr;
    if (o.headless) {
        auto h = std::make_unique<HeadlessBackend>();
        headless = h.get();
        h->screenshotter = [assets](const DrawList& list, const std::string& path) {
            return RenderOffscreen(list, assets, path);
        };
        backend = std::move(h);
    } else {
        backend = CreateWindowBackend(o, assets, error);
        if (!backend) {
            std::cerr << "client: cannot open a window: " << error
                      << "\n  (no display? run under xvfb-run, or use --headless --drive -)\n";
            return 1;
        }
    }

    int exitCode = 0;
    {
        // The block ends the engine's life before Prefs::Close, so objects torn down with it still
        // find the preferences open.
        Engine engine(backend.get());
        engine.SetAlwaysRedraw(o.redrawEveryFrame);
        scenes::Config config;
        config.serverHost = o.serverHost;
        config.serverPort = o.serverPort;
        config.assetsDir = assets;
        config.dataDir = o.dataDir;
        config.idleDisconnectSeconds = o.idleDisconnectSeconds;
        // Scenes must be registered before HasScene can recognise the requested name.
        scenes::RegisterAll(engine, config);
        std::string start = o.scene.empty() ? scenes::DefaultScene() : o.scene;
        if (!engine.HasScene(start)) {
            std::cerr << "client: no scene named '" << start << "'\n";
            return 2;
        }
        engine.LoadScene(start);

        std::unique_ptr<Driver> driver;
        if (!o.drive.empty())
            driver = std::make_unique<Driver>(engine, MakeReader(o.drive), std::cout);

        // A message from the server ends the wait for the next frame at once.
        std::mutex wakeMutex;
        std::condition_variable wakeCv;
        bool woken = false;
        Backend* shown = backend.get();
        // Ends either kind of wait: Wake is for a window's Poll, the condition variable for the
        // headless loop. The flag is set under the mutex so that a call arriving just before the
        // wait begins is not lost.
        auto wake = [&, shown] {
            shown->Wake();
            {
                std::lock_guard lock(wakeMutex);
                woken = true;
            }
            wakeCv.notify_one();
        };
        TcpClientKit::Client::SetOnQueued(wake);
        // A connection that comes up or drops ends the wait too (the pump and panels see it).
        TcpClientKit::Client::SetOnStatusChanged(wake);

        using clock = std::chrono::steady_clock;
        const double frame = 1.0 / 60;
        // An idle client wakes at least this often (input and messages end a wait at once).
        const double longestSleep = 1.0;
        auto last = clock::now();
        bool first = true;
        std::int64_t presented = -1;
        bool deferred = false;
        auto presentedAt = last;
        while (!engine.QuitRequested()) {
            // Waiting server events (messages, a made connection its pump has not reported) are
            // handled without drawing each, so the display's cadence never paces them and
            // vsync stays on; a steady stream still draws every 100 ms.
            using TcpClientKit::Client;
            // The second half covers a connection that is up while a listener is set but
            // SuccessInvoke is still false. It puts nothing in the queue, so the count alone would
            // let the loop sleep on it.
            const bool waiting =
                Client::QueuedCount() > 0 ||
                (Client::ClientListener && !Client::SuccessInvoke.load() &&
                 Client::ConnectingStat() == TcpClientKit::ConnectingStatus::Connected);
            if (engine.PresentedFrames() != presented) {
                presented = engine.PresentedFrames();
                presentedAt = clock::now();
            }
            // Has to be read before deferred is overwritten: it asks whether the previous pass put
            // off a drawing that is still outstanding.
            const bool owed = deferred && engine.Dirty();
            // Measured from the last presented frame. With messages pouring in, a pass 40 ms after
            // it puts drawing off, and one at 100 ms lets the engine draw, which restarts the
            // count.
            deferred = waiting && clock::now() - presentedAt < std::chrono::milliseconds(100);
            engine.SetDeferDrawing(deferred);
            // Wait for input until the next frame is due: the next 1/60 s while something
            // runs every frame, else until the engine's next timed work, so an idle
            // client sleeps. While server events wait the next frame runs at once (each
            // takes one); so do a new scene's first frame and the drawing they put off.
            const bool queued = waiting || owed || engine.SceneJustLoaded();
            double timeout = 0;
            bool idle = false;
            if (!o.fast && !first && !queued) {
                // With work due in 0.4 s the pass is idle and waits 0.401 s less the time already
                // spent. With work due at once it waits out the 1/60 s frame: after 5 ms of work,
                // about 11.7 ms more.
                double due = std::min(engine.NextDueIn(), longestSleep);
                if (driver) due = std::min(due, driver->NextDueIn());
                idle = due > frame;
                const double spent = std::chrono::duration<double>(clock::now() - last).count();
                // A millisecond late rather than early, so a timed wait is over on waking.
                const double wait = std::max(due + (idle ? 0.001 : 0), frame) - spent;
                // A frame that overran its time gives a negative wait, which becomes no wait at
                // all.
                timeout = wait > 0 ? wait : 0;
            }
            std::vector<InputEvent> events;
            if (headless) {
                if (timeout > 0) {
                    // The predicate ends the wait at once if a wake came before it started, and
                    // sends the thread back to sleep after a spurious wakeup.
                    std::unique_lock lock(wakeMutex);
                    wakeCv.wait_for(lock, std::chrono::duration<double>(timeout),
                                    [&] { return woken; });
                }
                {
                    // Cleared on passes without a wait too, or an old wake would cut the next
                    // sleep short. One that comes after this line stays set for the next pass.
                    std::lock_guard lock(wakeMutex);
                    woken = false;
                }
                events = backend->Poll(0);
            } else {
                events = backend->Poll(timeout);
            }
            double dt;
            if (o.fast) {
                // Fast mode ignores the real clock: after a first frame of 0, each frame counts as
                // exactly 1/60 s, however long it took.
                dt = first ? 0 : frame;
            } else {
                const auto now = clock::now();
                dt = first ? 0 : std::chrono::duration<double>(now - last).count();
                last = now;
                // The time slept with nothing due moves the clocks but is no frame's delta:
                // nothing moved meanwhile, and fixed steps must not catch it up.
                if (idle && dt > frame) {
                    // After an idle sleep of 0.4 s the engine skips about 0.383 s and the frame
                    // gets the usual 0.0167 s.
                    engine.SkipIdle(dt - frame);
                    dt = frame;
                }
            }
            first = false;
            if (driver) {
                // Driver events go in after the backend's own and before Tick, so they are handled
                // in this same frame.
                auto injected = driver->TakeEvents();
                events.insert(events.end(), injected.begin(), injected.end());
            }
            engine.Tick(dt, events);
            if (driver) {
                // In fast mode time stands still while the driver waits for a line.
                driver->Step(o.fast);
                // A finished driver ends the program even though the engine has not been asked to
                // quit.
                if (driver->Finished()) break;
            }
        }
        engine.NotifyQuit();
        // The callbacks refer to the mutex, flag and condition variable of this block, so they
        // must be removed before it ends.
        TcpClientKit::Client::SetOnQueued(nullptr);
        TcpClientKit::Client::SetOnStatusChanged(nullptr);
    }
    Prefs::Close();
    return exitCode;
}

}  // namespace app
