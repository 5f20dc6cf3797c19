/*
 * Shrinks a surface by averaging the source area under each output pixel, with colours multiplied
 * by alpha while they are summed and divided by it afterwards. ResampleArea first tries integer
 * block sums, which need both sides to divide evenly and a format with a reader. Otherwise it
 * works on ARGB8888 pixels with weights from MakeTaps, first down the rows into one line of floats
 * and then across that line. The caller keeps ownership of the source and receives a new surface
 * to free.
 */
#include "engine/backend/sdl/SdlResample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// For each output index, the input indices it covers and the share of each.
struct Taps {
    // Output i reads inputs first[i] up to first[i] + count[i] - 1, with its weights starting at
    // weight[offset[i]].
    std::vector<int> first, count;
    std::vector<float> weight;  // count[i] weights per output index, back to back
    std::vector<int> offset;
};

// Shrinking 5 to 2 gives a ratio of 2.5: output 0 takes inputs 0, 1, 2 with weights 0.4, 0.4, 0.2,
// and output 1 takes inputs 2, 3, 4 with 0.2, 0.4, 0.4. An input on a border is shared, and the
// weights of one output add up to 1.
Taps MakeTaps(int from, int to) {
    Taps t;
    const double ratio = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double lo = i * ratio, hi = (i + 1) * ratio;
        const int j0 = static_cast<int>(std::floor(lo));
        // The limit stops a hi rounded slightly above from from adding an input past the end.
        const int j1 = std::min(from, static_cast<int>(std::ceil(hi)));
        t.first.push_back(j0);
        t.count.push_back(j1 - j0);
        t.offset.push_back(static_cast<int>(t.weight.size()));
        for (int j = j0; j < j1; ++j) {
            const double cover = std::min<double>(hi, j + 1) - std::max<double>(lo, j);
            t.weight.push_back(static_cast<float>(cover / ratio));
        }
    }
    return t;
}

Uint32 Byte(float v) {
    // Rounded by adding a half: lround is a library call, and this runs per channel.
    return static_cast<Uint32>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

// Pixels as SDL_image hands them over, read without a conversion pass first.
struct Rgb24 {
    static constexpr int kBytes = 3;
    static void Read(const Uint8* p, Uint32& a, Uint32& r, Uint32& g, Uint32& b) {
        a = 255, r = p[0], g = p[1], b = p[2];
    }
};
struct Rgba32 {  // SDL_PIXELFORMAT_RGBA32: bytes R, G, B, A
    static constexpr int kBytes = 4;
    static void Read(const Uint8* p, Uint32& a, Uint32& r, Uint32& g, Uint32& b) {
        r = p[0], g = p[1], b = p[2], a = p[3];
    }
};
struct Argb8888 {
    static constexpr int kBytes = 4;
    static void Read(const Uint8* p, Uint32& a, Uint32& r, Uint32& g, Uint32& b) {
        Uint32 v;
        // The copy reads a native-order value without needing p to be aligned, and the shifts then
        // match the format on either byte order.
        std::memcpy(&v, p, 4);
        a = v >> 24, r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
    }
};

// The common case, a whole-number ratio on both sides (a 540×960 window is exactly half
// the design): every output pixel is a kx×ky block, summed in integers.
template <class Format>
void BoxWhole(const SDL_Surface* src, SDL_Surface* dst, int kx, int ky) {
    // A colour sum can reach 255 × 255 × n, so a block must stay below about 65,000 pixels to fit
    // 32 bits.
    const auto n = static_cast<Uint32>(kx * ky);
    for (int y = 0; y < dst->h; ++y) {
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch);
        for (int x = 0; x < dst->w; ++x) {
            Uint32 sa = 0, sr = 0, sg = 0, sb = 0;
            for (int j = 0; j < ky; ++j) {
                const Uint8* in = static_cast<const Uint8*>(src->pixels) +
                                  (y * ky + j) * src->pitch + x * kx * Format::kBytes;
                for (int i = 0; i < kx; ++i, in += Format::kBytes) {
                    Uint32 a, r, g, b;
                    Format::Read(in, a, r, g, b);
                    // Opaque red beside transparent green gives sa = 255, sr = 255 × 255 and sg =
                    // 0: the result is full red at alpha 128, with no green in it.
                    sa += a;
                    sr += r * a;
                    sg += g * a;
                    sb += b * a;
                }
            }
            // A fully transparent block has no colour to recover, and the divisions by sa below
            // would be by zero.
            if (sa == 0) {
                out[x] = 0;
                continue;
            }
            const Uint32 half = sa / 2;
            // Alpha is averaged over the n pixels, but colours are divided by the alpha sum, which
            // undoes the weighting. Half the divisor is added first so that integer division
            // rounds.
            out[x] = (((sa + n / 2) / n) << 24) | (((sr + half) / sa) << 16) |
                     (((sg + half) / sa) << 8) | ((sb + half) / sa);
        }
    }
}

