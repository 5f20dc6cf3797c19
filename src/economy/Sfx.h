#pragma once
// Sound effects of the economy screens; a missing sound manager or clip is only logged.
#include <string>

namespace Shop {

void PlaySfx(const std::string& tag, int index = -2);

}  // namespace Shop
