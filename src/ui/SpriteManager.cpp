/*
 * Sorts the manifest's pictures into numbered and named entries and answers lookups with a
 * fallback when an entry is unknown or empty. Registries are kept per assets folder, and
 * installing one makes it the Instance that the image resolver asks.
 */
#include "ui/SpriteManager.h"

#include <charconv>
#include <map>
#include <memory>

#include "engine/Graphic.h"
#include "engine/Log.h"
#include "ui/AssetManifest.h"

namespace Manager {
namespace {

bool ParseId(const std::string& key, int& id) {
    auto [p, ec] = std::from_chars(key.data(), key.data() + key.size(), id);
    // The whole key must be digits: "12" gives 12, but "12a" stops at the letter and counts as a
    // name.
    return ec == std::errc() && p == key.data() + key.size();
}

std::map<std::string, std::unique_ptr<SpriteManager>>& Loaded() {
    static std::map<std::string, std::unique_ptr<SpriteManager>> loaded;
    return loaded;
}

}  // namespace

const std::string& SpriteManager::operator[](int id) const {
    for (auto& s : sprites)
        if (s.id == id) return s.sprite.empty() ? notFound : s.sprite;
    return notFound;
}

const std::string& SpriteManager::Named(const std::string& name) const {
    for (auto& s : named)
        if (s.name == name) return s.sprite.empty() ? notFound : s.sprite;
    return notFound;
}

// Tells a real picture from the fallback, which operator[] returns without any sign.
bool SpriteManager::HasId(int id) const {
    for (auto& s : sprites)
        if (s.id == id) return !s.sprite.empty();
    return false;
}

SpriteManager& SpriteManager::Install(const std::string& assetsDir) {
    auto& slot = Loaded()[assetsDir];
    if (!slot) {
        slot = std::make_unique<SpriteManager>();
        auto manifest = AssetManifest::Load(assetsDir);
        for (auto& [key, path] : manifest.sprites) {
            int id = 0;
            if (key == "fallback")
                slot->notFound = path;
            else if (ParseId(key, id))
                slot->sprites.push_back({path, id});
            else
                slot->named.push_back({key, path});
        }
        if (slot->notFound.empty()) engine::Log::Warning("assets: no fallback picture");
    }
    // Runs for an already loaded folder too, so installing it again switches the Instance back to
    // it.
    Install(slot.get());
    return *slot;
}

void SpriteManager::Install(SpriteManager* m) {
    Instance = m;
    // The resolver reads Instance on every call instead of capturing m, so it follows a later
    // change and gives an empty path when there is none.
    engine::Image::resolver = [](int id) -> std::string {
        return Instance ? (*Instance)[id] : std::string();
    };
}

void SpriteManager::Uninstall() {
    // The loaded registries stay in memory; a later Install of the same folder does not read the
    // manifest again.
    Instance = nullptr;
    engine::Image::resolver = nullptr;
}

}  // namespace Manager
