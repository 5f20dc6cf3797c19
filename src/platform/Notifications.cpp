/*
 * Keeps scheduled notifications in memory and sends those that are due to the desktop over D-Bus.
 * The process-wide object is reached through a slot that starts with the desktop version. Schedule
 * only stores; nothing is shown until Poll is called with a time that has reached the fire time,
 * and NextFireTime tells the caller when that will be. The sending itself sits behind a
 * replaceable function.
 */
#include "platform/Notifications.h"

#include <gio/gio.h>

#include <algorithm>

#include "engine/Log.h"

namespace platform {
namespace {

std::shared_ptr<Notifications>& Slot() {
    static std::shared_ptr<Notifications> n = std::make_shared<DesktopNotifications>();
    return n;
}

std::function<std::string(const std::string&)>& IconResolver() {
    static std::function<std::string(const std::string&)> r;
    return r;
}

// Timeout of the one call to the service: the main thread waits for it.
constexpr int kCallTimeoutMs = 2000;

}  // namespace

Notifications& Notifications::Current() {
    return *Slot();
}

void Notifications::Install(std::shared_ptr<Notifications> n) {
    // Null brings back a fresh desktop service, with no channels and nothing pending.
    Slot() = n ? std::move(n) : std::make_shared<DesktopNotifications>();
}

void SetNotificationIconResolver(std::function<std::string(const std::string&)> resolver) {
    IconResolver() = std::move(resolver);
}

DesktopNotifications::DesktopNotifications(Sender sender) : sender_(std::move(sender)) {
    if (!sender_)
        sender_ = [](const LocalNotification& n, std::string& error) {
            // The resolver is looked up at each send, so one set after this object was built still
            // counts. Without a resolver or icon name the path stays empty.
            const auto& resolve = IconResolver();
            const std::string icon = resolve && !n.largeIcon.empty() ? resolve(n.largeIcon) : "";
            return SendFreedesktopNotification("اسم فامیل", n, icon, error);
        };
}

void DesktopNotifications::RegisterChannel(const NotificationChannel& channel) {
    auto same = [&](const NotificationChannel& c) { return c.id == channel.id; };
    auto it = std::find_if(channels_.begin(), channels_.end(), same);
    if (it != channels_.end())
        *it = channel;
    else
        channels_.push_back(channel);
}

void DesktopNotifications::Schedule(const LocalNotification& notification) {
    pending_.push_back(notification);
}

void DesktopNotifications::CancelAll() {
    pending_.clear();
}

std::optional<std::chrono::system_clock::time_point> DesktopNotifications::NextFireTime() const {
    std::optional<std::chrono::system_clock::time_point> next;
    for (const auto& n : pending_)
        if (!next || n.fireTime < *next) next = n.fireTime;
    return next;
}

void DesktopNotifications::Poll(std::chrono::system_clock::time_point now) {
    if (pending_.empty()) return;
    std::vector<LocalNotification> due;
    // What is not yet due moves to the front, both parts keeping their order. With fire times 5,
    // 20, 10 and now 10, the 20 stays pending and 5, then 10, are sent.
    auto split =
        std::stable_partition(pending_.begin(), pending_.end(),
                              [&](const LocalNotification& n) { return n.fireTime > now; });
    due.assign(split, pending_.end());
    // Due entries leave the schedule before sending, so a failed one is logged and not tried
    // again.
    pending_.erase(split, pending_.end());
    for (const auto& n : due) {
        std::string error;
        if (!sender_(n, error)) engine::Log::Warning("notification not shown: " + error);
    }
}

bool SendFreedesktopNotification(const std::string& appName, const LocalNotification& n,
                                 const std::string& iconPath, std::string& error) {
    GError* err = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (!bus) {
        error = std::string("no session bus: ") + (err ? err->message : "unknown");
        if (err) g_error_free(err);
        return false;
    }
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(1));
    // The call takes over both builders, so they need no clean-up here. The id 0 asks for a new
    // notification instead of replacing one, and -1 leaves the display time to the service.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.Notifications", "Notify",
        g_variant_new("(susssasa{sv}i)", appName.c_str(), 0u, iconPath.c_str(), n.title.c_str(),
                      n.text.c_str(), &actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &err);
    g_object_unref(bus);
    if (!reply) {
        error = std::string("notification service: ") + (err ? err->message : "unknown");
        if (err) g_error_free(err);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

}  // namespace platform
