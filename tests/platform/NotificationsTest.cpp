// The desktop notification sender against a notification service of our own on a
// private session bus: what it sends, byte for byte.
#include "platform/Notifications.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace {

// GDBus checks incoming calls against this description, so its argument types must match the tuple
// unpacked in the handler.
const char* kIntrospection =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/>"
    "<arg type='i' direction='in'/><arg type='u' direction='out'/></method>"
    "</interface></node>";

// A dbus-daemon of its own and a notification service on it, in a thread with its
// own main loop. Records the last Notify call.
struct FakeService {
    pid_t daemon = -1;
    std::string address;
    std::thread thread;
    GMainLoop* loop = nullptr;
    // Set by the service thread after loop is assigned, so a thread that sees it true also sees
    // the loop.
    std::atomic<bool> ready{false};
    std::mutex m;
    std::string app, icon, summary, body;
    int calls = 0;

    // Forks the bus daemon, reads its address from a pipe, then waits up to 500 * 10 ms = 5
    // seconds for the service thread to own its name. False means there is no usable bus.
    bool Start() {
        int out[2];
        if (::pipe(out) != 0) return false;
        daemon = ::fork();
        if (daemon == 0) {
            ::dup2(out[1], 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1",
                     nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        char buf[512];
        // Blocks until the daemon prints its address. If the program cannot be run, the child
        // exits and the read returns 0; that end of file is seen only because the parent closed
        // its own write end first.
        const ssize_t n = ::read(out[0], buf, sizeof buf - 1);
        ::close(out[0]);
        if (n <= 0) return false;
        address.assign(buf, static_cast<std::size_t>(n));
        while (!address.empty() && (address.back() == '\n')) address.pop_back();
        thread = std::thread([this] { Serve(); });
        for (int i = 0; i < 500 && !ready; ++i) ::usleep(10000);
        return ready;
    }
    void Serve() {
        GMainContext* ctx = g_main_context_new();
        // Must come before the object is registered: GDBus delivers method calls to the context
        // that is the thread's default at that moment, and the loop below runs this one.
        g_main_context_push_thread_default(ctx);
        GError* err = nullptr;
        GDBusConnection* c = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &err);
        if (!c) {
            g_error_free(err);
            return;
        }
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable = {
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
               GVariant* params, GDBusMethodInvocation* inv, gpointer self) {
                auto* s = static_cast<FakeService*>(self);
                const gchar *app, *icon, *summary, *body;
                guint32 id;
                GVariantIter *actions, *hints;
                gint32 timeout;
                // The & strings are borrowed from params, so they are copied into the members
                // before the handler returns. The two iterators are allocated and must be freed.
                g_variant_get(params, "(&su&s&s&sasa{sv}i)", &app, &id, &icon, &summary, &body,
                              &actions, &hints, &timeout);
                {
                    std::lock_guard lock(s->m);
                    s->app = app;
                    s->icon = icon;
                    s->summary = summary;
                    s->body = body;
                    ++s->calls;
                }
                g_variant_iter_free(actions);
                g_variant_iter_free(hints);
                g_dbus_method_invocation_return_value(inv, g_variant_new("(u)", 7u));
            },
            nullptr,
            nullptr,
            {}};
        // The object is registered before the name is requested, so a client that finds the name
        // also finds something to answer it.
        g_dbus_connection_register_object(c, "/org/freedesktop/Notifications", node->interfaces[0],
                                          &vtable, this, nullptr, nullptr);
        GVariant* r = g_dbus_connection_call_sync(
            c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
        if (r) g_variant_unref(r);
        loop = g_main_loop_new(ctx, FALSE);
        ready = r != nullptr;
        g_main_loop_run(loop);
        g_main_loop_unref(loop);
        g_dbus_node_info_unref(node);
        g_object_unref(c);
        g_main_context_pop_thread_default(ctx);
        g_main_context_unref(ctx);
    }
    // Stops the loop and joins first, so the thread releases its connection while the bus still
    // runs; destroying a joinable thread would end the process. Waiting on the daemon after the
    // signal leaves no zombie.
    ~FakeService() {
        if (loop) g_main_loop_quit(loop);
        if (thread.joinable()) thread.join();
        if (daemon > 0) {
            ::kill(daemon, SIGTERM);
            ::waitpid(daemon, nullptr, 0);
        }
    }
};

TEST(DesktopNotifications, TheReminderReachesTheNotificationServiceByteForByte) {
    FakeService service;
    if (!service.Start()) GTEST_SKIP() << "no dbus-daemon to run a private bus";
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", service.address.c_str(), 1);
    platform::LocalNotification n;
    // The escaped bytes are U+200C, a zero-width non-joiner, an invisible character that must
    // survive the trip.
    n.title = "وقت چرخوندن گردونه رسیده\xE2\x80\x8Cها";
    n.text = "گردونه با کلی مداد و سکه رایگان در انتظارته";
    std::string error;
    EXPECT_TRUE(platform::SendFreedesktopNotification("اسم فامیل", n, "/icons/l0.png", error))
        << error;
    {
        // The fields are written on the service thread, so they are read under its lock.
        std::lock_guard lock(service.m);
        EXPECT_EQ(service.calls, 1);
        EXPECT_EQ(service.app, "اسم فامیل");
        EXPECT_EQ(service.summary, n.title);
        EXPECT_EQ(service.body, n.text);
        EXPECT_EQ(service.icon, "/icons/l0.png");
    }
    // A variable that was unset is removed again rather than left empty, so later tests see the
    // environment they started with.
    if (old)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
