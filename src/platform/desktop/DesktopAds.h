#pragma once
// The two ad networks on the desktop: both ask the reference server's ad inventory for
// ads by zone and show its house-made creatives. A rewarded video is a full-screen card
// that counts its length down and rewards only when it ran to the end; an interstitial
// is a full-screen card with a close button.
#include <map>
#include <memory>
#include <string>

#include "platform/AdNetworkA.h"
#include "platform/AdNetworkB.h"
#include "platform/ServiceLink.h"

namespace platform::desktop {

struct ServedAd {
    std::string id, headline, description, callToAction, icon, landscape;
    int seconds = 0;  // a video's length
};

// The inventory's protocol: "DeskAdRequest", "DeskAdShow", "DeskAdClick". A link keeps one
// handler per message name, so both networks share one client.
class AdInventoryClient {
  public:
    explicit AdInventoryClient(ServiceLink& link);
    ~AdInventoryClient();
    // `done(ad, error)`: ad is null on an error. Unanswered requests fail after kTimeout.
    using RequestDone = std::function<void(const ServedAd* ad, const std::string& error)>;
    void Request(const std::string& zone, const std::string& kind, RequestDone done);
    // Tells the inventory the ad is on screen; `done(seconds, error)`.
    void Show(const std::string& id, std::function<void(int, const std::string&)> done);
    void Click(const std::string& id);
    static constexpr double kTimeout = 10;

  private:
    size_t frameHook_ = 0;
    void Hook();
    void Expire();
    ServiceLink& link_;
    bool hooked_ = false;
    long long next_ = 1;
    struct Pending {
        RequestDone done;
        double at;
    };
    std::map<long long, Pending> requests_;
    std::map<std::string, std::function<void(int, const std::string&)>> shows_;
};

// The full-screen cards. `onEnd(rewarded)` runs once, when the player closes the card;
// a video card rewards only when its countdown reached zero.
void ShowVideoCard(const ServedAd& ad, int seconds, std::function<void()> onRewarded,
                   std::function<void()> onClosed);
void ShowInterstitialCard(const ServedAd& ad, std::function<void()> onClick,
                          std::function<void()> onClosed);

class DesktopAdNetworkA : public IAdNetworkA {
  public:
    explicit DesktopAdNetworkA(std::shared_ptr<AdInventoryClient> inventory)
        : inventory_(std::move(inventory)) {}
    void Initialize(const std::string& appKey,
                    std::function<void(bool, const std::string&)> done) override;
    void SetGdprConsent(bool granted) override { gdpr_ = granted; }
    void RequestNativeBanner(const std::string& zoneId, RequestDone done) override;
    void RequestRewardedVideo(const std::string& zoneId, RequestDone done) override;
    void ShowNativeBanner(const std::string& responseId, engine::Object* container,
                          NativeListener listener) override;
    void RegisterViews(const std::string& responseId, std::vector<engine::Object*> views) override;
    void ShowRewardedVideo(const std::string& responseId, VideoListener listener) override;
    bool GdprConsent() const { return gdpr_; }

  private:
    void Request(const std::string& zone, const std::string& kind, RequestDone done);
    std::shared_ptr<AdInventoryClient> inventory_;
    std::map<std::string, ServedAd> served_;  // by response id, until shown
    bool initialized_ = false, gdpr_ = false;
};

class DesktopAdNetworkB : public IAdNetworkB {
  public:
    explicit DesktopAdNetworkB(std::shared_ptr<AdInventoryClient> inventory)
        : inventory_(std::move(inventory)) {}
    void Configure(const std::string& appKey) override;
    std::shared_ptr<NativeAdB> CreateNative(const std::string& zoneId) override;
    std::shared_ptr<InterstitialAdB> CreateInterstitial(const std::string& zoneId) override;
    std::shared_ptr<RewardedAdB> CreateRewarded(const std::string& zoneId) override;

  private:
    std::shared_ptr<AdInventoryClient> inventory_;
    bool configured_ = false;
};

}  // namespace platform::desktop
