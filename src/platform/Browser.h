#pragma once
// Opens an address with the system's opener: an argument vector, no shell, and
// only web and mail addresses.
#include <functional>
#include <string>

namespace platform {

class Browser {
  public:
    // False (and nothing started) for an address of another scheme or with
    // control characters.
    static bool OpenUrl(const std::string& url);
    static bool Allowed(const std::string& url);
    // Replaces the system opener for allowed addresses (tests); null restores it.
    static void SetOpener(std::function<void(const std::string&)> opener);
};

}  // namespace platform
