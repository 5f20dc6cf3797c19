#pragma once
// Ad network B as the game sees it: configured with its app key, then one handle per
// zone (native ad, interstitial, rewarded video) that loads, is asked whether it is
// loaded, and shows. Notifications are callbacks on the handle, run on the main thread;
// a handle that is dropped gets none.
#include <functional>
#include <memory>
#include <string>

namespace platform {

class NativeAdB {
  public:
    virtual ~NativeAdB() = default;
    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onFailed;
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    // The loaded ad's texts and picture name; empty before one loaded.
    virtual std::string Headline() const = 0;
    virtual std::string Description() const = 0;
    virtual std::string CallToAction() const = 0;
    virtual std::string Image() const = 0;
    virtual void RecordClick() = 0;
};

class InterstitialAdB {
  public:
    virtual ~InterstitialAdB() = default;
    std::function<void()> onLoaded, onClosed;
    std::function<void(const std::string& error)> onFailed;
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
};

class RewardedAdB {
  public:
    virtual ~RewardedAdB() = default;
    std::function<void()> onLoaded, onRewarded, onClosed;
    std::function<void(const std::string& error)> onFailed;
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
};

class IAdNetworkB {
  public:
    virtual ~IAdNetworkB() = default;
    virtual void Configure(const std::string& appKey) = 0;
    virtual std::shared_ptr<NativeAdB> CreateNative(const std::string& zoneId) = 0;
    virtual std::shared_ptr<InterstitialAdB> CreateInterstitial(const std::string& zoneId) = 0;
    virtual std::shared_ptr<RewardedAdB> CreateRewarded(const std::string& zoneId) = 0;
};

}  // namespace platform
