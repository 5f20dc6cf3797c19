#pragma once
// The ad placements: the menu's native ad, the native ad in a match, the banner the
// server can call up, the interstitial on return to the app from the menu, and the house
// advert shown in place of the native ad. Ad failures are never shown to the player.
#include <memory>
#include <string>

#include "ads/AdManager.h"
#include "engine/Component.h"
#include "engine/Graphic.h"
#include "platform/AdNetworkB.h"

namespace Ads {

// The views a native placement fills.
struct NativeViews {
    engine::Object* AdPanel = nullptr;  // shown once an ad is there (not in a match)
    engine::RawImage* AdImage = nullptr;
    engine::Text* AdText = nullptr;
    engine::Text* AdDescription = nullptr;
    engine::Text* AdCall = nullptr;
    engine::RawImage* AdBanner = nullptr;  // the interstitial banner's landscape picture
};

class NativeAds : public engine::Component {
  public:
    NativeViews views;
    static constexpr double kPollSeconds = 3;
    std::string TypeName() const override { return "NativeAds"; }
    void NativeAdClicked();
    NativeAds();
    std::shared_ptr<platform::NativeAdB> nativeB;  // ad network B's ad for the menu zone
    RequestCycleA cycleA;

  protected:
    void Awake() override;
    void Start() override;
    bool WantsUpdate() const override { return false; }

  private:
    engine::Routine Poll();
    std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

class NativeAdsInGame : public engine::Component {
  public:
    NativeViews views;
    std::string TypeName() const override { return "NativeAdsInGame"; }
    void NativeAdClicked();
    NativeAdsInGame();
    std::shared_ptr<platform::NativeAdB> nativeB;
    RequestCycleA cycleA;

  protected:
    void Awake() override;
    void Start() override;
    bool WantsUpdate() const override { return false; }

  private:
    void FillFromB();
    std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

class InterstitialBanner : public engine::Component {
  public:
    NativeViews views;
    bool ready = false;
    std::string TypeName() const override { return "InterstitialBanner"; }
    InterstitialBanner();
    void CloseInterstitialBanner();
    void ShowInterstitialBanner();
    RequestCycleA cycleA;

  protected:
    void Awake() override;
    void Start() override;
    bool WantsUpdate() const override { return false; }

  private:
    engine::Routine FirstRequest();
    engine::Routine WaitAndShow();
    bool waiting_ = false;
    std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

class InterstitialAds : public engine::Component {
  public:
    std::string TypeName() const override { return "InterstitialAds"; }
    InterstitialAds();
    bool mark = false;  // the app was paused or resumed while the menu was on
    std::shared_ptr<platform::InterstitialAdB> interstitial;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

  protected:
    void Start() override;
    bool WantsUpdate() const override { return false; }
};

class KeltoAds : public engine::Component {
  public:
    engine::Object* nativeAd = nullptr;
    engine::Object* customAd = nullptr;
    std::string adLink;  // the house advert's link (a setting)
    std::string TypeName() const override { return "KeltoAds"; }
    void AdClicked();
    void AdsData(const std::string& payload);

  protected:
    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
};

}  // namespace Ads
