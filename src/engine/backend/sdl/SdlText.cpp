// Line breaking on logical text, bidi runs per line, HarfBuzz shaping per run through
// SDL_ttf, composition into one block texture, and the LRU cache of those blocks.
#include "engine/backend/sdl/SdlText.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/Log.h"
#include "engine/Rtl.h"
#include "engine/TextWrap.h"

namespace engine {

namespace {

// Turns a label's text and style into one texture and keeps it for later draws. Get looks the
// request up by a string key; on a miss, Build picks the font, splits and wraps the text, renders
// each line and merges the pieces into a block. Measure follows the same splitting and wrapping
// without rendering and remembers sizes in a map of its own. The list lru_ owns the textures,
// index_ holds iterators into it and bytes_ is its running total, so the three must change
// together. Fonts are shared and reconfigured in place, so size and direction are set just before
// shaping.
constexpr std::size_t kCacheBytes = 64u << 20;
constexpr std::size_t kCacheEntries = 4096;
constexpr std::size_t kMeasureEntries = 8192;
// Only the size a face is opened at; Font resizes it as soon as another size is asked for.
constexpr int kFirstSize = 40;
constexpr int kMaxPixelSize = 1000;
constexpr SDL_Color kWhite{255, 255, 255, 255};

std::string FacePath(const std::string& fontsDir, bool bold) {
    return fontsDir + (bold ? "/Vazirmatn-Bold.ttf" : "/Vazirmatn-Regular.ttf");
}

// Every field that changes the picture must be in this string, or two different blocks would share
// one entry. Line spacing is keyed in thousandths, so 1.0 and 1.0004 both give 1000 and share a
// block.
std::string CacheKey(const SdlText::Key& k) {
    std::string s = k.text;
    s += '\x1f';
    s += std::to_string(k.pixelSize) + ',' + (k.bold ? 'b' : 'r') + (k.rtl ? 'R' : 'L') + ',' +
         std::to_string(k.wrapWidth) + ',' + std::to_string(static_cast<int>(k.align)) + ',' +
         std::to_string(std::lround(k.lineSpacing * 1000));
    return s;
}

// The views point into the caller's text, which must outlive them. There is always at least one
// line: empty text gives one empty line, and "a\r\n" gives "a" and an empty line.
std::vector<std::u32string_view> SplitLines(std::u32string_view text) {
    std::vector<std::u32string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(U'\n', start);
        std::u32string_view line = text.substr(
            start, end == std::u32string_view::npos ? std::u32string_view::npos : end - start);
        if (!line.empty() && line.back() == U'\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::u32string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

// Puts a white run into the block: alpha is combined with what is already there, so
// runs whose glyphs overhang each other both stay visible.
void Compose(SDL_Surface* dst, const SDL_Surface* src, int x0, int y0) {
    for (int y = 0; y < src->h; ++y) {
        const int dy = y0 + y;
        // Rows and columns outside the block are skipped, so a run may start at a negative
        // position or run past a block that was cut to the texture limit.
        if (dy < 0 || dy >= dst->h) continue;
        const auto* s = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) +
                                                        y * src->pitch);
        auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
        for (int x = 0; x < src->w; ++x) {
            const int dx = x0 + x;
            if (dx < 0 || dx >= dst->w) continue;
            const Uint32 as = s[x] >> 24;
            if (as == 0) continue;
            const Uint32 ad = d[dx] >> 24;
            // Coverage adds up without passing 255: 128 over 128 gives 128 + 128 * 127 / 255 =
            // 191.
            const Uint32 a = as + ad * (255 - as) / 255;
            d[dx] = (a << 24) | 0x00FFFFFFu;
        }
    }
}

}  // namespace

SdlText::SdlText(SDL_Renderer* renderer, std::string fontsDir)
    : renderer_(renderer), fontsDir_(std::move(fontsDir)) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0) {
        // One limit serves both dimensions, hence the smaller of the two. If the query fails or
        // reports no width, the default from the header stays.
        maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
    }
}

// The renderer and SDL_ttf must still be alive here, since textures and fonts are released through
// them.
SdlText::~SdlText() {
    Clear();
    for (Face& f : faces_) {
        if (f.font) TTF_CloseFont(f.font);
    }
}

// Blocks handed out by Get dangle after this. The open faces and the counters are kept, so the
// next Get only has to rebuild textures.
void SdlText::Clear() {
    for (Entry& e : lru_) {
        if (e.block.texture) SDL_DestroyTexture(e.block.texture);
    }
    lru_.clear();
    index_.clear();
    bytes_ = 0;
    measured_.clear();
}

