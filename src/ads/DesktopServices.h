#pragma once
// Puts the desktop stand-ins of the phone's ad, analytics, billing and notification
// services in place, all reaching the reference server over the game connection.
#include <string>

namespace Ads {

void InstallDesktopServices(const std::string& dataDir);

}  // namespace Ads
