// The ad placements: the menu's native ad shows only once an ad loaded, the banner the
// server calls up shows as soon as one is answered, the house advert takes the native
// ad's place unless the server says "empty", the interstitial follows a pause in the
// menu only, and a malformed zone leaves its placement empty.
#include "AdsFixture.h"
#include "ads/Placements.h"
#include "engine/Graphic.h"

using namespace Ads;
using namespace engine;

namespace {

struct Placements : AdsFixture {
    // Builds the objects a native placement fills, as children of parent. With panel false AdPanel
    // is left as NativeViews made it, for a placement that has no panel to switch.
    NativeViews Views(Object* parent, bool panel = true) {
        NativeViews v;
        if (panel) v.AdPanel = parent->AddChild("Ad Panel");
        v.AdImage = parent->AddChild("Image")->AddComponent<RawImage>();
        v.AdText = parent->AddChild("Text")->AddComponent<Text>();
        v.AdDescription = parent->AddChild("Description")->AddComponent<Text>();
        v.AdCall = parent->AddChild("Call")->AddComponent<Text>();
        v.AdBanner = parent->AddChild("Banner")->AddComponent<RawImage>();
        return v;
    }
};

TEST_F(Placements, TheMenuNativeAdOfNetworkBShowsOnlyOnceLoadedCheckingEveryThreeSeconds) {
    auto* o = engine.CreateObject("Native");
    auto* native = o->AddComponent<NativeAds>();
    native->views = Views(o);
    // Gives the component time to start and ask for its ad; at() below throws when the zone has no
    // ad object yet.
    Frames(2);
    auto* ad = b->natives.at(settings.zoneBMenuNative).get();
    EXPECT_EQ(ad->log.loads, 1);
    EXPECT_FALSE(native->views.AdPanel->ActiveSelf());
    // Just past the first check at three seconds, which finds nothing loaded and leaves the panel
    // hidden.
    RunFor(3.1);
    EXPECT_FALSE(native->views.AdPanel->ActiveSelf());
    ad->ArriveLoaded();
    EXPECT_TRUE(Logged("Native ad headline: سرخط"));
    // The ad arrived at 3.1 s, after the first check. 3.1 + 1.5 = 4.6 s is still before the second
    // one at about 6 s; the 1.6 s added below make 6.2 s, and the panel is on.
    RunFor(1.5);
    EXPECT_FALSE(native->views.AdPanel->ActiveSelf()) << "seen at the next check only";
    RunFor(1.6);
    EXPECT_TRUE(native->views.AdPanel->ActiveSelf());
    EXPECT_EQ(native->views.AdText->GetText(), "سرخط");
    EXPECT_EQ(native->views.AdDescription->GetText(), "متن");
    EXPECT_EQ(native->views.AdCall->GetText(), "نصب");
    EXPECT_EQ(ad->log.loads, 2) << "the next ad is asked for";
    // The click is counted on the same ad object, since the next ad was asked for with a second
    // Load and not with a new object.
    native->NativeAdClicked();
    EXPECT_EQ(ad->log.clicks, 1);
}

TEST_F(Placements, NetworkANativeBannersRetryTenTimesAndFillTheViewsWhenOpened) {
    // Set before the component is created, so that its first request already goes to network A.
    AdManager::AdProvider = AdService::A;
    auto* o = engine.CreateObject("Native");
    auto* native = o->AddComponent<NativeAdsInGame>();
    native->views = Views(o, false);
    Frames(2);
    // Each Fail makes the cycle ask again from within the callback, so exactly one request is open
    // at every turn. The tenth failure in a row asks for nothing more and the queue stays empty.
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(a->requests.size(), 1u);
        EXPECT_EQ(a->requests[0].zone, settings.zoneAInGameNative);
        a->Fail("network error");
    }
    EXPECT_TRUE(a->requests.empty());
    // A direct request gets a cycle going again that had given up. The answer below is shown
    // within the same call, with no frame run in between.
    native->cycleA.Request();
    a->Answer("r1");
    ASSERT_EQ(a->shownBanners, std::vector<std::string>{"r1"});
    a->banner.onOpened({"عنوان", "شرح", "بزن", "icon_star", "background_menu"});
    EXPECT_EQ(native->views.AdText->GetText(), "عنوان");
    EXPECT_EQ(native->views.AdCall->GetText(), "بزن");
    EXPECT_EQ(a->registeredViews, 4u);
    a->banner.onError("gone");
    EXPECT_EQ(a->requests.size(), 1u) << "a show error requests again";
}