// The file is tried once per face; a failure is remembered too, so a missing font does not cost a
// disk read on each label.
SdlText::Face* SdlText::OpenFace(bool bold) {
    Face& face = faces_[bold ? 1 : 0];
    if (!face.tried) {
        face.tried = true;
        const std::string path = FacePath(fontsDir_, bold);
        std::size_t size = 0;
        if (void* data = SDL_LoadFile(path.c_str(), &size)) {
            const auto* bytes = static_cast<const unsigned char*>(data);
            face.bytes.assign(bytes, bytes + size);
            SDL_free(data);
        } else {
            face.why = SDL_GetError();
        }
        // The bytes outlive the font: the font is closed first, in the destructor.
        SDL_RWops* rw =
            face.bytes.empty()
                ? nullptr
                : SDL_RWFromConstMem(face.bytes.data(), static_cast<int>(face.bytes.size()));
        face.font = rw ? TTF_OpenFontRW(rw, 1, kFirstSize) : nullptr;
        if (face.font) {
            face.size = kFirstSize;
            TTF_SetFontHinting(face.font, TTF_HINTING_LIGHT);
            // The first face that opens doubles as the probe: setting a direction fails when
            // SDL_ttf was built without HarfBuzz. The answer then holds for both faces.
            if (harfBuzz_ && TTF_SetFontDirection(face.font, TTF_DIRECTION_LTR) != 0) {
                harfBuzz_ = false;
                Log::Warning(
                    "SDL_ttf has no HarfBuzz; Persian text uses presentation forms instead");
            }
        } else if (!face.bytes.empty()) {
            face.why = TTF_GetError();
            face.bytes.clear();
        }
    }
    return face.font ? &face : nullptr;
}

// The returned font is shared, so a later call for the same face with another size changes it
// under the earlier caller. Finish with one size before asking for the next.
TTF_Font* SdlText::Font(bool bold, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    Face* face = OpenFace(bold);
    if (!face) {
        // Bold falls back to the regular face; without that, text becomes placeholders.
        if (bold) face = OpenFace(false);
        // Logged once per style, with the reason kept from the requested face even when the
        // regular one steps in.
        if (!missingLogged_[bold]) {
            missingLogged_[bold] = true;
            const std::string& why = faces_[bold ? 1 : 0].why;
            Log::Error("font missing or unreadable: " + FacePath(fontsDir_, bold) + " (" +
                       (why.empty() ? "empty file" : why) + ")" +
                       (face ? "; using the regular face" : "; text is drawn as boxes"));
        }
        if (!face) return nullptr;
    }
    // One font per face, resized on demand: every size shares the face's tables and
    // glyph cache instead of holding its own (finished text is cached as blocks anyway).
    if (face->size != pixelSize && TTF_SetFontSize(face->font, pixelSize) == 0) {
        face->size = pixelSize;
    }
    return face->font;
}

// Direction and script stay set on the shared font, so this has to run before each shaping call;
// otherwise a run would inherit the previous run's settings.
void SdlText::PrepareRun(TTF_Font* font, bool rtlRun) {
    if (!harfBuzz_) return;
    TTF_SetFontDirection(font, rtlRun ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font, rtlRun ? "Arab" : "Latn");
}

int SdlText::RunWidth(TTF_Font* font, std::u32string_view run, bool rtlRun) {
    if (run.empty()) return 0;
    PrepareRun(font, rtlRun);
    int w = 0, h = 0;
    ++shapingCalls_;
    if (TTF_SizeUTF8(font, Rtl::ToUtf8(run).c_str(), &w, &h) != 0) return 0;
    return w;
}

// Takes the same three paths as RenderLine. They must stay in step, or wrapping and measuring
// would disagree with what is drawn.
int SdlText::LineWidth(TTF_Font* font, std::u32string_view line, bool rtl) {
    if (!rtl) return RunWidth(font, line, false);
    if (!harfBuzz_) {
        // Without HarfBuzz the line is already reordered and in its presentation forms, so it is
        // measured as one left-to-right run.
        return RunWidth(font, Rtl::ToUtf32(Rtl::ToDisplay(Rtl::ToUtf8(line))), false);
    }
    int w = 0;
    for (const Rtl::Run& r : Rtl::VisualRuns(line, true)) {
        w += RunWidth(font, line.substr(r.start, r.length), r.rtl);
    }
    return w;
}

std::vector<std::u32string> SdlText::Wrap(TTF_Font* font, const std::u32string& paragraph, bool rtl,
                                          int width) {
    // Breaks go between words of the logical text; every line is reordered afterwards.
    return WrapParagraph(paragraph, static_cast<float>(width), [&](std::u32string_view piece) {
        // Each piece that is tried is shaped in full, which makes wrapping costly and is a reason
        // to keep the results.
        return static_cast<float>(LineWidth(font, piece, rtl));
    });
}

