#pragma once
// HTML colour texts: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" and the basic colour names.
#include <string_view>

#include "engine/Backend.h"

namespace UI {

// False (and `out` untouched) for a text that is no colour.
bool TryParseHtmlColor(std::string_view text, engine::Color& out);

}  // namespace UI
