#pragma once
// The picture registry: item ids (avatars, keyboards, frames, packs, answer cells) and
// named interface pieces to picture files, with a fallback picture for unknown ids.
#include <string>
#include <vector>

namespace Manager {

class SpriteManager {
  public:
    struct SpriteDic {
        std::string sprite;  // picture file relative to the assets folder; empty: none
        int id = 0;
    };
    struct NamedSprite {
        std::string name;
        std::string sprite;
    };

    // The process-wide registry that Image::SetSprite resolves through; null until Install.
    static inline SpriteManager* Instance = nullptr;

    std::vector<SpriteDic> sprites;
    std::vector<NamedSprite> named;
    std::string notFound;

    // The picture of the first record with this id; notFound when none has it or its
    // picture is empty.
    const std::string& operator[](int id) const;
    // A named piece ("button_primary", "message_icon_alert"); notFound when unknown.
    const std::string& Named(const std::string& name) const;
    bool HasId(int id) const;

    // Reads the manifest under assetsDir, makes the result the Instance and routes
    // Image::SetSprite through it. Loads once per folder; later calls return the same.
    static SpriteManager& Install(const std::string& assetsDir);
    // Makes `m` the Instance and installs the resolver (tests build their own tables).
    static void Install(SpriteManager* m);
    static void Uninstall();
};

}  // namespace Manager
