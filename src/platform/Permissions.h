#pragma once
// Runtime permissions of the platform: ask whether one is granted, request it.
// The desktop grants everything; tests install a scripted platform.
#include <memory>
#include <string>

namespace platform {

class Permissions {
  public:
    virtual ~Permissions() = default;
    virtual bool IsGranted(const std::string& permission) = 0;
    // Asks the player; the answer shows in later IsGranted calls.
    virtual void Request(const std::string& permission) = 0;

    // The process-wide platform; the desktop one until Install replaces it.
    static Permissions& Current();
    static void Install(std::shared_ptr<Permissions> p);
};

// What a desktop has: no runtime permissions, so every one is granted.
class DesktopPermissions : public Permissions {
  public:
    bool IsGranted(const std::string&) override { return true; }
    void Request(const std::string&) override {}
};

}  // namespace platform
