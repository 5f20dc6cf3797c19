/*
 * Lists the direct children once at Start; children added later are not included.
 */
#include "ui/VelCustomLayout.h"

namespace UI {

void VelCustomLayout::Start() {
    childs.clear();
    for (const auto& c : gameObject().Children()) childs.push_back(c.get());
}

}  // namespace UI
