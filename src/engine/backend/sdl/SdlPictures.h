#pragma once
// Picture textures through SDL_image, decoded at the size the window draws them and
// kept while some widget names them; a missing picture is logged once and drawn as a
// magenta and black checkerboard.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine {

// A picture read from its file and shrunk to a decode step: no renderer is involved,
// so any thread may make one.
struct SdlDecoded {
    SDL_Surface* surface = nullptr;  // null: unreadable (error says why)
    int fullW = 0, fullH = 0;
    float step = 0;
    bool opaque = false;  // no pixel lets what is under it show through
    std::string error;
};
SdlDecoded DecodePicture(const std::string& path, float step, float drawnW, float drawnH);

// Pictures decoded on a worker thread while the window and its renderer are made, for
// the first screen: their decoding then costs the first frame nothing.
class SdlPrefetch {
  public:
    SdlPrefetch(const std::string& assetsDir, std::vector<std::string> pictures, float step);
    ~SdlPrefetch();
    SdlPrefetch(const SdlPrefetch&) = delete;
    SdlPrefetch& operator=(const SdlPrefetch&) = delete;
    // The picture as decoded ahead (the caller frees its surface), or an empty result.
    SdlDecoded Take(const std::string& picture);

  private:
    void Join();
    std::unordered_map<std::string, SdlDecoded> done_;  // the worker's until it is joined
    std::thread worker_;
};

class SdlPictures {
  public:
    SdlPictures(SDL_Renderer* renderer, std::string assetsDir);
    ~SdlPictures();
    SdlPictures(const SdlPictures&) = delete;
    SdlPictures& operator=(const SdlPictures&) = delete;

    // The texture for a picture path relative to the assets folder, for a window that
    // shows the design at `scale`, drawn this time at drawnW×drawnH output pixels (the
    // whole picture; 0 when not known). Pictures are made for the design size, so the
    // window's scale is their size; one drawn larger than that (a capture of the window)
    // is decoded up to the size drawn. Decoded once at the largest size asked so far,
    // never above the picture's own. Never null unless the renderer cannot make
    // textures at all.
    // `opaque`, when given, says whether every pixel of the texture is fully opaque.
    SDL_Texture* Get(const std::string& picture, float scale = 1, float drawnW = 0,
                     float drawnH = 0, bool* opaque = nullptr);
    bool IsFallback(const std::string& picture) const;
    // Pictures decoded ahead, taken when first drawn (at a step at least the one asked).
    void Prefetched(std::unique_ptr<SdlPrefetch> prefetch);
    // Drops the pictures no widget names any more; cheap when none was let go since.
    void ReleaseUnused();
    // Drops every texture (the renderer lost them).
    void Clear();

    // What is held: decoded pictures, their bytes, and one picture's decoded size
    // (false when it is not held).
    std::size_t Count() const { return textures_.size(); }
    std::size_t Bytes() const { return bytes_; }
    std::uint64_t Decodes() const { return decodes_; }
    bool DecodedSize(const std::string& picture, int& w, int& h) const;

    // The decode step for a window scale: scales go up in sixteenths, so resizing a
    // window by a few pixels does not decode everything again.
    static float Step(float scale);
    // The step a picture of fullW×fullH needs at `scale` when drawn at drawnW×drawnH.
    static float Needed(float scale, float drawnW, float drawnH, int fullW, int fullH);

  private:
    struct Entry {
        SDL_Texture* texture = nullptr;  // null: missing, use fallback
        int w = 0, h = 0;                // decoded
        int fullW = 0, fullH = 0;        // the picture's own size
        float step = 0;
        bool opaque = false;
    };
    SDL_Texture* Fallback();
    // Decodes at the step asked for, or at the step the drawn size needs when larger.
    Entry Load(const std::string& picture, float step, float drawnW, float drawnH);
    void Drop(Entry& e);

    SDL_Renderer* renderer_;
    std::string assetsDir_;
    std::unordered_map<std::string, Entry> textures_;
    std::size_t bytes_ = 0;
    std::uint64_t released_ = 0;
    std::uint64_t decodes_ = 0;
    SDL_Texture* fallback_ = nullptr;
    std::unique_ptr<SdlPrefetch> prefetch_;
};

}  // namespace engine
