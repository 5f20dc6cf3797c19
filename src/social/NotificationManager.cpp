/*
 * Keeps one wheel reminder in step with the app's pause state: pausing schedules it, resuming
 * cancels everything. While the app runs, UpdateDueIn tells the engine when the next update is
 * needed, and Update hands the current time to the notification backend.
 */
#include "social/NotificationManager.h"

#include "engine/Log.h"
#include "engine/Time.h"

using platform::Notifications;

platform::NotificationChannel NotificationManager::Channel() {
    return {ChannelId, "Default Channel", "Generic notifications", 4};
}

platform::LocalNotification NotificationManager::WheelReminder(
    std::chrono::system_clock::time_point now) {
    platform::LocalNotification n;
    // The zero-width non-joiner before the last two letters is part of the title.
    n.title = "وقت چرخوندن گردونه رسیده\u200Cها";
    n.text = "گردونه با کلی مداد و سکه رایگان در انتظارته";
    n.largeIcon = "icon_l0";
    n.channel = ChannelId;
    // Counted from the moment of pausing: leaving at 14:00 sets the reminder for 08:00 the next
    // day.
    n.fireTime = now + kReminderDelay;
    return n;
}

void NotificationManager::Start() {
    // Clears whatever is still scheduled at start, then registers the channel that the reminder
    // names by ChannelId.
    Notifications::Current().CancelAll();
    Notifications::Current().RegisterChannel(Channel());
}

void NotificationManager::OnApplicationPause(bool paused) {
    if (paused) {
        Notifications::Current().Schedule(WheelReminder(engine::Time::Now()));
        engine::Log::Info("wheel reminder scheduled");
    } else {
        Notifications::Current().CancelAll();
    }
}

double NotificationManager::UpdateDueIn() const {
    const auto next = platform::Notifications::Current().NextFireTime();
    if (!next) return kOnOtherFrames;
    // Seconds left until the next notification, such as 90 for one due in a minute and a half; the
    // value is negative once that time has passed.
    return std::chrono::duration<double>(*next - engine::Time::Now()).count();
}

void NotificationManager::Update() {
    Notifications::Current().Poll(engine::Time::Now());
}
