#pragma once
// One rewarded video as the free-coin, extra-coin and wheel videos all use it: through the
// current provider, shown if loaded, else loaded and retried twice at 2-second intervals;
// the reward notification runs the owner's reward step once per video shown, and the
// close notification checks 2 seconds later whether the reward came.
#include <functional>
#include <memory>
#include <string>

#include "ads/AdManager.h"
#include "engine/Component.h"
#include "platform/AdNetworkB.h"

namespace Ads {

// A message box or popup (Normal, button visible), whichever the screen has.
void Notify(const std::string& text, bool popup);

class RewardedSlot {
  public:
    struct Messages {
        std::string noVideo, notWatched;
        bool popup = false;
    };
    // `handleB` is the owner's (static) handle of ad network B; `allowA` false keeps the
    // slot on ad network B whatever the provider (the wheel's video).
    RewardedSlot(engine::Component& owner, std::string name, std::string zoneA, std::string zoneB,
                 std::shared_ptr<platform::RewardedAdB>& handleB, Messages messages,
                 bool allowA = true);
    ~RewardedSlot();

    std::function<void()> onReward;  // the owner's reward step
    std::function<void()> onLoadedB;

    void Prepare();  // ad network B: create, subscribe, load; ad network A: request
    void Show();
    bool Loaded() const;

    bool receiveReward = false;
    RequestCycleA cycleA;

  private:
    bool UseA() const;
    void ShowNow();
    void Bind();
    void Rewarded();
    void Closed();
    engine::Routine Retry();
    engine::Routine CloseCheck();

    engine::Component& owner_;
    std::string name_, zoneB_;
    std::shared_ptr<platform::RewardedAdB>& handleB_;
    Messages messages_;
    bool allowA_;
    bool showing_ = false, rewardedThisShow_ = false, retrying_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Ads
