#include "AdInventory.h"

#include <cctype>
#include <random>
#include <sstream>

#include "Log.h"
#include "Quotas.h"
#include "Text.h"

namespace devserver {

namespace {
bool Known(std::string_view v, std::initializer_list<std::string_view> set) {
    for (auto s : set)
        if (v == s) return true;
    return false;
}

}  // namespace

AdInventory::AdInventory(Context& ctx) : ctx_(ctx) {
    // Video times are the monotonic clock, which a restart starts again from the wall
    // clock: a video of the last run dated after now would "play" until that time.
    ctx_.store.Database()
        .Prepare("DELETE FROM ad_videos WHERE served_at > ?1 OR shown_at > ?1")
        .Bind(1, ctx_.mono())
        .Run();
    const nlohmann::json& doc = ctx_.settings.adInventory;
    auto bad = [](const std::string& what) {
        throw std::runtime_error("settings: adInventory: " + what);
    };
    if (!doc.is_object()) return;  // no inventory: every request answers "no fill"
    videoSeconds_ = doc.value("videoSeconds", videoSeconds_);
    fastVideoSeconds_ = doc.value("fastVideoSeconds", fastVideoSeconds_);
    if (videoSeconds_ < 1 || videoSeconds_ > 120 || fastVideoSeconds_ < 1)
        bad("videoSeconds must be 1 to 120");
    for (const auto& z : doc.value("zones", nlohmann::json::array())) {
        AdZone zone;
        zone.id = TextOf(z, "zone");
        zone.network = TextOf(z, "network");
        zone.kind = TextOf(z, "kind");
        zone.purpose = TextOf(z, "purpose");
        zone.fill = z.value("fill", 1.0);
        zone.fail = z.value("fail", false);
        if (zone.id.empty() || zone.id.size() > 64) bad("a zone needs an id");
        if (!Known(zone.network, {"A", "B"})) bad(zone.id + ": network is A or B");
        if (!Known(zone.kind, {"native", "banner", "interstitial", "rewarded"}))
            bad(zone.id + ": unknown kind");
        if (zone.kind == "rewarded" && !Known(zone.purpose, {"coin", "extra", "wheel"}))
            bad(zone.id + ": a rewarded zone's purpose is coin, extra or wheel");
        if (zone.fill < 0 || zone.fill > 1) bad(zone.id + ": fill is 0 to 1");
        zones_[zone.id] = zone;
    }
    for (const auto& c : doc.value("creatives", nlohmann::json::array())) {
        AdCreative a{TextOf(c, "headline"), TextOf(c, "description"), TextOf(c, "cta"),
                     TextOf(c, "icon"), TextOf(c, "landscape")};
        if (a.headline.empty() || a.cta.empty()) bad("a creative needs a headline and a cta");
        creatives_.push_back(std::move(a));
    }
}

// Whole seconds turned into milliseconds: with the defaults 15000, or 2000 in fast mode. Request
// stores the result in the video's row, so videos already served keep their length.
int64_t AdInventory::VideoMs() const {
    return int64_t(ctx_.settings.fast ? fastVideoSeconds_ : videoSeconds_) * 1000;
}

// The handlers that use p.userId require a signed-in peer; the remote values need no account. The
// lambdas hold this, so the object must outlive the hub's use of them.
void AdInventory::Register(Hub& hub) {
    using A = Hub::Access;
    hub.On("DeskAdRequest", A::SignedIn, [this](Peer& p, std::string_view s) { Request(p, s); });
    hub.On("DeskAdShow", A::SignedIn, [this](Peer& p, std::string_view s) { Show(p, s); });
    hub.On("DeskAdClick", A::SignedIn, [this](Peer& p, std::string_view s) { Click(p, s); });
    hub.On("DeskAnalytics", A::SignedIn, [this](Peer& p, std::string_view s) { Analytics(p, s); });
    hub.On("DeskRemoteConfig", A::Anyone, [this](Peer& p, std::string_view) {
        p.Send("DeskRemoteConfig", Dump(Json(ctx_.settings.remoteConfig)));
    });
}

void AdInventory::Request(Peer& p, std::string_view payload) {
    auto j = nlohmann::json::parse(payload, nullptr, false);
    Json reply;
    reply["q"] = RequestNumber(j);
    std::string zoneId = TextOf(j, "z"), kind = TextOf(j, "k");
    auto answer = [&](const std::string& error) {
        if (!error.empty()) {
            reply["e"] = error;
            ctx_.LogPeer(p, "ad request for zone " + ForLog(zoneId) + ": " + error);
        }
        p.Send("DeskAdRequest", Dump(reply));
    };
    auto it = zones_.find(zoneId);
    if (it == zones_.end()) return answer("unknown zone");
    const AdZone& zone = it->second;
    if (kind != zone.kind) return answer("zone serves " + zone.kind);
    if (zone.fail) return answer("network error");
    if (creatives_.empty() || std::uniform_real_distribution<double>(0, 1)(ctx_.rng) >= zone.fill)
        return answer("no fill");
    int64_t now = ctx_.mono();  // watch and claim windows: a wall clock step moves none
    const bool video = zone.kind == "rewarded";
    std::string id = (video ? "V-" : "N-") + HexEncode(RandomBytes(12));
    if (video) {
        Db& db = ctx_.store.Database();
        // Old and rewarded videos go; an account cannot bank more than a few.
        db.Prepare(
              "DELETE FROM ad_videos WHERE user_id = ? AND (rewarded = 1 OR served_at < ?) AND "
              "(shown_at IS NULL OR shown_at + length_ms + ? < ?)")
            .Bind(1, p.userId)
            .Bind(2, now - 3600 * 1000)
            .Bind(3, kClaimWindowMs)
            .Bind(4, now)
            .Run();
        // A newer video replaces the oldest one never started beyond the bound.
        KeepNewestRows(db, "ad_videos", "id", "shown_at IS NULL AND rewarded = 0", "served_at",
                       p.userId, kMaxOpenVideos - 1);
        db.Prepare(
              "INSERT INTO ad_videos(id, user_id, zone, purpose, length_ms, served_at) "
              "VALUES(?, ?, ?, ?, ?, ?)")
            .Bind(1, id)
            .Bind(2, p.userId)
            .Bind(3, zone.id)
            .Bind(4, zone.purpose)
            .Bind(5, VideoMs())
            .Bind(6, now)
            .Run();
        reply["s"] = VideoMs() / 1000;
    }
    const AdCreative& c = creatives_[next_++ % creatives_.size()];
    reply["id"] = id;
    reply["h"] = c.headline;
    reply["d"] = c.description;
    reply["c"] = c.cta;
    reply["i"] = c.icon;
    reply["l"] = c.landscape;
    ctx_.LogPeer(p, "ad served for zone " + zone.id + " (" + zone.kind + ")");
    answer("");
}

void AdInventory::Show(Peer& p, std::string_view payload) {
    auto j = nlohmann::json::parse(payload, nullptr, false);
    std::string id = TextOf(j, "id");
    Json reply;
    reply["id"] = id;
    auto answer = [&](const std::string& error) {
        if (!error.empty()) {
            reply["e"] = error;
            ctx_.LogPeer(p, "ad show refused: " + error);
        }
        p.Send("DeskAdShow", Dump(reply));
    };
    if (id.rfind("N-", 0) == 0) return answer("");  // natives: an impression, nothing kept
    Db& db = ctx_.store.Database();
    int64_t now = ctx_.mono();
    auto s = db.Prepare("SELECT shown_at, length_ms FROM ad_videos WHERE id = ? AND user_id = ?");
    s.Bind(1, id).Bind(2, p.userId);
    if (!s.Step()) return answer("unknown video");
    if (!s.IsNull(0)) return answer("already shown");
    int64_t length = s.Int(1);
    // One video plays at a time, as on a phone.
    auto running = db.Prepare(
        "SELECT COUNT(*) FROM ad_videos WHERE user_id = ? AND rewarded = 0 AND shown_at IS NOT "
        "NULL AND shown_at + length_ms > ?");
    running.Bind(1, p.userId).Bind(2, now);
    running.Step();
    if (running.Int(0) > 0) return answer("another video is playing");
    db.Prepare("UPDATE ad_videos SET shown_at = ? WHERE id = ?").Bind(1, now).Bind(2, id).Run();
    reply["s"] = length / 1000;
    answer("");
}

void AdInventory::Click(Peer& p, std::string_view payload) {
    auto j = nlohmann::json::parse(payload, nullptr, false);
    ctx_.LogPeer(p, "ad click on " + ForLog(TextOf(j, "id")));
}

void AdInventory::Analytics(Peer& p, std::string_view payload) {
    auto j = nlohmann::json::parse(payload, nullptr, false);
    if (payload.size() > kMaxEventBytes || !j.is_object() || !j.contains("event")) {
        ctx_.LogPeer(p, "analytics event that is not a small JSON object ignored");
        return;
    }
    if (std::string why; !ctx_.quotas->AllowStoredEvent(p, ctx_.mono(), why)) {
        if (ctx_.quotas->LogRefusal(p, ctx_.mono()))
            ctx_.LogPeer(p, "analytics event not stored: " + why + kQuietMinute);
        return;
    }
    // Only counts per day and name are kept, so what the disk holds does not grow with
    // the events sent: at most analyticsDays days of analyticsNamesPerDay names and "other".
    std::string name = TextOf(j, "event");
    bool plain = !name.empty() && name.size() <= kMaxEventName;
    for (char c : name) plain = plain && (std::isalnum(uint8_t(c)) || c == '_' || c == '.');
    if (!plain) name = kOtherEvent;
    const Limits& limits = ctx_.settings.limits;
    Db& db = ctx_.store.Database();
    int64_t day = ctx_.now() / (24 * 3600 * 1000);
    if (day != prunedDay_ && limits.analyticsDays > 0) {
        db.Prepare("DELETE FROM analytics_daily WHERE day <= ?")
            .Bind(1, day - limits.analyticsDays)
            .Run();
        prunedDay_ = day;
    }
    if (name != kOtherEvent && limits.analyticsNamesPerDay > 0) {
        auto known = db.Prepare("SELECT 1 FROM analytics_daily WHERE day = ? AND event = ?");
        known.Bind(1, day).Bind(2, name);
        if (!known.Step()) {
            auto names =
                db.Prepare("SELECT COUNT(*) FROM analytics_daily WHERE day = ? AND event != ?");
            names.Bind(1, day).Bind(2, kOtherEvent);
            if (names.Step() && names.Int(0) >= limits.analyticsNamesPerDay) name = kOtherEvent;
        }
    }
    db.Prepare(
          "INSERT INTO analytics_daily(day, event, count) VALUES(?, ?, 1) ON CONFLICT(day, "
          "event) DO UPDATE SET count = count + 1")
        .Bind(1, day)
        .Bind(2, name)
        .Run();
}

// A video shown at 100000 with length 15000 can be claimed from 115000 to 715000, both included.
// The select and the update belong in the caller's transaction with the reward itself, so that a
// rollback undoes both and one video cannot pay twice.
bool AdInventory::ClaimWatchedVideo(Db& db, int64_t user, std::string_view purpose, int64_t now) {
    auto s = db.Prepare(
        "SELECT id FROM ad_videos WHERE user_id = ? AND purpose = ? AND rewarded = 0 AND shown_at "
        "IS NOT NULL AND shown_at + length_ms <= ? AND shown_at + length_ms + ? >= ? ORDER BY "
        "shown_at LIMIT 1");
    s.Bind(1, user).Bind(2, purpose).Bind(3, now).Bind(4, kClaimWindowMs).Bind(5, now);
    if (!s.Step()) return false;
    std::string id = s.Text(0);
    db.Prepare("UPDATE ad_videos SET rewarded = 1 WHERE id = ?").Bind(1, id).Run();
    return true;
}

// Changes live in the zone map alone and are not written back to the settings, so a restart brings
// the configured values back.
std::string AdInventory::Admin(std::string_view rest) {
    std::istringstream in{std::string(rest)};
    std::string zone, what, value;
    in >> zone >> what >> value;
    if (zone.empty()) {
        std::ostringstream out;
        for (const auto& [id, z] : zones_)
            out << id << " " << z.network << " " << z.kind << (z.purpose.empty() ? "" : " ")
                << z.purpose << " fill " << z.fill << (z.fail ? " failing" : "") << "\n";
        out << "ok " << zones_.size() << " zones\n";
        return out.str();
    }
    auto it = zones_.find(zone);
    if (it == zones_.end()) return "error: unknown zone\n";
    if (what == "fill") {
        char* end = nullptr;
        double f = std::strtod(value.c_str(), &end);
        // An empty value needs its own test because strtod would read it as 0. *end catches
        // trailing characters, as in "0.5x", and the negated range test also refuses NaN, for
        // which both comparisons are false.
        if (value.empty() || *end || !(f >= 0 && f <= 1)) return "error: fill is 0 to 1\n";
        it->second.fill = f;
    } else if (what == "fail" && (value == "on" || value == "off")) {
        it->second.fail = value == "on";
    } else {
        return "error: ads ZONE fill 0..1 | ads ZONE fail on|off\n";
    }
    Log("admin: ad zone " + zone + " " + what + " " + value);
    return "ok\n";
}

}  // namespace devserver