// The caller owns the surfaces in the returned pieces and must free them; Line does not do so
// itself.
SdlText::Line SdlText::RenderLine(TTF_Font* font, std::u32string_view line, bool rtl) {
    Line out;
    auto add = [&](std::u32string_view run, bool rtlRun) {
        if (run.empty()) return;
        PrepareRun(font, rtlRun);
        ++shapingCalls_;
        const std::string utf8 = Rtl::ToUtf8(run);
        Piece p;
        // Runs come in visual order and are laid left to right: widths 30 and 50 give x of 0 and
        // 30 and a line width of 80.
        p.x = out.width;
        p.surface = TTF_RenderUTF8_Blended(font, utf8.c_str(), kWhite);
        int w = 0, h = 0;
        // Compose reads pixels as 32-bit values with alpha in the top byte, so any other format is
        // converted first.
        if (p.surface && p.surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(p.surface, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(p.surface);
            p.surface = argb;
        }
        if (p.surface) {
            w = p.surface->w;
        } else if (TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) {
            w = 0;  // a run of spaces renders nothing but still advances
        }
        out.width += w;
        out.pieces.push_back(p);
    };
    if (!rtl) {
        add(line, false);
    } else if (!harfBuzz_) {
        add(Rtl::ToUtf32(Rtl::ToDisplay(Rtl::ToUtf8(line))), false);
    } else {
        for (const Rtl::Run& r : Rtl::VisualRuns(line, true)) {
            add(line.substr(r.start, r.length), r.rtl);
        }
    }
    return out;
}

SdlText::Block SdlText::Placeholder(const std::string& text, int pixelSize,
                                    float lineSpacing) const {
    Block b;
    b.placeholder = true;
    const std::u32string t = Rtl::ToUtf32(text);
    const auto lines = SplitLines(t);
    std::size_t longest = 0;
    for (auto l : lines) longest = std::max(longest, l.size());
    b.w = static_cast<int>(longest) * pixelSize / 2;
    b.h = static_cast<int>(std::lround(lines.size() * pixelSize * 1.2f * lineSpacing));
    return b;
}

SdlText::Block SdlText::Build(const Key& key) {
    TTF_Font* font = Font(key.bold, key.pixelSize);
    if (!font) return Placeholder(key.text, key.pixelSize, key.lineSpacing);

    const std::u32string text = Rtl::ToUtf32(key.text);
    std::vector<Line> lines;
    for (std::u32string_view paragraph : SplitLines(text)) {
        if (key.wrapWidth > 0) {
            for (const std::u32string& l :
                 Wrap(font, std::u32string(paragraph), key.rtl, key.wrapWidth)) {
                lines.push_back(RenderLine(font, l, key.rtl));
            }
        } else {
            lines.push_back(RenderLine(font, paragraph, key.rtl));
        }
    }

    Block b;
    int width = 0;
    for (const Line& l : lines) width = std::max(width, l.width);
    const int step =
        std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(font) * key.lineSpacing)));
    // The last line takes the full font height rather than a step: 3 lines with step 50 and font
    // height 48 give 2 * 50 + 48 = 148.
    const int height = static_cast<int>(lines.size() - 1) * step + TTF_FontHeight(font);
    b.w = std::clamp(width, 0, maxTexture_);
    b.h = std::clamp(height, 0, maxTexture_);
    // One run on one line (most labels) is already the whole block.
    if (lines.size() == 1 && lines[0].pieces.size() == 1 && lines[0].pieces[0].surface) {
        SDL_Surface* only = lines[0].pieces[0].surface;
        // Holds only when nothing was clamped and the surface is as tall as the font; otherwise
        // the piece goes through composition below and is freed there.
        if (only->w == b.w && only->h == b.h) {
            b.texture = SDL_CreateTextureFromSurface(renderer_, only);
            if (b.texture) SDL_SetTextureBlendMode(b.texture, SDL_BLENDMODE_BLEND);
            SDL_FreeSurface(only);
            return b;
        }
    }
    SDL_Surface* block = b.w > 0 && b.h > 0 ? SDL_CreateRGBSurfaceWithFormat(
                                                  0, b.w, b.h, 32, SDL_PIXELFORMAT_ARGB8888)
                                            : nullptr;
    if (block) {
        // Alpha must start at zero because Compose adds to it. The colour is white so that
        // filtering at glyph edges does not mix in black.
        SDL_FillRect(block, nullptr, 0x00FFFFFFu);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            int x = 0;
            // In a block 200 wide, a line of 120 starts at 40 when centred, 80 when right-aligned
            // and 0 otherwise.
            if (key.align == HAlign::Center) x = (b.w - l.width) / 2;
            if (key.align == HAlign::Right) x = b.w - l.width;
            for (const Piece& p : l.pieces) {
                if (p.surface) Compose(block, p.surface, x + p.x, static_cast<int>(i) * step);
            }
        }
        b.texture = SDL_CreateTextureFromSurface(renderer_, block);
        if (b.texture) SDL_SetTextureBlendMode(b.texture, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(block);
    }
    for (Line& l : lines) {
        // Blank runs have a null surface, which SDL_FreeSurface accepts.
        for (Piece& p : l.pieces) SDL_FreeSurface(p.surface);
    }
    return b;
}

