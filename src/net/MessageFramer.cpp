#include "net/MessageFramer.h"

#include <cstring>

namespace TcpClientKit {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of the sequence a lead byte starts; 0 for a byte that cannot lead.
inline int SequenceLength(std::uint8_t b) {
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

// Whether `b` may follow the lead byte as the second byte (excludes overlong
// forms, surrogates and code points above U+10FFFF).
inline bool ValidSecond(std::uint8_t lead, std::uint8_t b) {
    switch (lead) {
        case 0xE0:
            return b >= 0xA0 && b <= 0xBF;
        case 0xED:
            return b >= 0x80 && b <= 0x9F;
        case 0xF0:
            return b >= 0x90 && b <= 0xBF;
        case 0xF4:
            return b >= 0x80 && b <= 0x8F;
        default:
            return b >= 0x80 && b <= 0xBF;
    }
}

inline bool IsContinuation(std::uint8_t b) {
    return (b & 0xC0) == 0x80;
}

// Bytes from `p` that are plain ASCII, eight at a time where possible.
inline std::size_t AsciiRun(const std::uint8_t* p, std::size_t n) {
    std::size_t i = 0;
    while (i + 8 <= n) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ULL) break;
        i += 8;
    }
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

}  // namespace

void Utf8StreamDecoder::Decode(const char* data, std::size_t size, std::string& out) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(data);
    std::size_t i = 0;

    // Finish the character held from the previous piece first.
    while (heldSize > 0 && i < size) {
        const std::uint8_t b = p[i];
        const int need = SequenceLength(held[0]);
        const bool ok = heldSize == 1 ? ValidSecond(held[0], b) : IsContinuation(b);
        if (!ok) {
            // The held prefix is a maximal invalid subpart; `b` is read anew.
            out.append(kReplacement, 3);
            heldSize = 0;
            break;
        }
        held[heldSize++] = b;
        ++i;
        if (static_cast<int>(heldSize) == need) {
            out.append(reinterpret_cast<const char*>(held), heldSize);
            heldSize = 0;
        }
    }
    if (heldSize > 0) return;  // the whole piece went into the held character

    std::size_t runStart = i;  // start of bytes known valid and not yet copied
    while (i < size) {
        i += AsciiRun(p + i, size - i);
        if (i >= size) break;
        const std::uint8_t lead = p[i];
        const int need = SequenceLength(lead);
        if (need == 0) {
            out.append(data + runStart, i - runStart);
            out.append(kReplacement, 3);
            runStart = ++i;
            continue;
        }
        // Check the bytes present; an incomplete tail is held back.
        std::size_t k = 1;
        bool bad = false;
        while (static_cast<int>(k) < need) {
            if (i + k >= size) break;
            const std::uint8_t b = p[i + k];
            if (!(k == 1 ? ValidSecond(lead, b) : IsContinuation(b))) {
                bad = true;
                break;
            }
            ++k;
        }
        if (bad) {
            out.append(data + runStart, i - runStart);
            out.append(kReplacement, 3);
            i += k;
            runStart = i;
            continue;
        }
        if (static_cast<int>(k) < need) {
            out.append(data + runStart, i - runStart);
            std::memcpy(held, p + i, k);
            heldSize = k;
            return;
        }
        i += k;
    }
    out.append(data + runStart, size - runStart);
}

void MessageFramer::Reset() {
    decoder.Reset();
    pending.clear();
}

void MessageFramer::Feed(const char* data, std::size_t size, std::vector<std::string>& out) {
    if (size == 0) return;
    if (std::memchr(data, 0, size) != nullptr) {
        scratch.clear();
        for (std::size_t i = 0; i < size; ++i)
            if (data[i] != 0) scratch.push_back(data[i]);
        decoder.Decode(scratch.data(), scratch.size(), pending);
    } else {
        decoder.Decode(data, size, pending);
    }

    const std::string_view text(pending);
    if (text.size() < Eof.size() || text.substr(text.size() - Eof.size()) != Eof) return;
    const std::string_view body = text.substr(0, text.size() - Eof.size());
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find(Eof, start);
        if (end == std::string_view::npos) end = body.size();
        if (end > start) out.emplace_back(body.substr(start, end - start));
        start = end + Eof.size();
    }
    pending.clear();
    // One huge message should not pin its buffer for the rest of the session.
    if (pending.capacity() > (std::size_t{1} << 20)) pending.shrink_to_fit();
}

}  // namespace TcpClientKit
