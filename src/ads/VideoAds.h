#pragma once
// Rewarded videos for coins: the shop's free-coin video (VideoAds), the once-per-run
// extra-coin video (ExtraCoin, CallVideo) and the wheel's video spin (WheelVideo). Each
// reports only that a video ran to its end; the server decides and credits.
// VideoAds also hosts the store-purchase coordinator.
#include <functional>
#include <memory>
#include <string>

#include "ads/RewardedSlot.h"
#include "ads/StorePurchases.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Graphic.h"

namespace engine {
class Button;
}

namespace Ads {

// "AdsData" replies reach every screen part that listens (the free-coin videos and the
// house advert), each applying its own rule to the word.
class AdsDataRouter {
  public:
    static void Listen(const void* owner, std::function<void(const std::string&)> f);
    static void Forget(const void* owner);
};

class VideoAds : public engine::Component {
  public:
    static inline VideoAds* instance = nullptr;
    static inline std::shared_ptr<platform::RewardedAdB> rewarded;
    // Amount reported to analytics for the store purchase in progress; the shop sets it.
    int CoinPriceTemp = 10;
    std::string TypeName() const override { return "VideoAds"; }

    // The coin-pack slot's video button.
    void ShowVideo();
    // A store purchase of `productId` (the shop sets CoinPriceTemp first).
    void Purchase(const std::string& productId);
    bool ReceiveReward() const { return slot_.receiveReward; }
    RewardedSlot& Slot() { return slot_; }
    StorePurchases& Purchases() { return purchases_; }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

  private:
    RewardedSlot slot_;
    StorePurchases purchases_{*this};

  public:
    VideoAds();
};

class ExtraCoin : public engine::Component {
  public:
    static inline ExtraCoin* instance = nullptr;
    static inline std::shared_ptr<platform::RewardedAdB> rewardedExtra;
    static inline bool CanWatchVideo = true;  // one extra-coin reward per run
    engine::Button* VideoBtn = nullptr;
    std::string TypeName() const override { return "ExtraCoin"; }

    ExtraCoin();
    void ShowExtraCoinVideo();
    RewardedSlot& Slot() { return slot_; }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

  private:
    void DrawButton(float alpha, bool interactable);
    RewardedSlot slot_;
};

// Bound to extra-coin buttons.
class CallVideo : public engine::Component {
  public:
    std::string TypeName() const override { return "CallVideo"; }
    void ShowVideo();

  protected:
    void Awake() override;
    bool WantsUpdate() const override { return false; }
};

// The wheel's own video of ad network B. The wheel calls ShowWheelVideo from its turn
// button; `onRewarded` runs once when the video reported its reward (the wheel then
// spins and reports the sector; the server grants the video spin only after it).
class WheelVideo : public engine::Component {
  public:
    static inline WheelVideo* Instance = nullptr;
    static inline std::shared_ptr<platform::RewardedAdB> rewardedWheel;
    std::string TypeName() const override { return "WheelVideo"; }

    WheelVideo();
    void ShowWheelVideo(std::function<void()> onRewarded);
    bool Loaded() const { return slot_.Loaded(); }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

  private:
    RewardedSlot slot_;
    std::function<void()> onRewarded_;
};

}  // namespace Ads
