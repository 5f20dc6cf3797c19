#include "engine/TextWrap.h"

namespace engine {

bool AttachesToPrevious(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0610 && c <= 0x061A) ||
           (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06DC) ||
           (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 ||
           (c >= 0x06EA && c <= 0x06ED) || c == 0x200C || c == 0x200D ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF);
}

namespace {

// The longest prefix of `word` that fits, cut only where a character starts; at least
// the first character with its marks, so that every cut makes progress.
std::size_t FittingPrefix(std::u32string_view word, float width, const LineMeasure& measure) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 1; i <= word.size(); ++i)
        if (i == word.size() || !AttachesToPrevious(word[i])) cuts.push_back(i);
    // Widths grow with the prefix; a binary search keeps long words cheap to cut.
    std::size_t lo = 0, hi = cuts.size() - 1;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo + 1) / 2;
        if (measure(word.substr(0, cuts[mid])) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return cuts[lo];
}

}  // namespace

std::vector<std::u32string> WrapParagraph(std::u32string_view paragraph, float width,
                                          const LineMeasure& measure) {
    std::vector<std::u32string> lines;
    const float space = measure(U" ");
    std::u32string line;
    float lineWidth = 0;
    bool first = true;
    std::size_t start = 0;
    while (start <= paragraph.size()) {
        std::size_t end = paragraph.find(U' ', start);
        if (end == std::u32string_view::npos) end = paragraph.size();
        std::u32string_view word = paragraph.substr(start, end - start);
        float w = word.empty() ? 0 : measure(word);
        if (!first && lineWidth + space + w <= width &&
            measure(line + U' ' + std::u32string(word)) <= width) {
            // The sum of the parts is only an estimate: the joined line decides.
            line += U' ';
            line += word;
            lineWidth += space + w;
        } else {
            if (!first) lines.push_back(std::move(line));
            first = false;
            // A word longer than a line is cut into pieces that each fit.
            while (w > width && word.size() > 1) {
                const std::size_t n = FittingPrefix(word, width, measure);
                if (n >= word.size()) break;
                lines.emplace_back(word.substr(0, n));
                word.remove_prefix(n);
                w = measure(word);
            }
            line.assign(word);
            lineWidth = w;
        }
        start = end + 1;
    }
    lines.push_back(std::move(line));
    return lines;
}

}  // namespace engine