TEST_F(Placements, ShowInterstitialBannerBeforeAnyIsReadyShowsItAsSoonAsOneIsAnswered) {
    auto* o = engine.CreateObject("Banner");
    auto* banner = o->AddComponent<InterstitialBanner>();
    banner->views = Views(o);
    // Hidden by hand, so that finding it active later can only be the work of the opened banner.
    banner->views.AdPanel->SetActive(false);
    Frames(2);
    EXPECT_TRUE(a->requests.empty());
    RunFor(1.1);
    ASSERT_EQ(a->requests.size(), 1u) << "the first request, a second after start";
    // The first request is still open when the server calls, so there are now two. Answer takes
    // the oldest, which gives "b1" to the request made a second after start.
    Deliver("ShowInterstitialBanner:<eof>");
    EXPECT_EQ(a->requests.size(), 2u) << "not ready: asks again";
    RunFor(2);
    EXPECT_TRUE(a->shownBanners.empty());
    a->Answer("b1");
    // Leaves the waiting show a second to notice the answer.
    RunFor(1.1);
    ASSERT_EQ(a->shownBanners, std::vector<std::string>{"b1"});
    a->banner.onOpened({"عنوان", "شرح", "بزن", "icon_star", "background_menu"});
    EXPECT_TRUE(banner->views.AdPanel->ActiveSelf());
    // Opening uses the banner up; another call from the server would have to ask and wait again.
    EXPECT_FALSE(banner->ready);
    banner->CloseInterstitialBanner();
    EXPECT_FALSE(banner->views.AdPanel->ActiveSelf());
}

TEST_F(Placements, EmptyShowsTheNetworksNativeAdAndAnyOtherWordTheHouseAdvert) {
    auto* o = engine.CreateObject("Kelto");
    auto* kelto = o->AddComponent<KeltoAds>();
    kelto->nativeAd = o->AddChild("Native");
    kelto->customAd = o->AddChild("Custom");
    Frames(1);
    // The match is exact, so "EMPTY" brings the house advert. The order of the words makes the
    // placement switch in both directions, and shows that it can come back to the native ad after
    // an advert.
    for (const char* word : {"adnetb", "empty", "", "EMPTY", "empty"}) {
        Deliver(std::string("AdsData:") + word + "<eof>");
        const bool native = std::string(word) == "empty";
        EXPECT_EQ(kelto->nativeAd->ActiveSelf(), native) << word;
        EXPECT_EQ(kelto->customAd->ActiveSelf(), !native) << word;
    }
    // The click is reported once under the network "custom" even with a link of this kind; what
    // becomes of the link itself is not checked here.
    kelto->adLink = "ftp://not-allowed";
    kelto->AdClicked();
    ASSERT_EQ(analytics->ads.size(), 1u);
    EXPECT_EQ(analytics->ads[0].network, "custom");
    EXPECT_EQ(analytics->ads[0].placement, "adPlacement");
}