const SdlText::Block& SdlText::Get(const Key& key) {
    std::string k = CacheKey(key);
    if (auto it = index_.find(k); it != index_.end()) {
        ++hits_;
        // Splicing moves the node without invalidating its iterator, so index_ needs no update.
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->block;
    }
    ++misses_;
    Entry e;
    e.block = Build(key);
    // Four bytes per pixel plus the key and a flat 64: a 200 by 50 block with a 20-byte key counts
    // 40084. It reads the key's length, so it must come before the move below.
    e.bytes = static_cast<std::size_t>(e.block.w) * e.block.h * 4 + k.size() + 64;
    e.key = std::move(k);
    lru_.push_front(std::move(e));
    index_[lru_.front().key] = lru_.begin();
    bytes_ += lru_.front().bytes;
    Evict();
    return lru_.front().block;
}

void SdlText::Evict() {
    // The newest entry is never evicted, because Get is about to return it. A 4096 by 4096 block
    // alone exceeds kCacheBytes once its key is counted, yet it stays until another is added.
    while ((bytes_ > kCacheBytes || lru_.size() > kCacheEntries) && lru_.size() > 1) {
        Entry& e = lru_.back();
        if (e.block.texture) SDL_DestroyTexture(e.block.texture);
        bytes_ -= e.bytes;
        // The key lives in the list node, so the index entry goes before the node does.
        index_.erase(e.key);
        lru_.pop_back();
    }
}

// Can end above the budget when the remaining blocks are all shown. It may also drop the block
// last returned by Get, if that is not in the list.
void SdlText::DropUnshown(const std::vector<Key>& shown, std::size_t budget) {
    if (bytes_ <= budget) return;
    std::unordered_set<std::string> keep;
    keep.reserve(shown.size());
    for (const Key& k : shown) keep.insert(CacheKey(k));
    for (auto it = lru_.end(); it != lru_.begin() && bytes_ > budget;) {
        --it;
        if (keep.count(it->key)) continue;
        if (it->block.texture) SDL_DestroyTexture(it->block.texture);
        bytes_ -= it->bytes;
        index_.erase(it->key);
        // Erasing returns the entry after the removed one, and the decrement at the top of the
        // loop then steps to the next more recent one.
        it = lru_.erase(it);
    }
}

void SdlText::Measure(const std::string& text, bool rtl, int pixelSize, bool bold, int& w, int& h,
                      int wrapWidth) {
    // Alignment and spacing are fixed because neither affects the result here: the height uses the
    // font's own line skip.
    Key key{text, pixelSize, bold, rtl, wrapWidth, HAlign::Left, 1};
    const std::string k = CacheKey(key);
    if (auto it = measured_.find(k); it != measured_.end()) {
        w = it->second.first;
        h = it->second.second;
        return;
    }
    TTF_Font* font = Font(bold, pixelSize);
    if (!font) {
        const Block b = Placeholder(text, pixelSize, 1);
        w = b.w;
        h = b.h;
    } else {
        const std::u32string t = Rtl::ToUtf32(text);
        std::size_t count = 0;
        w = 0;
        for (auto paragraph : SplitLines(t)) {
            if (wrapWidth <= 0) {
                w = std::max(w, LineWidth(font, paragraph, rtl));
                ++count;
                continue;
            }
            for (const auto& l : Wrap(font, std::u32string(paragraph), rtl, wrapWidth)) {
                w = std::max(w, LineWidth(font, l, rtl));
                ++count;
            }
        }
        h = static_cast<int>(count - 1) * TTF_FontLineSkip(font) + TTF_FontHeight(font);
    }
    // When full, the whole map is emptied instead of tracking use; entries are small and can be
    // measured again.
    if (measured_.size() >= kMeasureEntries) measured_.clear();
    measured_[k] = {w, h};
}

}  // namespace engine
