/*
 * Keeps scheduled notifications in memory and delivers each one once its time on the unscaled
 * clock has come. A frame hook runs Deliver and also reports how long the earliest entry still has
 * to wait.
 */
#include "platform/desktop/DesktopNotifications.h"

#include <algorithm>
#include <limits>

#include "engine/Log.h"
#include "engine/Time.h"
#include "platform/desktop/Host.h"

namespace platform::desktop {

DesktopNotifications::~DesktopNotifications() {
    StopEveryFrame(frameHook_);
}

DesktopNotifications::DesktopNotifications() {
    frameHook_ = OnEveryFrame([this] { Deliver(); },
                              [this] {
                                  // With entries due at 130 and 112 and the clock at 100, this
                                  // gives 12; an empty list gives infinity.
                                  double due = std::numeric_limits<double>::infinity();
                                  for (const Due& d : due_)
                                      due = std::min(due, d.at - engine::Time::unscaledTime());
                                  return due;
                              });
}

void DesktopNotifications::Schedule(const Notification& n) {
    // Scheduling an id again replaces its waiting entry.
    Cancel(n.id);
    Host();
    due_.push_back({n, engine::Time::unscaledTime() + n.delaySeconds});
}

void DesktopNotifications::Cancel(const std::string& id) {
    std::erase_if(due_, [&](const Due& d) { return d.n.id == id; });
}

void DesktopNotifications::Deliver() {
    const double now = engine::Time::unscaledTime();
    // Collected first and announced afterwards, because a listener may schedule or cancel and so
    // change due_.
    std::vector<Notification> ready;
    std::erase_if(due_, [&](const Due& d) {
        if (d.at > now) return false;
        ready.push_back(d.n);
        return true;
    });
    for (const auto& n : ready) {
        engine::Log::Info("notification: " + n.title);
        Delivered.Invoke(n);
    }
}

}  // namespace platform::desktop
