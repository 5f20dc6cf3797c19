#pragma once
// Local notifications of the platform: channels, scheduling at a date-time, and
// cancelling. The desktop keeps the schedule in memory and shows what is due
// through the freedesktop notification service while the app runs.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct NotificationChannel {
    std::string id, name, description;
    int importance = 3;  // 4 is high
};

struct LocalNotification {
    std::string title, text;
    std::string smallIcon, largeIcon;
    std::string channel;
    std::chrono::system_clock::time_point fireTime;
};

class Notifications {
  public:
    virtual ~Notifications() = default;
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    virtual void Schedule(const LocalNotification& notification) = 0;
    virtual void CancelAll() = 0;
    // Shows what is due at `now`; the game calls it every frame.
    virtual void Poll(std::chrono::system_clock::time_point now) {}
    // When Poll next has something to show (none: nothing scheduled), so the game can
    // sleep until then.
    virtual std::optional<std::chrono::system_clock::time_point> NextFireTime() const {
        return std::nullopt;
    }

    // The process-wide service; the desktop one until Install replaces it.
    static Notifications& Current();
    static void Install(std::shared_ptr<Notifications> n);
};

// The desktop's: each scheduled notification is shown once, when its time has come.
class DesktopNotifications : public Notifications {
  public:
    // Shows one notification; false with a reason when it could not.
    using Sender = std::function<bool(const LocalNotification&, std::string& error)>;
    explicit DesktopNotifications(Sender sender = nullptr);

    void RegisterChannel(const NotificationChannel& channel) override;
    void Schedule(const LocalNotification& notification) override;
    void CancelAll() override;
    void Poll(std::chrono::system_clock::time_point now) override;
    std::optional<std::chrono::system_clock::time_point> NextFireTime() const override;

    std::size_t Pending() const { return pending_.size(); }
    const std::vector<NotificationChannel>& Channels() const { return channels_; }

  private:
    Sender sender_;
    std::vector<NotificationChannel> channels_;
    std::vector<LocalNotification> pending_;
};

// Sends one notification to org.freedesktop.Notifications on the session bus.
// `iconPath` is a picture file or empty. Never throws; false with the reason
// when there is no bus or no service.
bool SendFreedesktopNotification(const std::string& appName, const LocalNotification& n,
                                 const std::string& iconPath, std::string& error);

// Where the desktop sender finds the picture of an icon name ("" for none).
void SetNotificationIconResolver(std::function<std::string(const std::string&)> resolver);

}  // namespace platform
