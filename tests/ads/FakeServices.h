/*
 * Plays the two ad networks, the store's billing and the analytics service in memory, so the ad
 * and shop code can run in a test with no network behind it. What the game asks for lands in
 * public vectors, maps and counters; callbacks it hands over are kept and run inside the test's
 * own call. Network A queues its requests, worked off from the front, while network B hands out
 * one ad object per Create call, which the test then drives directly. Initialize, Connect and
 * QueryPurchases call back before they return; other notifications wait for the test.
 */
#pragma once
// Scripted phone services: each records what the game asked and lets the test answer,
// notify and fail exactly when it wants.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace fakes {

class AdNetworkA : public platform::IAdNetworkA {
  public:
    // A request not yet answered. Banner and video requests share one queue, so zone is what tells
    // a test which placement asked.
    struct Pending {
        std::string zone;
        RequestDone done;
    };
    std::vector<Pending> requests;
    std::vector<std::string> shownVideos, shownBanners;
    // The listener of the latest show; a later show replaces it, and the earlier one can no longer
    // be notified from here.
    VideoListener video;
    NativeListener banner;
    bool initialized = false, gdpr = false;
    std::string initKey;

    void Initialize(const std::string& key,
                    std::function<void(bool, const std::string&)> done) override {
        initKey = key;
        initialized = true;
        // Runs inside the call, after initKey and initialized are set, so a callback that looks at
        // them finds them filled. The text turns up in the log line the AdManager test looks for.
        done(true, "Fake A");
    }
    void SetGdprConsent(bool g) override { gdpr = g; }
    void RequestNativeBanner(const std::string& zone, RequestDone done) override {
        requests.push_back({zone, std::move(done)});
    }
    void RequestRewardedVideo(const std::string& zone, RequestDone done) override {
        requests.push_back({zone, std::move(done)});
    }
    void ShowNativeBanner(const std::string& id, engine::Object*, NativeListener l) override {
        shownBanners.push_back(id);
        banner = std::move(l);
    }
    void RegisterViews(const std::string&, std::vector<engine::Object*> v) override {
        registeredViews = v.size();
    }
    void ShowRewardedVideo(const std::string& id, VideoListener l) override {
        shownVideos.push_back(id);
        video = std::move(l);
    }
    // Answers the oldest open request.
    void Answer(const std::string& id) { Take().done(id, ""); }
    // An empty id with an error text marks failure; Answer passes the reverse, an id with an empty
    // error.
    void Fail(const std::string& error = "no fill") { Take().done("", error); }
    size_t registeredViews = 0;

  private:
    // Takes the request out before its callback runs, because a failed request may be asked again
    // from inside that callback, which pushes onto the same vector. So each failure in a row
    // leaves just the new request. One must be open: front() on an empty vector is undefined.
    Pending Take() {
        Pending p = std::move(requests.front());
        requests.erase(requests.begin());
        return p;
    }
};

// Calls counted on one ad object: rewarded and interstitial ads move loads and shows, native ones
// loads and clicks.
struct HandleLog {
    int loads = 0, shows = 0, clicks = 0;
};

class Rewarded : public platform::RewardedAdB {
  public:
    bool loaded = false;
    HandleLog log;
    // Only counts. The ad stays unloaded until the test makes it arrive, so a load can hang as
    // long as a case needs.
    void Load() override { ++log.loads; }
    bool IsLoaded() const override { return loaded; }
    void Show() override {
        ++log.shows;
        // Showing uses the ad up, so a test that wants a second show has to make another ad arrive
        // first.
        loaded = false;
    }
    // loaded is set first, so a listener that asks IsLoaded from inside onLoaded gets true. A test
    // that sets loaded by hand makes an ad arrive without any notice.
    void ArriveLoaded() {
        loaded = true;
        if (onLoaded) onLoaded();
    }
};

class Native : public platform::NativeAdB {
  public:
    bool loaded = false;
    HandleLog log;
    std::string headline = "سرخط", description = "متن", cta = "نصب", image = "icon_star";
    void Load() override { ++log.loads; }
    bool IsLoaded() const override { return loaded; }
    // Blank before the ad has loaded, so views filled too early show up as empty texts in a test.
    std::string Headline() const override { return loaded ? headline : ""; }
    std::string Description() const override { return loaded ? description : ""; }
    std::string CallToAction() const override { return loaded ? cta : ""; }
    std::string Image() const override { return loaded ? image : ""; }
    void RecordClick() override { ++log.clicks; }
    void ArriveLoaded() {
        loaded = true;
        if (onLoaded) onLoaded();
    }
};

class Interstitial : public platform::InterstitialAdB {
  public:
    bool loaded = false;
    HandleLog log;
    void Load() override { ++log.loads; }
    bool IsLoaded() const override { return loaded; }
    void Show() override {
        ++log.shows;
        loaded = false;
    }
};

class AdNetworkB : public platform::IAdNetworkB {
  public:
    std::vector<std::string> configured;
    // The latest object per zone. The map's share keeps a raw pointer from get() valid until the
    // same zone is created again.
    std::map<std::string, std::shared_ptr<Rewarded>> rewarded;
    std::map<std::string, std::shared_ptr<Native>> natives;
    std::map<std::string, std::shared_ptr<Interstitial>> interstitials;
    void Configure(const std::string& key) override { configured.push_back(key); }
    std::shared_ptr<platform::NativeAdB> CreateNative(const std::string& zone) override {
        return natives[zone] = std::make_shared<Native>();
    }
    std::shared_ptr<platform::InterstitialAdB> CreateInterstitial(const std::string& z) override {
        return interstitials[z] = std::make_shared<Interstitial>();
    }
    std::shared_ptr<platform::RewardedAdB> CreateRewarded(const std::string& zone) override {
        return rewarded[zone] = std::make_shared<Rewarded>();
    }
};

class Billing : public platform::IBilling {
  public:
    std::vector<std::string> purchases;
    std::vector<std::string> consumed;
    std::vector<platform::PurchaseRecord> pending;  // what QueryPurchases reports
    int queries = 0;
    std::string key;
    void Connect(const std::string& k, std::function<void(bool, const std::string&)> d) override {
        key = k;
        d(true, "");
    }
    void Purchase(const std::string& id) override { purchases.push_back(id); }
    void Consume(const platform::PurchaseRecord& p) override { consumed.push_back(p.orderId); }
    // Consume does not shorten pending, so a second query reports the same orders again.
    void QueryPurchases(std::function<void(std::vector<platform::PurchaseRecord>)> d) override {
        ++queries;
        d(pending);
    }
    // Called without a check, unlike onLoaded, so the game must have set the handler by now.
    void Succeed(const std::string& order, const std::string& product) {
        onPurchaseSucceeded({order, product, "token"});
    }
};

class Analytics : public platform::IAnalytics {
  public:
    std::vector<platform::BusinessEvent> business;
    std::vector<platform::AdEvent> ads;
    int initialized = 0;
    void Initialize() override { ++initialized; }
    void SendBusinessEvent(const platform::BusinessEvent& e) override { business.push_back(e); }
    void SendAdEvent(const platform::AdEvent& e) override { ads.push_back(e); }
    // Hands back the caller's default, as if nothing had been set remotely.
    std::string RemoteValue(const std::string&, const std::string& def) const override {
        return def;
    }
};

}  // namespace fakes
