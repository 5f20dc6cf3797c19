// The desktop ad networks' inventory: house-made creatives served by zone, with a fill
// rate and a failure switch per zone, and the record of every rewarded video served, so
// that a reward is paid only for a video this account was served and watched to its end.
// The desktop analytics service's events and remote values come here too.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Game.h"

namespace devserver {

struct AdZone {
    std::string id;
    std::string network;  // "A" or "B"
    std::string kind;     // "native", "banner", "interstitial" or "rewarded"
    std::string purpose;  // rewarded zones: "coin", "extra" or "wheel"
    double fill = 1.0;
    bool fail = false;
};

struct AdCreative {
    std::string headline, description, cta, icon, landscape;
};

class AdInventory {
  public:
    // Reads the "adInventory" section of the settings; throws naming what is wrong.
    explicit AdInventory(Context& ctx);
    void Register(Hub& hub);

    // Inside the caller's transaction: marks as rewarded the oldest video of `purpose`
    // this account was served, started and watched to its end. False when there is none.
    static bool ClaimWatchedVideo(Db& db, int64_t user, std::string_view purpose, int64_t now);

    // The console's "ads" command: "ads" lists the zones, "ads ZONE fill 0.5",
    // "ads ZONE fail on|off" change one.
    std::string Admin(std::string_view rest);
    int64_t VideoMs() const;

    // How long after its end a watched video may still be rewarded.
    static constexpr int64_t kClaimWindowMs = 10 * 60 * 1000;
    // Videos served but not started that an account holds at once; a new one replaces
    // the oldest.
    static constexpr int kMaxOpenVideos = 8;
    static constexpr size_t kMaxEventBytes = 2048;

  private:
    void Request(Peer& p, std::string_view payload);
    void Show(Peer& p, std::string_view payload);
    void Click(Peer& p, std::string_view payload);
    // Analytics events from the desktop analytics service, counted in analytics_daily.
    void Analytics(Peer& p, std::string_view payload);
    static constexpr size_t kMaxEventName = 40;
    static constexpr const char* kOtherEvent = "other";
    int64_t prunedDay_ = INT64_MIN;
    Context& ctx_;
    std::map<std::string, AdZone, std::less<>> zones_;
    std::vector<AdCreative> creatives_;
    int videoSeconds_ = 15, fastVideoSeconds_ = 2;
    size_t next_ = 0;
};

}  // namespace devserver
