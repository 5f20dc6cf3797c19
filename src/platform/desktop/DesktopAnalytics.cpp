/*
 * Turns analytics events into one-line JSON objects, each appended to a local file and sent over
 * the link, and keeps a map of string settings received over the same link. Initialize registers
 * the handler for the settings before it asks for them; until a reply fills the map, RemoteValue
 * returns the caller's default.
 */
#include "platform/desktop/DesktopAnalytics.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Time.h"

namespace platform::desktop {
using engine::Log;
using nlohmann::json;

void DesktopAnalytics::Initialize() {
    link_.On("DeskRemoteConfig", [this](const std::string& payload) {
        // With exceptions switched off, bad text parses to a discarded value, which the object
        // test below rejects together with arrays and plain values.
        auto j = json::parse(payload, nullptr, false);
        if (!j.is_object()) {
            Log::Warning("analytics: remote values that are not a JSON object ignored");
            return;
        }
        // Merges into the map: a key that a later reply leaves out keeps its old value.
        for (auto& [k, v] : j.items())
            if (v.is_string()) remote_[k] = v.get<std::string>();
        RemoteValuesChanged.Invoke();
    });
    link_.Send("DeskRemoteConfig", "");
}

void DesktopAnalytics::Write(const std::string& line) {
    // An empty path turns the file off; the link still gets the line.
    if (!file_.empty()) {
        std::ofstream out(file_, std::ios::app);
        out << line << '\n';
        if (!out) Log::Warning("analytics: cannot write " + file_);
    }
    link_.Send("DeskAnalytics", line);
}

namespace {
long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(engine::Time::Now().time_since_epoch()).count();
}
}  // namespace

void DesktopAnalytics::SendBusinessEvent(const BusinessEvent& e) {
    Write(json{{"event", "business"},
               {"at", NowMs()},
               {"currency", e.currency},
               {"amount", e.amount},
               {"itemType", e.itemType},
               {"itemId", e.itemId},
               {"cartType", e.cartType}}
              .dump());
}

void DesktopAnalytics::SendAdEvent(const AdEvent& e) {
    Write(json{{"event", "ad"},
               {"at", NowMs()},
               {"action", e.action},
               {"type", e.type},
               {"network", e.network},
               {"placement", e.placement}}
              .dump());
}

std::string DesktopAnalytics::RemoteValue(const std::string& key, const std::string& def) const {
    auto it = remote_.find(key);
    return it == remote_.end() ? def : it->second;
}

}  // namespace platform::desktop
