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

// Breaks one paragraph (no line feeds) into lines no wider than `width`, at the break
// opportunities of the Unicode line breaking rules for Persian: after spaces, never at a
// zero-width non-joiner, inside a number or before closing punctuation. Spaces at a line's
// end are dropped. A word wider than a whole line is cut between characters (a letter stays
// with its marks and joiners) so that it does not overflow. Each line is later reordered
// for display on its own.
std::vector<std::u32string> WrapParagraph(std::u32string_view paragraph, float width,
                                          const LineMeasure& measure);

}  // namespace engine
