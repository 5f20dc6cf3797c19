#pragma once
// The client's command line and settings file.
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    std::string serverHost = "127.0.0.1";
    int serverPort = 3000;
    std::string dataDir;     // default: $XDG_DATA_HOME/esmfamil
    std::string configFile;  // settings file (JSON); default DefaultConfigFile() when it exists
    std::string assetsDir;   // default: found from the program's place (FindAssetsDir)
    bool headless = false;
    std::string drive;  // "" none, "-" standard input, else a file
    std::string scene;  // start scene (default: the start scene)
    std::string deviceId;
    bool fast = false;
    bool help = false;
    bool version = false;
    bool redrawEveryFrame = false;      // benchmarks: draw every frame, changed or not
    int width = 0, height = 0;          // window size (0: fit the screen)
    std::string renderer = "auto";      // auto, gpu or software (see engine::SdlRenderer)
    float idleDisconnectSeconds = 300;  // settings key "idleDisconnectSeconds"
};

// Parses argv; on a bad option returns nothing and writes the reason to `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string HelpText();
// Reads host and port from "HOST:PORT"; false if malformed.
bool ParseHostPort(const std::string& text, std::string& host, int& port);
// Whether `name` is a renderer the window can be asked for.
bool KnownRenderer(const std::string& name);
// The desktop's folders (XDG base directories): preferences in the data folder, the log in
// the state folder, the settings file in the configuration folder.
std::string DefaultDataDir();
std::string DefaultStateDir();
std::string DefaultConfigFile();

}  // namespace app