// False when the source's format has no direct reader.
bool TryBoxWhole(const SDL_Surface* src, SDL_Surface* dst, int kx, int ky) {
    switch (src->format->format) {
        case SDL_PIXELFORMAT_RGB24:
            BoxWhole<Rgb24>(src, dst, kx, ky);
            return true;
        case SDL_PIXELFORMAT_RGBA32:
            BoxWhole<Rgba32>(src, dst, kx, ky);
            return true;
        case SDL_PIXELFORMAT_ARGB8888:
            BoxWhole<Argb8888>(src, dst, kx, ky);
            return true;
        default:
            // Nothing has been written to dst at this point, so the caller can go on to fill it
            // the general way.
            return false;
    }
}

}  // namespace

SDL_Surface* ResampleArea(SDL_Surface* source, int w, int h) {
    w = std::clamp(w, 1, source->w);
    h = std::clamp(h, 1, source->h);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!dst) return nullptr;
    // The block readers touch the pixels without locking, hence the lock test here.
    if (source->w % w == 0 && source->h % h == 0 && !SDL_MUSTLOCK(source) &&
        TryBoxWhole(source, dst, source->w / w, source->h / h)) {
        return dst;
    }
    SDL_Surface* src = source;
    if (src->format->format != SDL_PIXELFORMAT_ARGB8888) {
        src = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!src) {
            SDL_FreeSurface(dst);
            return nullptr;
        }
    }
    const bool locked = SDL_MUSTLOCK(src) && SDL_LockSurface(src) == 0;
    const Taps cols = MakeTaps(src->w, w), rows = MakeTaps(src->h, h);
    // One output row at a time: the input rows it covers summed into `line`
    // (premultiplied, four floats a pixel), then shrunk across.
    std::vector<float> line(static_cast<std::size_t>(src->w) * 4);
    for (int y = 0; y < h; ++y) {
        std::fill(line.begin(), line.end(), 0.0f);
        for (int k = 0; k < rows.count[y]; ++k) {
            const float wy = rows.weight[rows.offset[y] + k];
            const auto* in = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(src->pixels) + (rows.first[y] + k) * src->pitch);
            float* acc = line.data();
            for (int x = 0; x < src->w; ++x, acc += 4) {
                const Uint32 p = in[x];
                const float a = static_cast<float>(p >> 24) * wy;
                // The row weight is already in a, so m scales colour by both coverage and alpha.
                // Red 200 at alpha 128 and weight 1 adds about 100.4 to acc[0] and 128 to acc[3];
                // multiplying by 255 / 128 later restores 200.
                const float m = a * (1.0f / 255);
                acc[0] += static_cast<float>((p >> 16) & 0xFF) * m;
                acc[1] += static_cast<float>((p >> 8) & 0xFF) * m;
                acc[2] += static_cast<float>(p & 0xFF) * m;
                acc[3] += a;
            }
        }
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch);
        for (int x = 0; x < w; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            const float* acc = line.data() + static_cast<std::size_t>(cols.first[x]) * 4;
            const float* wx = cols.weight.data() + cols.offset[x];
            for (int k = 0; k < cols.count[x]; ++k, acc += 4) {
                r += acc[0] * wx[k];
                g += acc[1] * wx[k];
                b += acc[2] * wx[k];
                a += acc[3] * wx[k];
            }
            // Such an alpha would round to 0 anyway, and leaving here keeps the division below
            // away from zero.
            if (a < 0.5f) {
                out[x] = 0;
                continue;
            }
            const float unmul = 255.0f / a;
            out[x] = (Byte(a) << 24) | (Byte(r * unmul) << 16) | (Byte(g * unmul) << 8) |
                     Byte(b * unmul);
        }
    }
    if (locked) SDL_UnlockSurface(src);
    // Only the converted copy is freed.
    if (src != source) SDL_FreeSurface(src);
    return dst;
}

}  // namespace engine
