/*
 * Draws a white ring with smooth edges and packs it as a PNG without an image library. Encode
 * makes the pixel rows, Stored wraps them as a zlib stream and Chunk frames each part with its
 * length and checksum. Ensure runs this only when the file is absent, then returns the file's
 * name.
 */
#include "ui/RingPicture.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace UI {
namespace {

// Table-driven CRC-32 as PNG requires. The value is inverted on entry and exit, so passing an
// earlier result as crc continues that checksum.
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void Be32(std::string& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}

// The length counts the data alone, while the checksum covers the four type letters too.
void Chunk(std::string& out, const char* type, const std::string& data) {
    Be32(out, static_cast<std::uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    Be32(out, Crc32(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
}

// A zlib stream of stored (uncompressed) blocks: small code, and the picture is made once.
std::string Stored(const std::vector<std::uint8_t>& raw) {
    std::string z = "\x78\x01";
    std::size_t off = 0;
    do {
        // A stored block has a 16-bit length. A 256-pixel ring has 256 × 1025 = 262400 raw bytes:
        // four full blocks and a last one of 260.
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - off);
        const bool last = off + n == raw.size();
        z.push_back(static_cast<char>(last ? 1 : 0));
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        // The format wants the length repeated with its bits inverted.
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(reinterpret_cast<const char*>(raw.data() + off), n);
        off += n;
    } while (off < raw.size());
    // Adler-32 of the uncompressed bytes, which ends a zlib stream.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Be32(z, (b << 16) | a);
    return z;
}

}  // namespace

std::string RingPicture::Encode(int size, float inner) {
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(size) * (size * 4 + 1));
    // For size 256 and inner 0.66 the centre is 128, the outer radius 127 and the hole's radius
    // about 83.8, leaving a clear pixel at the border.
    const float c = size / 2.0f, outerR = size / 2.0f - 1, innerR = outerR * inner;
    constexpr int kSamples = 4;  // per axis, for smooth edges
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);  // no row filter
        for (int x = 0; x < size; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float px = x + (sx + 0.5f) / kSamples - c;
                    const float py = y + (sy + 0.5f) / kSamples - c;
                    const float d = std::sqrt(px * px + py * py);
                    hits += d <= outerR && d >= innerR;
                }
            // Only alpha carries the coverage: 8 of 16 samples inside give 127. The colour stays
            // white, so edges don't darken when tinted.
            raw.insert(raw.end(), {255, 255, 255,
                                   static_cast<std::uint8_t>(hits * 255 / (kSamples * kSamples))});
        }
    }
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    Be32(header, static_cast<std::uint32_t>(size));
    Be32(header, static_cast<std::uint32_t>(size));
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", Stored(raw));
    Chunk(png, "IEND", "");
    return png;
}

std::string RingPicture::Ensure(const std::string& dataDir, const std::string& assetsDir) {
    namespace fs = std::filesystem;
    if (dataDir.empty()) return "";
    std::error_code ec;
    const fs::path dir = fs::path(dataDir) / "generated";
    // An existing file is never redrawn, so a change to the drawing needs a new name here.
    const fs::path file = dir / "chart_ring_v1.png";
    if (!fs::exists(file, ec)) {
        fs::create_directories(dir, ec);
        // Written under a temporary name first, because the check above takes a file with the
        // final name as finished.
        const fs::path tmp = dir / "chart_ring_v1.png.tmp";
        {
            std::ofstream out(tmp, std::ios::binary);
            const std::string png = Encode(256, 0.66f);
            out.write(png.data(), static_cast<std::streamsize>(png.size()));
            if (!out) return "";
        }
        fs::rename(tmp, file, ec);
        if (ec) return "";
    }
    const fs::path named = assetsDir.empty() ? file : fs::relative(file, assetsDir, ec);
    // If no relative name can be formed, the full path is returned instead.
    return ec ? file.string() : named.string();
}

}  // namespace UI
