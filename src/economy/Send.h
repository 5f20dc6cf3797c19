#pragma once
// Sending from the economy screens: a request that cannot leave (no connection)
// is logged and reported as not sent, never thrown into a tap or a frame.
#include <string>

namespace Shop {

bool TrySend(const std::string& eventName, const std::string& payload);

}  // namespace Shop
