#pragma once
// Greedy line breaking of logical text, shared by the backends so that what a label
// measures and what it draws break the same way.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Width of a piece of one line as it would be drawn (shaped, in visual order).
using LineMeasure = std::function<float(std::u32string_view)>;

// Breaks one paragraph (no line feeds) into lines no wider than `width`: breaks go at
// the spaces of the logical text; a word wider than a whole line is cut between code
// points, never before a combining mark or a joiner, so that it does not overflow.
// Each line is later reordered for display on its own.
std::vector<std::u32string> WrapParagraph(std::u32string_view paragraph, float width,
                                          const LineMeasure& measure);

// Whether a code point belongs to the one before it (marks, joiners, variation selectors).
bool AttachesToPrevious(char32_t c);

}  // namespace engine
