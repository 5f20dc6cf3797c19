/*
 * Keeps one texture for each picture path, decoded at a fraction of the picture's own size, and
 * decodes it again when a later draw needs more pixels. Get first drops unused pictures, then
 * finds the entry or has Load make it; Load prefers a surface decoded ahead and otherwise reads
 * the file on the calling thread. A failed load still leaves an entry without a texture, so Get
 * answers with the checkerboard instead of reading the file again on the next draw. The worker
 * thread makes only surfaces, and textures are made from them later in Load. bytes_ has to follow
 * each texture stored or dropped.
 */
#include "engine/backend/sdl/SdlPictures.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Log.h"
#include "engine/PictureUses.h"
#include "engine/backend/sdl/SdlResample.h"

namespace engine {

SdlPictures::SdlPictures(SDL_Renderer* renderer, std::string assetsDir)
    : renderer_(renderer), assetsDir_(std::move(assetsDir)), released_(PictureUses::Released()) {}

SdlPictures::~SdlPictures() {
    Clear();
}

void SdlPictures::Drop(Entry& e) {
    if (e.texture) SDL_DestroyTexture(e.texture);
    // Load sets w and h only along with a texture, so dropping a failed entry subtracts 0.
    bytes_ -= static_cast<std::size_t>(e.w) * e.h * 4;
    e = Entry{};
}

// Surfaces still waiting in prefetch_ are kept, since they do not depend on the renderer.
void SdlPictures::Clear() {
    for (auto& [path, e] : textures_) Drop(e);
    textures_.clear();
    bytes_ = 0;
    if (fallback_) SDL_DestroyTexture(fallback_);
    fallback_ = nullptr;
}

void SdlPictures::ReleaseUnused() {
    const std::uint64_t released = PictureUses::Released();
    // Get calls this on each draw, so the walk over all textures runs only after the counter has
    // moved.
    if (released == released_) return;
    released_ = released;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (PictureUses::Count(it->first) > 0) {
            ++it;
            continue;
        }
        Drop(it->second);
        it = textures_.erase(it);
    }
}

float SdlPictures::Step(float scale) {
    if (!(scale > 0)) return 1.0f / 16;  // also NaN
    // Rounds up to a sixteenth: 0.51 gives 8.16, then 9/16 = 0.5625. The small subtraction keeps a
    // scale that is a sixteenth apart from float error, such as 0.5, from moving up to the next
    // step.
    return std::clamp(std::ceil(scale * 16 - 1e-3f) / 16, 1.0f / 16, 1.0f);
}

// The largest of three ratios wins. At scale 0.5, a picture 400 wide drawn 600 wide needs 1.5,
// which Step caps at 1; drawn 300 wide it needs 0.75.
float SdlPictures::Needed(float scale, float drawnW, float drawnH, int fullW, int fullH) {
    float need = scale;
    if (fullW > 0 && drawnW > 0) need = std::max(need, drawnW / static_cast<float>(fullW));
    if (fullH > 0 && drawnH > 0) need = std::max(need, drawnH / static_cast<float>(fullH));
    return Step(need);
}

namespace {

bool FullyOpaque(SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    if (SDL_HasColorKey(s)) return false;  // a keyed colour is see-through
    if (f->Amask == 0) return true;
    // False here only means not proven: the loop reads whole 32-bit pixels without locking, so
    // other layouts are not examined.
    if (f->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return false;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            if ((row[x] & f->Amask) != f->Amask) return false;
        }
    }
    return true;
}

}  // namespace

SdlDecoded DecodePicture(const std::string& path, float step, float drawnW, float drawnH) {
    SdlDecoded d;
    SDL_Surface* full = IMG_Load(path.c_str());
    if (!full) {
        d.error = IMG_GetError();
        return d;
    }
    d.fullW = full->w;
    d.fullH = full->h;
    // A scale of 0 leaves only the drawn size to decide. With that unknown too, Needed gives 1/16,
    // the lowest step.
    d.step = std::max(step, SdlPictures::Needed(0, drawnW, drawnH, full->w, full->h));
    // A side of 3 pixels at 1/16 would round to 0, and a surface needs at least one pixel.
    const int w = std::max(1, static_cast<int>(std::lround(full->w * d.step)));
    const int h = std::max(1, static_cast<int>(std::lround(full->h * d.step)));
    d.surface = full;
    if (w < full->w || h < full->h) {
        // If shrinking fails, the full-size surface stays in use.
        if (SDL_Surface* small = ResampleArea(full, w, h)) {
            SDL_FreeSurface(full);
            d.surface = small;
        }
    }
    d.opaque = FullyOpaque(d.surface);
    return d;
}

