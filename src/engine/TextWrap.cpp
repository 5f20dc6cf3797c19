#include "engine/TextWrap.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <initializer_list>
#include <memory>

#include "engine/Log.h"

namespace engine {
namespace {

// Building an iterator loads and compiles rules: one of each kind per thread, given each
// paragraph's text in turn.
struct Breakers {
    std::unique_ptr<icu::BreakIterator> line, character;
};

Breakers& ThreadBreakers() {
    thread_local Breakers b = [] {
        Breakers out;
        const icu::Locale persian("fa");
        UErrorCode status = U_ZERO_ERROR;
        out.line.reset(icu::BreakIterator::createLineInstance(persian, status));
        if (U_FAILURE(status)) out.line.reset();
        status = U_ZERO_ERROR;
        out.character.reset(icu::BreakIterator::createCharacterInstance(persian, status));
        if (U_FAILURE(status)) out.character.reset();
        if (!out.line || !out.character)
            Log::Error("text: no line break rules (" + std::string(u_errorName(status)) +
                       "); lines break between code points");
        return out;
    }();
    return b;
}

// The boundaries `it` finds in `text` after its start, as code point offsets, ascending
// and ending with text.size(). Without an iterator every code point is one.
std::vector<std::size_t> Boundaries(icu::BreakIterator* it, std::u32string_view text) {
    std::vector<std::size_t> out;
    if (!it) {
        for (std::size_t i = 1; i <= text.size(); ++i) out.push_back(i);
        return out;
    }
    const icu::UnicodeString u = icu::UnicodeString::fromUTF32(
        reinterpret_cast<const UChar32*>(text.data()), static_cast<int32_t>(text.size()));
    it->setText(u);
    // ICU counts UTF-16 units; characters past U+FFFF take two (anything out of range
    // became one U+FFFD).
    std::size_t unit = 0, cp = 0;
    for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next()) {
        while (unit < static_cast<std::size_t>(b) && cp < text.size())
            unit += text[cp] > 0xFFFF && text[cp] <= 0x10FFFF ? 2 : 1, ++cp;
        out.push_back(cp);
    }
    if (out.empty() || out.back() != text.size()) out.push_back(text.size());
    return out;
}

bool IsQuote(char32_t c, UCharCategory category) {
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK) == U_LB_QUOTATION &&
           u_charType(static_cast<UChar32>(c)) == category;
}

bool LineBreakClassIn(char32_t c, std::initializer_list<ULineBreak> classes) {
    const auto lb =
        static_cast<ULineBreak>(u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK));
    for (ULineBreak k : classes)
        if (lb == k) return true;
    return false;
}

// Line breaks of `text`. This ICU's rules (before Unicode 15.1) let a line end with an
// opening « or start with a closing » where spaces stand inside the quotes ("« سلام »");
// as the later rules do, an opening quote stays with what follows it and a closing one
// with what precedes it.
std::vector<std::size_t> LineBreaks(std::u32string_view text) {
    std::vector<std::size_t> breaks = Boundaries(ThreadBreakers().line.get(), text);
    std::erase_if(breaks, [&](std::size_t b) {
        if (b == 0 || b >= text.size()) return false;
        // A closing quote that ends a phrase stays on the line before.
        if (IsQuote(text[b], U_FINAL_PUNCTUATION) &&
            (b + 1 == text.size() ||
             LineBreakClassIn(text[b + 1],
                              {U_LB_SPACE, U_LB_GLUE, U_LB_WORD_JOINER, U_LB_CLOSE_PUNCTUATION,
                               U_LB_CLOSE_PARENTHESIS, U_LB_EXCLAMATION, U_LB_INFIX_NUMERIC,
                               U_LB_BREAK_SYMBOLS, U_LB_QUOTATION, U_LB_ZWSPACE})))
            return true;
        // An opening quote, and the spaces after it, go with what follows.
        std::size_t q = b;
        while (q > 0 && text[q - 1] == U' ') --q;
        return q > 0 && IsQuote(text[q - 1], U_INITIAL_PUNCTUATION) &&
               (q == 1 || LineBreakClassIn(text[q - 2], {U_LB_SPACE, U_LB_OPEN_PUNCTUATION,
                                                         U_LB_QUOTATION, U_LB_GLUE, U_LB_ZWSPACE}));
    });
    return breaks;
}

std::u32string_view TrimEnd(std::u32string_view s) {
    while (!s.empty() && s.back() == U' ') s.remove_suffix(1);
    return s;
}

// The longest prefix of `word` that fits, cut only between characters; at least the
// first character, so that every cut makes progress.
std::size_t FittingPrefix(std::u32string_view word, float width, const LineMeasure& measure) {
    const std::vector<std::size_t> cuts = Boundaries(ThreadBreakers().character.get(), word);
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
    const std::vector<std::size_t> breaks = LineBreaks(paragraph);
    std::size_t start = 0;  // of the line being filled
    std::size_t next = 0;   // the first break after `start`
    while (start < paragraph.size()) {
        // The line runs to the last break that still fits; widths of the joined text
        // decide, as shaping across words is not the sum of the words.
        std::size_t fit = start;
        while (next < breaks.size() &&
               measure(TrimEnd(paragraph.substr(start, breaks[next] - start))) <= width)
            fit = breaks[next++];
        if (fit > start) {
            lines.emplace_back(TrimEnd(paragraph.substr(start, fit - start)));
            start = fit;
            continue;
        }
        // Not even the first word fits: it is cut into pieces that each fit, and the
        // last piece begins the next line.
        std::u32string_view word = TrimEnd(paragraph.substr(start, breaks[next] - start));
        while (measure(word) > width) {
            const std::size_t n = FittingPrefix(word, width, measure);
            if (n >= word.size()) break;
            lines.emplace_back(word.substr(0, n));
            word.remove_prefix(n);
            start += n;
        }
        if (measure(word) > width) {  // one character wider than the line: a line of its own
            lines.emplace_back(word);
            start = breaks[next++];
        }
    }
    if (lines.empty()) lines.emplace_back();
    return lines;
}

}  // namespace engine
