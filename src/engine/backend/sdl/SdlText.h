#pragma once
// Text for the SDL backend: FriBidi splits each line into directional runs, SDL_ttf
// shapes every run with HarfBuzz, and the finished block is kept as a white texture
// (tinted per draw) so an unchanged label is never shaped twice.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Backend.h"

namespace engine {

class SdlText {
  public:
    SdlText(SDL_Renderer* renderer, std::string fontsDir);
    ~SdlText();
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    struct Key {
        std::string text;
        int pixelSize = 40;
        bool bold = false;
        bool rtl = false;
        int wrapWidth = 0;  // output pixels; 0: no wrapping
        HAlign align = HAlign::Center;
        float lineSpacing = 1;
    };
    // White text on a transparent texture, or a placeholder when no font could be loaded.
    struct Block {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool placeholder = false;
    };
    // The block stays valid until the next Get or Clear.
    const Block& Get(const Key& key);
    // Size of the text at pixelSize; line breaks where the text has them and, with a
    // wrap width, where drawing with that width would break.
    void Measure(const std::string& text, bool rtl, int pixelSize, bool bold, int& w, int& h,
                 int wrapWidth = 0);

    // Drops every texture (the renderer lost them) and the measurements.
    void Clear();
    // Past `budget` bytes, drops the least recently used blocks that none of `shown` needs
    // until the cache is back within it: text that left the screen (a chat line scrolled
    // out of its recycled view) is not kept for a return it may never make.
    void DropUnshown(const std::vector<Key>& shown, std::size_t budget);
    std::size_t CachedBytes() const { return bytes_; }

    // Calls into the shaper (one per directional run); cached draws add none.
    std::uint64_t ShapingCalls() const { return shapingCalls_; }
    std::uint64_t CacheHits() const { return hits_; }
    std::uint64_t CacheMisses() const { return misses_; }
    std::size_t CachedBlocks() const { return lru_.size(); }

  private:
    struct Piece {
        SDL_Surface* surface = nullptr;  // null for blank runs
        int x = 0;
    };
    struct Line {
        std::vector<Piece> pieces;
        int width = 0;
    };
    struct Entry {
        std::string key;
        Block block;
        std::size_t bytes = 0;
    };

    // The face's font set to pixelSize (the regular face when bold cannot be read);
    // null when no face can be read.
    TTF_Font* Font(bool bold, int pixelSize);
    struct Face;
    Face* OpenFace(bool bold);
    void PrepareRun(TTF_Font* font, bool rtlRun);
    int RunWidth(TTF_Font* font, std::u32string_view run, bool rtlRun);
    int LineWidth(TTF_Font* font, std::u32string_view line, bool rtl);
    std::vector<std::u32string> Wrap(TTF_Font* font, const std::u32string& paragraph, bool rtl,
                                     int width);
    Line RenderLine(TTF_Font* font, std::u32string_view line, bool rtl);
    Block Build(const Key& key);
    Block Placeholder(const std::string& text, int pixelSize, float lineSpacing) const;
    void Evict();

    SDL_Renderer* renderer_;
    std::string fontsDir_;
    bool harfBuzz_ = true;
    bool missingLogged_[2] = {false, false};
    // Each face's file is read once and opened once; sizes are set per use.
    struct Face {
        std::vector<unsigned char> bytes;
        TTF_Font* font = nullptr;
        int size = 0;
        bool tried = false;
        std::string why;  // why it could not be opened
    };
    Face faces_[2];  // regular, bold
    int maxTexture_ = 4096;

    std::list<Entry> lru_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::size_t bytes_ = 0;
    std::unordered_map<std::string, std::pair<int, int>> measured_;

    std::uint64_t shapingCalls_ = 0, hits_ = 0, misses_ = 0;
};

}  // namespace engine
