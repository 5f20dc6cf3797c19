#pragma once
// Local notifications: scheduled by id, replaced by a new schedule of the same id, and
// delivered at their time.
#include <string>

#include "engine/Event.h"

namespace platform {

struct Notification {
    std::string id, title, text;
    double delaySeconds = 0;
};

class ILocalNotifications {
  public:
    virtual ~ILocalNotifications() = default;
    virtual void Schedule(const Notification& n) = 0;
    virtual void Cancel(const std::string& id) = 0;
    virtual void CancelAll() = 0;
    engine::Event<const Notification&> Delivered;
};

}  // namespace platform
