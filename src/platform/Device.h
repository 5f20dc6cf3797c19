#pragma once
// What the device tells about itself: its identifier and whether a network is there.
#include <string>

namespace platform {

class Device {
  public:
    // A stable identifier of this installation (kept in the preferences), or the
    // one given on the command line so that several clients can share a machine.
    static std::string Id();
    static void OverrideId(const std::string& id) { override_ = id; }
    // The desktop is taken to have a network when any non-loopback interface is up,
    // or always for loopback servers; tests may force it.
    static bool NetworkReachable();
    static void ForceReachable(int v) { forced_ = v; }  // -1 ask the system, 0 no, 1 yes

  private:
    static inline std::string override_;
    static inline int forced_ = -1;
};

}  // namespace platform
