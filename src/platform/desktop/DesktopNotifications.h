#pragma once
// Local notifications on the desktop: delivered while the app runs (a log line and the
// Delivered event), by the real-time clock.
#include <vector>

#include "platform/LocalNotifications.h"

namespace platform::desktop {

class DesktopNotifications : public ILocalNotifications {
  public:
    DesktopNotifications();
    ~DesktopNotifications();
    void Schedule(const Notification& n) override;
    void Cancel(const std::string& id) override;
    void CancelAll() override { due_.clear(); }
    size_t Scheduled() const { return due_.size(); }

  private:
    size_t frameHook_ = 0;
    void Deliver();
    struct Due {
        Notification n;
        double at;
    };
    std::vector<Due> due_;
};

}  // namespace platform::desktop
