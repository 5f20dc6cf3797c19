/*
 * Turns the command line into an Options value and works out the default folders. ParseOptions
 * walks the words once, stops at the first bad one and checks combinations at the end; when an
 * option is repeated, the last value wins. ParseHostPort and KnownRenderer are also used on the
 * settings file, so both sources accept the same values. The folder functions only build paths and
 * create nothing.
 */
#include "app/Options.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

namespace app {

// Splits at the last colon, so "::1:3000" gives host "::1" and port 3000. The outputs are written
// only on success, and a caller's defaults survive a malformed text.
bool ParseHostPort(const std::string& text, std::string& host, int& port) {
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string h = text.substr(0, colon), p = text.substr(colon + 1);
    // Allowing only digits, and at most five, keeps signs and spaces out and atoi from
    // overflowing; 99999 gets through here and fails the range check below.
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int n = std::atoi(p.c_str());
    if (n <= 0 || n > 65535) return false;
    host = h;
    port = n;
    return true;
}

namespace {
// $VARIABLE/esmfamil, else ~/FALLBACK/esmfamil.
std::string XdgDir(const char* variable, const char* fallback) {
    // A variable that is set but empty counts as unset. With XDG_DATA_HOME=/d the result is
    // /d/esmfamil.
    if (const char* x = std::getenv(variable); x && *x) return std::string(x) + "/esmfamil";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/" + fallback + "/esmfamil";
    // With no usable HOME either, the folder is relative to the working directory.
    return ".esmfamil";
}
}  // namespace

std::string DefaultDataDir() {
    return XdgDir("XDG_DATA_HOME", ".local/share");
}
std::string DefaultStateDir() {
    return XdgDir("XDG_STATE_HOME", ".local/state");
}
std::string DefaultConfigFile() {
    return XdgDir("XDG_CONFIG_HOME", ".config") + "/settings.json";
}

// The defaults named in this text are written by hand; when one changes in Options or in the
// folder functions, it has to be changed here too.
std::string HelpText() {
    return R"(usage: esmfamil [OPTION]...  (build tree: build/client)
  --server HOST:PORT   game server (default 127.0.0.1:3000)
  --data-dir DIR       where preferences live (default $XDG_DATA_HOME/esmfamil); the log
                       goes there too when given, else to $XDG_STATE_HOME/esmfamil
  --config FILE        settings file (JSON; keys as in README; default
                       $XDG_CONFIG_HOME/esmfamil/settings.json when it exists)
  --assets DIR         the assets folder (default: share/esmfamil/assets beside an
                       installed program, else the source tree's)
  --headless           no window; with --drive, for tests and automation
  --drive FILE|-       read driver commands from FILE or standard input
  --scene NAME         start in that scene (default: the start scene)
  --device-id ID       override the device identifier
  --fast               headless only: time advances a fixed step per frame, as fast as it can
  --size WxH           window size in pixels
  --renderer NAME      how the window draws: gpu, software, or auto (default: software
                       when the machine has no GPU device, else gpu)
  --redraw-every-frame draw every frame even when nothing changed (benchmarks)
  --version            print the client's name and version
  --help               this text
)";
}

bool KnownRenderer(const std::string& name) {
    return name == "auto" || name == "gpu" || name == "software";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word and moves the index past it, so the loop does not read it as an
        // option. It is taken whatever it looks like: "--data-dir --fast" names a folder called
        // --fast.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        // Only sets a flag; parsing goes on, so a bad word later in the line is still reported
        // instead of the help.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--server") {
            if (!value(v)) return std::nullopt;
            // Parses straight into the options, whose default address stays in place unless the
            // whole text is valid.
            if (!ParseHostPort(v, o.serverHost, o.serverPort)) {
                error = "--server takes HOST:PORT, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--config") {
            if (!value(o.configFile)) return std::nullopt;
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return std::nullopt;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--drive") {
            if (!value(o.drive)) return std::nullopt;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--device-id") {
            if (!value(o.deviceId)) return std::nullopt;
        } else if (a == "--renderer") {
            if (!value(o.renderer)) return std::nullopt;
            if (!KnownRenderer(o.renderer)) {
                error = "--renderer takes auto, gpu or software, not '" + o.renderer + "'";
                return std::nullopt;
            }
        } else if (a == "--redraw-every-frame") {
            o.redrawEveryFrame = true;
        } else if (a == "--fast") {
            o.fast = true;
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            // Both numbers must be read and be positive, because 0 in Options stands for fitting
            // the screen. A failed parse may have stored a width, but the whole Options value is
            // then discarded.
            if (std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 ||
                o.height <= 0) {
                error = "--size takes WxH, not '" + v + "'";
                return std::nullopt;
            }
        } else {
            // Words without dashes end up here as well, since the client takes no positional
            // arguments.
            error = "unknown option " + a + " (see --help)";
            return std::nullopt;
        }
    }
    // Checked after the loop because the two options may come in either order.
    if (o.fast && !o.headless) {
        error = "--fast works only with --headless";
        return std::nullopt;
    }
    return o;
}

}  // namespace app
