// devserver: the reference game server. See devserver/README.md for its rules.
#include <unistd.h>
#include <asio.hpp>
#include <cstdlib>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>

#include "Admin.h"
#include "DesktopStore.h"
#include "Game.h"
#include "Log.h"
#include "ProjectVersion.h"
#include "Server.h"

namespace {
// The stdin reader outlives main's objects; it posts only while they exist.
std::mutex gStdinMutex;
// Read and written under gStdinMutex. It starts false, so a reader that checked it too early would
// quit.
bool gServing = false;
}  // namespace

// Exit codes: 2 for bad options, an unreadable data folder or an unwritable log file; 1 for a
// refused start or an exception while starting or serving; 0 for help, version and a normal stop.
int main(int argc, char** argv) {
    using namespace devserver;
    Options opt;
    std::error_code ec;
    // With an error_code a failed read gives an empty path instead of throwing, which matters
    // because this line stands outside the try block.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    try {
        opt = ParseOptions(argc, argv, FindDataDir(program));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "devserver: %s\n%s", e.what(), kUsage);
        return 2;
    }
    if (opt.help) {
        std::fputs(kOptionsHelp, stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("esmfamil-server %s\n", PROJECT_VERSION);
        return 0;
    }
    // The empty test comes first because an empty dataDir turns the path into "/settings.json", a
    // file in the root folder that must not be taken for ours.
    if (const std::string settings = opt.dataDir + "/settings.json";
        opt.dataDir.empty() || !std::filesystem::is_regular_file(settings, ec) ||
        ::access(settings.c_str(), R_OK) != 0) {
        std::fprintf(stderr,
                     "devserver: no readable data folder%s%s (it holds settings.json); point at "
                     "one with "
                     "--data DIR\n",
                     opt.dataDir.empty() ? " found beside the program" : " at ",
                     opt.dataDir.c_str());
        return 2;
    }
    if (!opt.logFile.empty() && !SetLogFile(opt.logFile, opt.logMaxBytes, opt.logKeep)) {
        std::fprintf(stderr, "devserver: cannot write the log file %s\n", opt.logFile.c_str());
        return 2;
    }
    if (opt.db != ":memory:") {
        // The default lives under the state directory, which may not exist yet.
        const auto parent = std::filesystem::path(opt.db).parent_path();
        // A bare file name has no parent and needs no folder. A failure lands in ec and does not
        // stop the program here.
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    }
    try {
        Settings settings = Settings::Load(opt.dataDir + "/settings.json");
        if (opt.fast) settings.MakeFast();
        // Applied after MakeFast, so a limit named in the options has the last word.
        for (const auto& [name, value] : opt.limits) SetLimit(settings.limits, name, value);
        // An installed server's data folder is read-only: its host gives the key this way
        // (for the service, in the root-only /etc/default/esmfamil-server).
        if (const char* key = std::getenv("ESMFAMIL_STORE_KEY"); key && *key)
            settings.receiptKey = key;
        // Compared after the environment override, so the example key is caught whichever source
        // it came from.
        if (settings.receiptKey == DesktopStore::kExampleKey) {
            // Test servers (--fast) are development servers too.
            if (!opt.dev && !opt.fast) {
                Log("refusing to start: desktopStoreReceiptKey is the shipped example key; set "
                    "your own in settings.json or in ESMFAMIL_STORE_KEY, or pass --dev for a "
                    "development server");
                return 1;
            }
            Log("development mode: the desktop store uses the shipped example key, so its "
                "receipts prove nothing");
        }
        settings.dev = opt.dev || opt.fast;
        // A variable that is set but empty counts as unset and leaves the loaded value alone.
        if (const char* key = std::getenv("ESMFAMIL_PAYMENT_KEY"); key && *key)
            settings.paymentKey = key;
        // Needs the finished settings, so it follows the dev flag and both keys.
        if (std::string problem = PaymentSettingsProblem(settings); !problem.empty()) {
            Log("refusing to start: " + problem);
            return 1;
        }
        // Log text only. With storeConfirmByHand on and no payment key the line reads "store
        // orders are paid by the console's paid ORDER"; a key puts "signed receipts and" before
        // the console.
        if (settings.Development())
            Log("development mode: the desktop store's dialog pays its own orders");
        else if (!settings.paymentKey.empty() || settings.storeConfirmByHand)
            Log(std::string("store orders are paid by ") +
                (settings.paymentKey.empty() ? "" : "signed receipts and ") +
                "the console's paid ORDER");
        else
            Log("store purchases are unavailable: no paymentReceiptKey and storeConfirmByHand "
                "is off");
        Catalog catalog = Catalog::Load(opt.dataDir + "/catalog.json");
        // Settings and catalog are moved from here, so code that reads them must stand above.
        Game game(std::move(settings), std::move(catalog), opt.db, SystemNowMs, opt.seed,
                  SteadyNowMs);
        if (opt.seed)
            Log("seeded with " + std::to_string(*opt.seed) +
                ": confirmation codes are predictable (tests only)");
        if (opt.fast) Log("fast timers (tests only)");

        std::string adminToken, tokenFile;
        if (opt.adminPort) {
            tokenFile =
                opt.adminTokenFile.empty() ? DefaultAdminTokenPath(opt.db) : opt.adminTokenFile;
            adminToken = WriteAdminToken(tokenFile);
        }
        // Declared after game and therefore destroyed before it: queued handlers that refer to
        // game go first.
        asio::io_context io(1);
        Server server(io, game, opt.host, opt.port, opt.adminPort, adminToken);
        if (opt.adminPort)
            Log("admin console: a client's first line must be the token in " + tokenFile);
        auto shutdown = [&] {
            Log("shutting down");
            server.Stop();
            io.stop();
        };
        // Posted, not called, so the handler that asks for the shutdown can finish before the
        // server stops.
        game.GetAdmin().onShutdown = [&] { asio::post(io, shutdown); };
        asio::signal_set signals(io, SIGINT, SIGTERM);
        signals.async_wait([&](const asio::error_code& ec, int sig) {
            // A cancelled wait also arrives here, with ec set, and is no request to stop.
            if (ec) return;
            Log("signal " + std::to_string(sig) + " received");
            shutdown();
        });
        server.Start();

        {
            // Must come before the reader thread starts, or its first line could find the flag
            // false and end it.
            std::lock_guard lock(gStdinMutex);
            gServing = true;
        }
        if (opt.admin) {
            // Standard input may be a file, a pipe or a terminal; a plain thread reads it and
            // hands each line to the io_context, which owns every piece of game state.
            std::thread([&io, &game] {
                std::string line;
                while (std::getline(std::cin, line)) {
                    // Taken after getline, so a reader blocked on input never holds up main.
                    // Holding it over both check and post keeps io alive in between.
                    std::lock_guard lock(gStdinMutex);
                    if (!gServing) return;
                    // The line is copied because the reader overwrites its own while this waits in
                    // the queue.
                    asio::post(io, [&game, line] {
                        std::string reply = game.GetAdmin().Execute(line);
                        std::fwrite(reply.data(), 1, reply.size(), stdout);
                        std::fflush(stdout);
                    });
                }
            }).detach();
        }
        io.run();
        {
            std::lock_guard lock(gStdinMutex);
            // Cleared while io and game still exist. The detached reader may still be blocked in
            // getline; its next line makes it return.
            gServing = false;
        }
        Log("stopped");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "devserver: %s\n", e.what());
        return 1;
    }
    return 0;
}
