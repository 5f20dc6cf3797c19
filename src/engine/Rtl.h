#pragma once
// Right-to-left display shaping of Persian text with FriBidi, and the bidi runs
// a font renderer needs to shape mixed-direction lines itself.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Rtl {
  public:
    // Logical UTF-8 text to its display form, line by line: Arabic letters in their
    // contextual presentation forms (lam-alef ligatures included), each line in visual
    // order with a right-to-left base direction; digits and Latin runs read left to right.
    static std::string ToDisplay(std::string_view logicalUtf8);

    // A directional run of one line: code points [start, start + length) of the
    // logical line, to be shaped right to left when rtl is set.
    struct Run {
        std::size_t start = 0;
        std::size_t length = 0;
        bool rtl = false;
        bool operator==(const Run&) const = default;
    };
    // The runs of one line (no line breaks) in visual order, left to right.
    static std::vector<Run> VisualRuns(std::u32string_view line, bool rtlBase);

    // ASCII digits 0-9 as Persian digits (U+06F0-U+06F9); everything else as it is.
    // The game shows numbers in one form; what it stores and sends keeps ASCII.
    static std::string PersianDigits(std::string_view utf8);

    // engine::Utf8's decoding and encoding, under the names the text code uses.
    static std::u32string ToUtf32(std::string_view utf8);
    static std::string ToUtf8(std::u32string_view text);
    // UTF-16 to UTF-8: surrogate pairs joined, a lone surrogate becomes U+FFFD.
    static std::string ToUtf8(std::u16string_view text);
    // The text without leading and trailing white space: ASCII white space and the
    // Unicode spaces phone keyboards type (no-break, thin, ideographic).
    static std::string_view Trim(std::string_view text);
};

}  // namespace engine
