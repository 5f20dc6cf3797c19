#include "engine/backend/sdl/SdlPictures.h"

#include <SDL_image.h>

#include <utility>

#include "engine/Log.h"

namespace engine {

SdlPictures::SdlPictures(SDL_Renderer* renderer, std::string assetsDir)
    : renderer_(renderer), assetsDir_(std::move(assetsDir)) {}

SdlPictures::~SdlPictures() {
    Clear();
}

void SdlPictures::Clear() {
    for (auto& [path, tex] : textures_) {
        if (tex) SDL_DestroyTexture(tex);
    }
    textures_.clear();
    if (fallback_) SDL_DestroyTexture(fallback_);
    fallback_ = nullptr;
}

SDL_Texture* SdlPictures::Get(const std::string& picture) {
    auto it = textures_.find(picture);
    if (it == textures_.end()) {
        const std::string path = assetsDir_ + "/" + picture;
        SDL_Texture* tex = IMG_LoadTexture(renderer_, path.c_str());
        if (tex) {
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        } else {
            Log::Error("picture missing or unreadable: " + path + " (" + IMG_GetError() + ")");
        }
        it = textures_.emplace(picture, tex).first;
    }
    return it->second ? it->second : Fallback();
}

bool SdlPictures::IsFallback(const std::string& picture) const {
    auto it = textures_.find(picture);
    return it != textures_.end() && it->second == nullptr;
}

SDL_Texture* SdlPictures::Fallback() {
    if (fallback_) return fallback_;
    constexpr int kSize = 8;  // 2×2 cells of 4×4 pixels each, scaled without smoothing
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool magenta = ((x / 4) + (y / 4)) % 2 == 0;
            px[y * (s->pitch / 4) + x] = magenta ? 0xFFFF00FFu : 0xFF000000u;
        }
    }
    fallback_ = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (fallback_) SDL_SetTextureScaleMode(fallback_, SDL_ScaleModeNearest);
    return fallback_;
}

}  // namespace engine
