#pragma once
// The assets folder's manifest.json read into plain tables, in file order, with the
// files that are missing on disk left out (one log line each).
#include <string>
#include <utility>
#include <vector>

namespace Manager {

struct AssetManifest {
    // Picture id or name → path relative to the assets folder.
    std::vector<std::pair<std::string, std::string>> sprites;
    // Effect tag → its sounds; music tag → its loop.
    std::vector<std::pair<std::string, std::vector<std::string>>> sounds;
    std::vector<std::pair<std::string, std::string>> music;
    std::vector<std::string> missing;  // files named by the manifest but absent

    // Reads DIR/manifest.json. A missing or broken manifest gives empty tables and a log line.
    static AssetManifest Load(const std::string& assetsDir);
    // The same from a text (tests); files are looked for under assetsDir.
    static AssetManifest Parse(const std::string& json, const std::string& assetsDir);
};

}  // namespace Manager
