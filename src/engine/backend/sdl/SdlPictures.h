#pragma once
// Picture textures loaded once through SDL_image; a missing picture is logged once
// and drawn as a magenta and black checkerboard.
#include <SDL.h>

#include <string>
#include <unordered_map>

namespace engine {

class SdlPictures {
  public:
    SdlPictures(SDL_Renderer* renderer, std::string assetsDir);
    ~SdlPictures();
    SdlPictures(const SdlPictures&) = delete;
    SdlPictures& operator=(const SdlPictures&) = delete;

    // The texture for a picture path relative to the assets folder; never null unless
    // the renderer cannot make textures at all.
    SDL_Texture* Get(const std::string& picture);
    bool IsFallback(const std::string& picture) const;
    // Drops every texture (the renderer lost them).
    void Clear();

  private:
    SDL_Texture* Fallback();

    SDL_Renderer* renderer_;
    std::string assetsDir_;
    std::unordered_map<std::string, SDL_Texture*> textures_;  // null: missing, use fallback
    SDL_Texture* fallback_ = nullptr;
};

}  // namespace engine