SdlPrefetch::SdlPrefetch(const std::string& assetsDir, std::vector<std::string> pictures,
                         float step) {
    // The strings are captured by value because the constructor returns while the thread still
    // runs. It also uses this, so the object may not be destroyed before Join.
    worker_ = std::thread([this, assetsDir, pictures = std::move(pictures), step] {
        for (const auto& p : pictures) {
            SdlDecoded d = DecodePicture(assetsDir + "/" + p, step, 0, 0);
            // Failures are not stored, so Load decodes such a picture itself and logs the reason.
            if (d.surface) done_.emplace(p, std::move(d));
        }
    });
}

SdlPrefetch::~SdlPrefetch() {
    Join();
    for (auto& [p, d] : done_) SDL_FreeSurface(d.surface);
}

void SdlPrefetch::Join() {
    if (worker_.joinable()) worker_.join();
}

// Waits for the whole list, not just this picture. The entry is erased because its surface now
// belongs to the caller; a second Take of the same name comes back empty.
SdlDecoded SdlPrefetch::Take(const std::string& picture) {
    Join();  // the worker's results are read only after it has finished
    auto it = done_.find(picture);
    if (it == done_.end()) return {};
    SdlDecoded d = std::move(it->second);
    done_.erase(it);
    return d;
}

void SdlPictures::Prefetched(std::unique_ptr<SdlPrefetch> prefetch) {
    prefetch_ = std::move(prefetch);
}

SdlPictures::Entry SdlPictures::Load(const std::string& picture, float step, float drawnW,
                                     float drawnH) {
    Entry e;
    const std::string path = assetsDir_ + "/" + picture;
    SdlDecoded d;
    if (prefetch_) d = prefetch_->Take(picture);
    if (d.surface && d.step < Needed(step, drawnW, drawnH, d.fullW, d.fullH)) {
        SDL_FreeSurface(d.surface);  // decoded ahead for a smaller window than this one
        d = {};
    }
    if (!d.surface) {
        // Counts decodes made here, not those done ahead by the worker.
        ++decodes_;
        d = DecodePicture(path, step, drawnW, drawnH);
    }
    if (!d.surface) {
        Log::Error("picture missing or unreadable: " + path + " (" + d.error + ")");
        e.step = step;
        return e;
    }
    e.fullW = d.fullW;
    e.fullH = d.fullH;
    e.step = d.step;
    e.opaque = d.opaque;
    e.texture = SDL_CreateTextureFromSurface(renderer_, d.surface);
    if (e.texture) {
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        e.w = d.surface->w;
        e.h = d.surface->h;
    } else {
        Log::Error("picture not made into a texture: " + path + " (" + SDL_GetError() + ")");
    }
    SDL_FreeSurface(d.surface);
    return e;
}

SDL_Texture* SdlPictures::Get(const std::string& picture, float scale, float drawnW, float drawnH,
                              bool* opaque) {
    ReleaseUnused();
    auto it = textures_.find(picture);
    if (it == textures_.end()) {
        it = textures_.emplace(picture, Load(picture, Step(scale), drawnW, drawnH)).first;
        bytes_ += static_cast<std::size_t>(it->second.w) * it->second.h * 4;
    } else if (Entry& e = it->second; e.texture) {
        const float step = Needed(scale, drawnW, drawnH, e.fullW, e.fullH);
        if (e.step < step) {
            // A larger window (or drawing) than before: decode again, sharper.
            Entry bigger = Load(picture, step, drawnW, drawnH);
            // The new texture is made before the old one goes, so a failed decode leaves something
            // to draw.
            if (bigger.texture) {
                Drop(e);
                e = bigger;
                bytes_ += static_cast<std::size_t>(e.w) * e.h * 4;
            } else {
                e.step = step;  // keep the smaller one rather than ask the disk each frame
            }
        }
    }
    // The checkerboard is reported as not opaque, whatever its pixels are.
    if (opaque) *opaque = it->second.texture && it->second.opaque;
    return it->second.texture ? it->second.texture : Fallback();
}

bool SdlPictures::IsFallback(const std::string& picture) const {
    auto it = textures_.find(picture);
    return it != textures_.end() && it->second.texture == nullptr;
}

bool SdlPictures::DecodedSize(const std::string& picture, int& w, int& h) const {
    auto it = textures_.find(picture);
    if (it == textures_.end() || !it->second.texture) return false;
    w = it->second.w;
    h = it->second.h;
    return true;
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
            // pitch is in bytes, so it is divided by 4 to step over rows of 32-bit pixels.
            px[y * (s->pitch / 4) + x] = magenta ? 0xFFFF00FFu : 0xFF000000u;
        }
    }
    fallback_ = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (fallback_) SDL_SetTextureScaleMode(fallback_, SDL_ScaleModeNearest);
    return fallback_;
}

}  // namespace engine
