// FriBidi pipeline: bidi levels, Arabic joining, presentation-form shaping,
// reordering of each line, plus a strict UTF-8 codec around it.
#include "engine/Rtl.h"

#include "engine/Utf8.h"

#include <fribidi.h>

#include <algorithm>

namespace engine {

namespace {

// FriBidi leaves this in place of the second letter of a ligature (lam-alef).
constexpr char32_t kLigatureFill = FRIBIDI_CHAR_FILL;

// The arrays run in parallel, one entry per code point of the line. The levels mean something only
// while ok is true.
struct Analysis {
    std::vector<FriBidiChar> text;
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiLevel> levels;
    FriBidiParType base = FRIBIDI_PAR_RTL;
    bool ok = false;
};

// Both callers turn away empty lines first, so n is at least 1 here. The types are filled before
// the brackets, because the bracket lookup reads them.
Analysis Analyse(std::u32string_view line, bool rtlBase) {
    Analysis a;
    a.text.assign(line.begin(), line.end());
    const auto n = static_cast<FriBidiStrIndex>(a.text.size());
    a.types.resize(a.text.size());
    a.levels.resize(a.text.size());
    std::vector<FriBidiBracketType> brackets(a.text.size());
    fribidi_get_bidi_types(a.text.data(), n, a.types.data());
    fribidi_get_bracket_types(a.text.data(), n, a.types.data(), brackets.data());
    a.base = rtlBase ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    // FriBidi returns the highest level plus one, or 0 on failure, so any non-zero result is a
    // success. It also writes the resolved direction back to base, which the reordering later
    // reads.
    a.ok = fribidi_get_par_embedding_levels_ex(a.types.data(), brackets.data(), n, &a.base,
                                               a.levels.data()) != 0;
    return a;
}

std::u32string DisplayLine(std::u32string_view line) {
    if (line.empty()) return {};
    Analysis a = Analyse(line, true);
    // On a FriBidi failure here or below, the line comes back in logical order and unshaped.
    if (!a.ok) return std::u32string(line);
    const auto n = static_cast<FriBidiStrIndex>(a.text.size());
    std::vector<FriBidiArabicProp> joining(a.text.size());
    // Joining looks at logical neighbours, so these three calls come before the reordering. The
    // raw joining types are refined into each letter's contextual form, and fribidi_shape then
    // rewrites a.text in place from them.
    fribidi_get_joining_types(a.text.data(), n, joining.data());
    fribidi_join_arabic(a.types.data(), n, a.levels.data(), joining.data());
    fribidi_shape(FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC, a.levels.data(), n, joining.data(),
                  a.text.data());
    // Marks stay after their base letter so a plain left-to-right renderer combines them.
    if (fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, a.types.data(), n, 0, a.base, a.levels.data(),
                             a.text.data(), nullptr) == 0) {
        return std::u32string(line);
    }
    std::u32string out;
    out.reserve(a.text.size());
    for (FriBidiChar c : a.text) {
        // A lam and an alef become one ligature and one filler. Dropping the filler makes the
        // result one code point shorter than the line.
        if (c != kLigatureFill) out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

}  // namespace

std::u32string Rtl::ToUtf32(std::string_view s) {
    return Utf8::Decode(s);
}

std::string Rtl::ToUtf8(std::u32string_view text) {
    return Utf8::Encode(text);
}

std::string Rtl::ToUtf8(std::u16string_view s) {
    return Utf8::Encode(s);
}

// Lines are shaped one at a time, so reordering cannot carry text across a break. For "a\r\nb" the
// first pass emits a, CR and LF and sets start to 3, and the second emits b and stops.
std::string Rtl::ToDisplay(std::string_view logicalUtf8) {
    const std::u32string text = ToUtf32(logicalUtf8);
    std::u32string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(U'\n', start);
        std::u32string_view line(text.data() + start,
                                 (end == std::u32string::npos ? text.size() : end) - start);
        // The CR is set aside before shaping and put back after it. Left in the line, it would be
        // reordered with the text and could end up away from its line feed.
        const bool crlf = !line.empty() && line.back() == U'\r';
        if (crlf) line.remove_suffix(1);
        out += DisplayLine(line);
        if (crlf) out.push_back(U'\r');
        // Tested after the line is written, so a last line without a line feed is still emitted.
        // Text ending in a line feed gives an empty last line, which adds nothing.
        if (end == std::u32string::npos) break;
        out.push_back(U'\n');
        start = end + 1;
    }
    return ToUtf8(out);
}

// Three Persian letters, a space and "ab" with a right-to-left base get levels 1 1 1 1 2 2 and the
// map 4 5 3 2 1 0. That yields the runs {4, 2, false} and {0, 4, true}.
std::vector<Rtl::Run> Rtl::VisualRuns(std::u32string_view line, bool rtlBase) {
    std::vector<Run> runs;
    if (line.empty()) return runs;
    Analysis a = Analyse(line, rtlBase);
    if (!a.ok) {
        runs.push_back({0, line.size(), rtlBase});
        return runs;
    }
    const auto n = static_cast<FriBidiStrIndex>(a.text.size());
    std::vector<FriBidiStrIndex> map(a.text.size());
    // FriBidi permutes this identity map along with the line, so afterwards map[v] is the logical
    // index shown at visual position v.
    for (FriBidiStrIndex i = 0; i < n; ++i) map[i] = i;
    // No mirroring or mark reordering here: the shaper does both within each run.
    if (fribidi_reorder_line(0, a.types.data(), n, 0, a.base, a.levels.data(), nullptr,
                             map.data()) == 0) {
        runs.push_back({0, line.size(), rtlBase});
        return runs;
    }
    // Consecutive visual positions form one run while the level stays the same and the
    // logical index keeps stepping in that level's direction.
    std::size_t v = 0;
    while (v < map.size()) {
        // Levels are indexed logically, hence the step through map. They are read after the
        // reorder call, which resets trailing white space to the base level.
        const FriBidiLevel level = a.levels[map[v]];
        const bool odd = (level & 1) != 0;
        std::size_t w = v + 1;
        while (w < map.size() && a.levels[map[w]] == level &&
               map[w] == map[w - 1] + (odd ? -1 : 1)) {
            ++w;
        }
        // A right-to-left run steps down through the logical indices, so its start is the index at
        // its last visual position.
        const auto lo = static_cast<std::size_t>(std::min(map[v], map[w - 1]));
        runs.push_back({lo, w - v, odd});
        v = w;
    }
    return runs;
}

// Working byte by byte is enough, since the bytes of a multi-byte UTF-8 sequence are all 0x80 or
// above and cannot match a digit. For '7' the output is DB B7.
std::string Rtl::PersianDigits(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 8);
    for (char c : utf8) {
        if (c >= '0' && c <= '9') {
            // U+06F0..U+06F9 encode as DB B0..DB B9.
            out += '\xDB';
            out += static_cast<char>(0xB0 + (c - '0'));
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// The length of the white space that starts (front) or ends (back) `s`, or 0.
std::size_t SpaceAt(std::string_view s, bool front) {
    if (s.empty()) return 0;
    const unsigned char c = static_cast<unsigned char>(front ? s.front() : s.back());
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    static constexpr std::string_view wide[] = {"\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89",
                                                "\xE2\x80\x8A", "\xE3\x80\x80"};
    for (auto w : wide) {
        // Without this check the subtraction below would wrap for a short text, and substr would
        // throw.
        if (s.size() < w.size()) continue;
        if ((front ? s.substr(0, w.size()) : s.substr(s.size() - w.size())) == w) return w.size();
    }
    return 0;
}

}  // namespace

// The result is a view into the caller's text and must not outlive it. Text made up only of white
// space ends up empty, where SpaceAt returns 0 and stops both loops.
std::string_view Rtl::Trim(std::string_view text) {
    while (std::size_t n = SpaceAt(text, true)) text.remove_prefix(n);
    while (std::size_t n = SpaceAt(text, false)) text.remove_suffix(n);
    return text;
}

}  // namespace engine
