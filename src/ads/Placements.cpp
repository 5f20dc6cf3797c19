/*
 * Runs the game's ad placements on top of two ad networks and a house advert. For network A a
 * request cycle delivers a response id, which is then used to show a banner whose content is
 * copied into the placement's views. For network B an ad handle is created from a zone id, loaded,
 * and read or shown once it reports itself loaded. Views, services and handles may each be null,
 * and a placement without them does nothing. Callbacks given to network A hold a weak reference to
 * the placement's life token, because they can arrive after the component is gone.
 */
#include "ads/Placements.h"

#include "ads/AdSettings.h"
#include "ads/VideoAds.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "net/Client.h"
#include "platform/Browser.h"
#include "platform/Services.h"
#include "ui/Kit.h"

namespace Ads {
using engine::Log;

namespace {
// A name with no sprite file leaves the current texture in place.
void SetPicture(engine::RawImage* img, const std::string& name) {
    if (!img) return;
    std::string file = UI::Sprite(name);
    if (!file.empty()) img->SetTexture(file);
}

void SetText(engine::Text* t, const std::string& s) {
    if (t) t->SetText(s);
}

// Fills the views from an opened banner of ad network A and registers them.
void FillFromA(const NativeViews& v, const platform::NativeBannerContent& c, bool iconImage,
               const std::string& responseId) {
    if (v.AdPanel) v.AdPanel->SetActive(true);
    SetText(v.AdText, c.title);
    SetText(v.AdCall, c.callToAction);
    SetText(v.AdDescription, c.description);
    // With iconImage true AdImage gets the small icon; otherwise it gets the landscape picture, as
    // AdBanner does in both cases.
    SetPicture(v.AdImage, iconImage ? c.iconImage : c.landscapeImage);
    SetPicture(v.AdBanner, c.landscapeImage);
    // Only views that exist are registered, so the network never receives a null object.
    std::vector<engine::Object*> views;
    if (v.AdImage) views.push_back(&v.AdImage->gameObject());
    if (v.AdText) views.push_back(&v.AdText->gameObject());
    if (v.AdCall) views.push_back(&v.AdCall->gameObject());
    if (v.AdDescription) views.push_back(&v.AdDescription->gameObject());
    if (auto* a = platform::Services::AdNetworkA()) a->RegisterViews(responseId, views);
}

void FillFromB(const NativeViews& v, platform::NativeAdB& ad) {
    SetPicture(v.AdImage, ad.Image());
    SetText(v.AdText, ad.Headline());
    SetText(v.AdDescription, ad.Description());
    SetText(v.AdCall, ad.CallToAction());
}

// Returns null unless network B exists and both the zone and the network key are GUIDs; callers
// take null as "no ad here". The key is configured before the ad is created from the zone.
std::shared_ptr<platform::NativeAdB> CreateNativeB(const std::string& zone) {
    auto* b = platform::Services::AdNetworkB();
    const auto& s = AdSettings::Current();
    if (!b || !AdSettings::IsGuid(zone) || !AdSettings::IsGuid(s.networkBKey)) return nullptr;
    b->Configure(s.networkBKey);
    return b->CreateNative(zone);
}

// A native listener whose calls stop when its placement is gone.
platform::IAdNetworkA::NativeListener Listener(
    const std::shared_ptr<bool>& life,
    std::function<void(const platform::NativeBannerContent&)> opened,
    std::function<void(const std::string&)> error) {
    // A weak pointer, since a strong one inside the callbacks would keep the token alive and the
    // expiry test would never stop them.
    std::weak_ptr<bool> w = life;
    platform::IAdNetworkA::NativeListener l;
    l.onOpened = [w, opened](const platform::NativeBannerContent& c) {
        if (!w.expired()) opened(c);
    };
    l.onError = [w, error](const std::string& m) {
        if (!w.expired()) error(m);
    };
    return l;
}

// Network A: each answer of `cycle` shows its banner in `views` on `host` (logging the
// opening when `logOpened`); an error asks again. The calls stop with `life`.
void ShowBannersOfA(RequestCycleA& cycle, engine::Object* host, NativeViews& views,
                    const std::shared_ptr<bool>& life, bool logOpened) {
    // The references stay valid because cycle, views and life are members of the same component,
    // and this handler is stored in cycle itself. The id is copied into the inner callbacks, as
    // the cycle may hold another one by the time the banner opens.
    cycle.onAnswer = [&cycle, host, &views, &life, logOpened](const std::string& id) {
        auto* a = platform::Services::AdNetworkA();
        if (!a) return;
        auto l = Listener(
            life,
            [&views, id, logOpened](const platform::NativeBannerContent& c) {
                if (logOpened) Log::Info("NativeAds: banner " + id + " opened");
                FillFromA(views, c, false, id);
            },
            [&cycle](const std::string& m) {
                Log::Info("onError " + m);
                cycle.Request();
            });
        a->ShowNativeBanner(id, host, l);
    };
    // Requested only after onAnswer is set, so that no answer can arrive without a handler.
    cycle.Request();
}
}  // namespace

// ---- NativeAds ----

NativeAds::NativeAds()
    : cycleA(RequestCycleA::Kind::NativeBanner, AdSettings::Current().zoneAMenuNative,
             "NativeAds") {}

void NativeAds::Awake() {
    RegisterAction("NativeAdClicked", [this] { NativeAdClicked(); });
}

// The panel stays hidden until there is content: network A's opened callback shows it, or Poll
// does for network B.
void NativeAds::Start() {
    if (views.AdPanel) views.AdPanel->SetActive(false);
    if (AdManager::AdProvider == AdService::A) {
        ShowBannersOfA(cycleA, &gameObject(), views, life_, true);
        return;
    }
    nativeB = CreateNativeB(AdSettings::Current().zoneBMenuNative);
    if (!nativeB) return;
    // Captures the raw pointer: a shared one stored in the ad's own callback would make the ad own
    // itself and never be freed.
    nativeB->onLoaded = [ad = nativeB.get()] {
        Log::Info("Native ad headline: " + ad->Headline());
    };
    nativeB->Load();
    StartRoutine(Poll());
}

// Waits before each check, so an ad that finishes loading 4 seconds after the start appears at the
// second check, at about 6 seconds. The routine ends after one fill. It needs nativeB set, which
// Start ensures before starting it.
engine::Routine NativeAds::Poll() {
    for (;;) {
        co_await engine::Seconds{kPollSeconds};
        if (!nativeB->IsLoaded()) continue;
        if (views.AdPanel) views.AdPanel->SetActive(true);
        FillFromB(views, *nativeB);
        // The next ad loads behind the one on screen; its handle keeps the shown texts
        // until it arrives, so they are read before.
        nativeB->Load();
        co_return;
    }
}

// Clicks are recorded by hand for network B only; under network A nativeB is null and this does
// nothing.
void NativeAds::NativeAdClicked() {
    if (nativeB) nativeB->RecordClick();
}

// ---- NativeAdsInGame ----

NativeAdsInGame::NativeAdsInGame()
    : cycleA(RequestCycleA::Kind::NativeBanner, AdSettings::Current().zoneAInGameNative,
             "NativeAdsInGame") {}

void NativeAdsInGame::Awake() {
    RegisterAction("NativeAdClicked", [this] { NativeAdClicked(); });
}

// Unlike the menu placement, this one does not poll: network B's loaded callback fills the views
// directly.
void NativeAdsInGame::Start() {
    if (AdManager::AdProvider == AdService::A) {
        ShowBannersOfA(cycleA, &gameObject(), views, life_, false);
        return;
    }
    nativeB = CreateNativeB(AdSettings::Current().zoneBInGameNative);
    if (!nativeB) return;
    nativeB->onLoaded = [this] {
        Log::Info("Native ad headline: " + nativeB->Headline());
        FillFromB();
    };
    nativeB->Load();
    // Covers an ad that is already loaded when Load returns. If the callback has run as well, the
    // same texts are simply written twice.
    if (nativeB->IsLoaded()) FillFromB();
}

// An exception thrown while reading the ad is logged and goes no further, so it cannot travel into
// the network's callback or out of Start.
void NativeAdsInGame::FillFromB() {
    try {
        // The Ads:: qualifier is required: inside the class the plain name finds this member,
        // which takes no arguments, and hides the free function.
        Ads::FillFromB(views, *nativeB);
    } catch (const std::exception& e) {
        Log::Info(std::string("NativeAdsInGame: filling failed: ") + e.what());
    }
}

void NativeAdsInGame::NativeAdClicked() {
    if (nativeB) nativeB->RecordClick();
}

// ---- InterstitialBanner ----

InterstitialBanner::InterstitialBanner()
    : cycleA(RequestCycleA::Kind::NativeBanner, AdSettings::Current().zoneAInterstitialBanner,
             "InterstitialBanner") {
    // An answer only marks a banner as available; nothing is shown until ShowInterstitialBanner is
    // called.
    cycleA.onAnswer = [this](const std::string&) { ready = true; };
}

void InterstitialBanner::Awake() {
    RegisterAction("CloseInterstitialBanner", [this] { CloseInterstitialBanner(); });
    RegisterAction("ShowInterstitialBanner", [this] { ShowInterstitialBanner(); });
}

// Shows can be asked for by the server's message as well as by the UI action; both end in the same
// method. The first request goes out a second later, so that a banner is normally at hand before
// it is called for.
void InterstitialBanner::Start() {
    StartRoutine(FirstRequest());
    TcpClientKit::Client::On(
        "ShowInterstitialBanner", [this](const std::string&) { ShowInterstitialBanner(); }, true);
}

engine::Routine InterstitialBanner::FirstRequest() {
    co_await engine::Seconds{1};
    cycleA.Request();
}

// May be called repeatedly. waiting_ admits one waiting routine at a time, so three calls made
// before an answer arrives lead to one banner, not three.
void InterstitialBanner::ShowInterstitialBanner() {
    if (!ready) cycleA.Request();
    if (!waiting_) StartRoutine(WaitAndShow());
}

// Checks once a second, without a limit, until an answer sets ready. If ready is already true the
// loop is skipped and the banner is requested for display at once.
engine::Routine InterstitialBanner::WaitAndShow() {
    waiting_ = true;
    while (!ready) co_await engine::Seconds{1};
    // Cleared before the show, so a later call can start a new wait.
    waiting_ = false;
    auto* a = platform::Services::AdNetworkA();
    if (!a) co_return;
    // Copied because the Request calls in the callbacks below may replace cycleA.responseId.
    std::string id = cycleA.responseId;
    auto l = Listener(
        life_,
        [this, id](const platform::NativeBannerContent& c) {
            Log::Info("InterstitialBanner: banner " + id + " opened");
            // Opening uses up the answer: ready drops and the next banner is requested at once for
            // a later show.
            ready = false;
            FillFromA(views, c, true, id);
            cycleA.Request();
        },
        [this](const std::string& m) {
            Log::Info("InterstitialBanner: show error " + m);
            cycleA.Request();
        });
    a->ShowNativeBanner(id, &gameObject(), l);
}

void InterstitialBanner::CloseInterstitialBanner() {
    if (views.AdPanel) views.AdPanel->SetActive(false);
}

// ---- InterstitialAds ----

InterstitialAds::InterstitialAds() {
    // interstitial stays null if network B is missing or either id is not a GUID; Start and
    // OnApplicationFocus test for that.
    auto* b = platform::Services::AdNetworkB();
    const auto& s = AdSettings::Current();
    if (!b || !AdSettings::IsGuid(s.zoneBInterstitial) || !AdSettings::IsGuid(s.networkBKey))
        return;
    b->Configure(s.networkBKey);
    interstitial = b->CreateInterstitial(s.zoneBInterstitial);
}

void InterstitialAds::Start() {
    if (interstitial) interstitial->Load();
}

// The argument is ignored, so both pausing and resuming set mark, provided the active scene is the
// menu. In a match mark is left as it was.
void InterstitialAds::OnApplicationPause(bool) {
    auto* e = engine::Engine::Current();
    if (e && e->ActiveSceneName() == "Menu") mark = true;
}

// An ad that has not finished loading is skipped, not waited for.
void InterstitialAds::OnApplicationFocus(bool) {
    if (mark && interstitial && interstitial->IsLoaded()) interstitial->Show();
}

// ---- KeltoAds ----

void KeltoAds::Awake() {
    RegisterAction("AdClicked", [this] { AdClicked(); });
    // A link already set on the component takes precedence over the one from the settings.
    if (adLink.empty()) adLink = AdSettings::Current().houseAdLink;
    AdsDataRouter::Listen(this, [this](const std::string& p) { AdsData(p); });
}

// The listener registered in Awake captures this, so it has to be removed before the component
// goes away.
void KeltoAds::OnDestroy() {
    AdsDataRouter::Forget(this);
}

// The two adverts exclude each other: the payload "empty" turns the native ad on and the house
// advert off, and any other payload does the reverse.
void KeltoAds::AdsData(const std::string& payload) {
    const bool native = payload == "empty";
    if (nativeAd) nativeAd->SetActive(native);
    if (customAd) customAd->SetActive(!native);
}

// The click is reported before the link is opened, so it counts even when the browser refuses the
// link.
void KeltoAds::AdClicked() {
    if (auto* analytics = platform::Services::Analytics())
        analytics->SendAdEvent({"clicked", "banner", "custom", "adPlacement"});
    if (!platform::Browser::OpenUrl(adLink))
        Log::Warning("KeltoAds: the advert's link was not opened");
}

}  // namespace Ads
