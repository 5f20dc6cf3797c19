/*
 * Turns the manifest's three sections into key and path tables while checking each named file on
 * disk. Load reads the text and hands it to Parse, which passes every path through Present; that
 * helper both answers and records the absent file in the manifest being built. Errors are logged,
 * not thrown, so callers get a table that may be empty.
 */
#include "ui/AssetManifest.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Log.h"

namespace Manager {
namespace fs = std::filesystem;

namespace {

bool Present(const std::string& dir, const std::string& rel, AssetManifest& m) {
    std::error_code ec;
    // The error_code overload returns false on a file system error instead of throwing, so an
    // unreadable path counts as missing, as does an empty one.
    if (!rel.empty() && fs::is_regular_file(fs::path(dir) / rel, ec)) return true;
    engine::Log::Warning("assets: missing file " + rel);
    m.missing.push_back(rel);
    return false;
}

}  // namespace

AssetManifest AssetManifest::Parse(const std::string& text, const std::string& dir) {
    AssetManifest m;
    // The ordered type keeps keys as the file lists them; the plain json type would sort them.
    nlohmann::ordered_json j;
    try {
        j = nlohmann::ordered_json::parse(text);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("assets: manifest is not valid JSON: ") + e.what());
        return m;
    }
    if (!j.is_object()) {
        engine::Log::Error("assets: manifest is not a JSON object");
        return m;
    }
    // An absent section, or one that is not an object, leaves its table empty without a log line.
    if (auto it = j.find("sprites"); it != j.end() && it->is_object())
        for (auto& [key, v] : it->items())
            if (v.is_string()) {
                auto path = v.get<std::string>();
                // A missing file keeps its key with an empty path, so an empty path means known
                // but absent.
                m.sprites.emplace_back(key, Present(dir, path, m) ? path : std::string());
            }
    if (auto it = j.find("sounds"); it != j.end() && it->is_object())
        for (auto& [key, v] : it->items()) {
            std::vector<std::string> clips;
            if (v.is_array())
                for (auto& c : v)
                    if (c.is_string() && Present(dir, c.get<std::string>(), m))
                        clips.push_back(c.get<std::string>());
            // The tag is stored even when no clip is left, so its list can be empty.
            m.sounds.emplace_back(key, std::move(clips));
        }
    if (auto it = j.find("music"); it != j.end() && it->is_object())
        for (auto& [key, v] : it->items())
            if (v.is_string()) {
                auto path = v.get<std::string>();
                m.music.emplace_back(key, Present(dir, path, m) ? path : std::string());
            }
    return m;
}

AssetManifest AssetManifest::Load(const std::string& dir) {
    std::ifstream in(fs::path(dir) / "manifest.json");
    if (!in) {
        engine::Log::Error("assets: cannot read " + (fs::path(dir) / "manifest.json").string());
        return {};
    }
    std::stringstream ss;
    // An empty file gives an empty text, which Parse reports as invalid JSON.
    ss << in.rdbuf();
    return Parse(ss.str(), dir);
}

}  // namespace Manager
