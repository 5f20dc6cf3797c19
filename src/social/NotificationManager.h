#pragma once
// The wheel reminder: scheduled when the app goes to the background, cancelled
// when it comes back, so only a long absence brings it.
#include <chrono>

#include "engine/Component.h"
#include "platform/Notifications.h"

class NotificationManager : public engine::Component {
  public:
    static constexpr std::chrono::hours kReminderDelay{18};
    static constexpr const char* ChannelId = "parvok";

    static platform::NotificationChannel Channel();
    // The reminder as it fires `delay` from now.
    static platform::LocalNotification WheelReminder(std::chrono::system_clock::time_point now);

    void OnApplicationPause(bool paused) override;
    double UpdateDueIn() const override;

  protected:
    void Start() override;
    void Update() override;
};