TEST_F(Placements, TheInterstitialFollowsAPauseInTheMenuOnly) {
    struct Case {
        const char* scene;
        int shows;
    } cases[] = {{"Menu", 1}, {"EsmFamilMode", 0}};
    for (const auto& c : cases) {
        // Gives each scene a fresh engine and fresh fakes within one test. The framework's own
        // SetUp came before the loop and its TearDown comes after it, so the calls stay paired.
        TearDown();
        SetUp();
        // An empty builder is enough, because only the scene's name decides whether the
        // interstitial may show.
        engine.RegisterScene(c.scene, 50, [](Scene&) {});
        engine.LoadScene(c.scene);
        Frames(1);
        auto* inter = engine.CreateObject("Interstitial")->AddComponent<InterstitialAds>();
        Frames(2);
        auto* ad = b->interstitials.at(settings.zoneBInterstitial).get();
        EXPECT_EQ(ad->log.loads, 1);
        inter->OnApplicationFocus(true);
        EXPECT_EQ(ad->log.shows, 0) << "no pause yet";
        ad->loaded = true;
        // Plays leaving the app and coming back. The count is read after all three calls, so the
        // test does not fix which of them shows the ad.
        inter->OnApplicationPause(true);
        inter->OnApplicationPause(false);
        inter->OnApplicationFocus(true);
        EXPECT_EQ(ad->log.shows, c.shows) << c.scene;
    }
}

TEST_F(Placements, AMalformedZoneOrKeyIsLoggedAndItsPlacementStaysEmpty) {
    // Changed before any component exists, since a placement asks for its zone's ad soon after it
    // starts.
    Ads::AdSettings::Current().zoneBMenuNative = "not-a-guid";
    Ads::AdSettings::Current().zoneAMenuNative = "12345";
    auto problems = Ads::AdSettings::Current().Problems();
    ASSERT_EQ(problems.size(), 2u);
    // Network A's zone comes first in the list although B's was set first, so the order of the
    // problems does not follow the order of the changes.
    EXPECT_NE(problems[0].find("zoneAMenuNative"), std::string::npos);
    EXPECT_EQ(problems[0].find("12345"), std::string::npos) << "values are not logged";
    auto* o = engine.CreateObject("Native");
    auto* native = o->AddComponent<NativeAds>();
    native->views = Views(o);
    Frames(2);
    EXPECT_TRUE(b->natives.empty());
    // The same check for network A on a second object. The first one is still in the scene, so the
    // empty queue below speaks for both.
    AdManager::AdProvider = AdService::A;
    auto* o2 = engine.CreateObject("Native A");
    o2->AddComponent<NativeAds>()->views = Views(o2);
    Frames(2);
    EXPECT_TRUE(a->requests.empty());
}

TEST_F(Placements, SettingsFilesSetKeysAndReportWhatTheyCannotUse) {
    // A local object, so what is applied here does not reach the settings other tests use.
    Ads::AdSettings s;
    std::vector<std::string> problems;
    // Two entries are usable and two are not: a number where the key is text, and an unknown name.
    // The JSON object is walked in key order, which puts zoneBWheel last, so its value also shows
    // that a bad entry does not stop those after it.
    s.Apply(nlohmann::json{{"zoneBWheel", "0b1e0000-0000-4000-8000-00000000000f"},
                           {"initialProvider", 1},
                           {"networkAKey", 5},
                           {"nonsense", "x"}},
            problems);
    EXPECT_EQ(s.zoneBWheel, "0b1e0000-0000-4000-8000-00000000000f");
    EXPECT_EQ(s.initialProvider, 1);
    EXPECT_EQ(problems.size(), 2u);
    EXPECT_TRUE(Ads::AdSettings{}.Problems().empty()) << "the shipped values are well formed";
}

TEST_F(Placements, AdManagerStartsNetworkAWithItsKeyAndConsentAndSetsTheLayoutsProvider) {
    auto* o = engine.CreateObject("Ads");
    o->SetActive(false);  // laid out first, then woken, as a scene does
    auto* m = o->AddComponent<AdManager>();
    // The field on the object is what a layout sets; waking carries it over to the static
    // AdProvider. Set after SetActive(true), it could come too late to count.
    m->adProvider = AdService::A;
    o->SetActive(true);
    Frames(2);
    EXPECT_EQ(AdManager::AdProvider, AdService::A);
    EXPECT_EQ(a->initKey, settings.networkAKey);
    EXPECT_TRUE(a->gdpr);
    EXPECT_TRUE(Logged("Fake A Initialized Successfully."));
}

}  // namespace
