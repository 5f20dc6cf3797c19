/*
 * Holds the process-wide permissions object, the desktop version at first; installing null puts a
 * fresh desktop one back.
 */
#include "platform/Permissions.h"

namespace platform {
namespace {
std::shared_ptr<Permissions>& Slot() {
    static std::shared_ptr<Permissions> p = std::make_shared<DesktopPermissions>();
    return p;
}
}  // namespace

Permissions& Permissions::Current() {
    return *Slot();
}

void Permissions::Install(std::shared_ptr<Permissions> p) {
    Slot() = p ? std::move(p) : std::make_shared<DesktopPermissions>();
}

}  // namespace platform
