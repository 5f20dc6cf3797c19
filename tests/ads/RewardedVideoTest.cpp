// The rewarded videos: the free-coin video, the once-per-run extra-coin video and the
// wheel's video send their server event only after the reward notification, retry a
// missing video twice, and tell the player when a video was closed early.
#include "AdsFixture.h"

using namespace Ads;

namespace {

// Starts a VideoAds and finds its free-coin ad. The fixture shares its name with the fake ad
// class, which is why handle needs the fakes:: prefix.
struct Rewarded : AdsFixture {
    VideoAds* video = nullptr;
    fakes::Rewarded* handle = nullptr;
    void StartVideoAds() {
        video = engine.CreateObject("Videos")->AddComponent<VideoAds>();
        Frames(2);
        // With network A as provider there may be no such ad on network B, so a missing entry
        // leaves handle null where at() would throw.
        auto it = b->rewarded.find(settings.zoneBFreeCoin);
        handle = it == b->rewarded.end() ? nullptr : it->second.get();
    }
};

TEST_F(Rewarded, AWakingVideoAdsAnnouncesItsProviderAndLoadsTheFreeCoinVideo) {
    StartVideoAds();
    EXPECT_EQ(Sent(), "AdsData:adnetb<eof>");
    EXPECT_EQ(handle->log.loads, 1);
    EXPECT_EQ(b->configured.back(), settings.networkBKey);
}

TEST_F(Rewarded, TheFreeCoinVideoSendsVideoCoinOnlyAfterItsRewardAndOnceAVideo) {
    StartVideoAds();
    // Sent returns what went out since its last call. This one drops the AdsData line of waking,
    // so the checks below see the video's messages alone.
    Sent();
    handle->ArriveLoaded();
    video->ShowVideo();
    EXPECT_EQ(handle->log.shows, 1);
    EXPECT_EQ(Sent(), "") << "showing is not watching";
    handle->onRewarded();
    handle->onRewarded();  // a second reward for the same video
    EXPECT_EQ(Sent(), "VideoCoin:<eof>");
    EXPECT_TRUE(Told("سکه رایگانتو گرفتی"));
    handle->onClosed();
    // Goes past the two seconds after which a video closed early is reported, so the missing
    // message shows that the reward had settled the matter.
    RunFor(2.5);
    EXPECT_FALSE(Told("متاسفانه ویدیو رو کامل ندیدی"));
    EXPECT_TRUE(Logged("a second one, ignored"));
}

TEST_F(Rewarded, AVideoClosedBeforeItsEndSendsNothingAndSaysSoTwoSecondsLater) {
    StartVideoAds();
    Sent();
    handle->ArriveLoaded();
    video->ShowVideo();
    handle->onClosed();
    // 1.9 s and then 2.1 s close in on the two-second delay from both sides.
    RunFor(1.9);
    EXPECT_FALSE(Told("متاسفانه ویدیو رو کامل ندیدی"));
    RunFor(0.2);
    EXPECT_TRUE(Told("متاسفانه ویدیو رو کامل ندیدی"));
    EXPECT_EQ(Sent(), "");
}

TEST_F(Rewarded, AVideoThatFailsToShowTellsThePlayerAndTheNextTapShowsAgain) {
    StartVideoAds();
    Sent();
    handle->ArriveLoaded();
    video->ShowVideo();
    handle->onFailed("another video is playing");
    EXPECT_TRUE(Told("ترافیک شده، ویدیوها نرسیده، چند دقیقه دیگه تلاش کن"));
    // The failed show used up the fake's ad, so another must arrive before the next tap can show
    // one at once.
    handle->ArriveLoaded();
    video->ShowVideo();
    EXPECT_EQ(handle->log.shows, 2) << "a show that never started must not hold the slot";
    handle->onRewarded();
    EXPECT_EQ(Sent(), "VideoCoin:<eof>");
}

TEST_F(Rewarded, ARewardWithoutAVideoOnScreenGrantsNothing) {
    StartVideoAds();
    Sent();
    // No show came before it, so there is no tap this reward could belong to.
    handle->onRewarded();
    EXPECT_EQ(Sent(), "");
    EXPECT_TRUE(Logged("without a video on screen"));
}

TEST_F(Rewarded, AMissingVideoIsLoadedAndRetriedAtTwoAndFourSeconds) {
    struct Case {
        double arrivesAfter;  // seconds after the tap; < 0: never
        int shows;
        // Whether the player is told that no video came.
        bool traffic;
    } cases[] = {{1, 1, false}, {3, 1, false}, {-1, 0, true}};
    // The retries look about 2 s and 4 s after the tap. A video that arrives after 1 s is found by
    // the first, one that arrives after 3 s by the second, and with none at all the message
    // follows the second.
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        StartVideoAds();
        video->ShowVideo();
        // One load from waking and one from the tap.
        EXPECT_EQ(handle->log.loads, 2) << "the tap loads again";
        if (c.arrivesAfter >= 0) {
            RunFor(c.arrivesAfter);
            // Set directly, without the onLoaded notice, so only a retry can find the video.
            handle->loaded = true;
        }
        // Brings every case to 4.2 s after the tap: 1 + 3.2, 3 + 1.2, and 0 + 4.2 for the video
        // that never comes.
        RunFor(4.2 - std::max(0.0, c.arrivesAfter));
        EXPECT_EQ(handle->log.shows, c.shows) << c.arrivesAfter;
        EXPECT_EQ(Told("ترافیک شده، ویدیوها نرسیده، چند دقیقه دیگه تلاش کن"), c.traffic);
    }
}

TEST_F(Rewarded, AdsDataSelectsNetworkBOnlyForItsOwnWord) {
    StartVideoAds();
    // Any word but "adnetb" selects network A. That includes "empty", which KeltoAds reads as the
    // word for its native ad.
    for (const char* word : {"adnetb", "tapper", "", "empty"}) {
        Deliver(std::string("AdsData:") + word + "<eof>");
        EXPECT_EQ(AdManager::AdProvider,
                  std::string(word) == "adnetb" ? AdService::B : AdService::A)
            << word;
    }
    EXPECT_FALSE(a->requests.empty()) << "switching to A requests its video";
    EXPECT_EQ(a->requests.back().zone, settings.zoneAFreeCoin);
}

TEST_F(Rewarded, NetworkARequestsStopAfterTenFailuresInARowAndShowRequestsAgain) {
    // Comes before StartVideoAds so that the first request is made to network A; handle is not
    // used in this test.
    AdManager::AdProvider = AdService::A;
    StartVideoAds();
    // Every failure asks again from inside its callback, until the counter stands at 10 and the
    // cycle rests. The tap below makes a new request all the same, and its answer leaves the
    // counter at 0.
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(a->requests.size(), 1u) << "failure " << i;
        a->Fail();
    }
    EXPECT_TRUE(a->requests.empty());
    EXPECT_EQ(video->Slot().cycleA.requestCounter, 10);
    video->ShowVideo();
    ASSERT_EQ(a->requests.size(), 1u);
    a->Answer("resp-1");
    EXPECT_EQ(video->Slot().cycleA.requestCounter, 0);
    // The tap found no video ready; the look two seconds after it finds the answered one and shows
    // it.
    RunFor(2.1);
    ASSERT_EQ(a->shownVideos, std::vector<std::string>{"resp-1"});
    a->video.onOpened();
    EXPECT_EQ(a->requests.size(), 1u) << "an opened video asks for the next at once";
    a->video.onRewarded();
    // Searched for and not compared whole, because the AdsData line of waking was never taken out
    // of Sent here.
    EXPECT_NE(Sent().find("VideoCoin:<eof>"), std::string::npos);
}

TEST_F(Rewarded, TheExtraCoinVideoPaysOncePerRunAndThenRefusesWithoutAnyNetwork) {
    // Clears whatever was sent before the component exists, so the reward message below can be
    // compared whole.
    Sent();
    auto* extra = engine.CreateObject("Extra")->AddComponent<ExtraCoin>();
    Frames(2);
    auto* h = b->rewarded.at(settings.zoneBExtraCoin).get();
    h->ArriveLoaded();
    extra->ShowExtraCoinVideo();
    h->onRewarded();
    h->onClosed();
    RunFor(2.5);
    EXPECT_EQ(Sent(), "VideoExtraCoin:<eof>");
    // Static, so the refusal belongs to the run and not to this one component.
    EXPECT_FALSE(ExtraCoin::CanWatchVideo);
    // With a video ready, the refusal cannot come from a missing one. Shows and loads staying
    // where they were prove that the ad was not touched.
    h->ArriveLoaded();
    int loads = h->log.loads;
    extra->ShowExtraCoinVideo();
    EXPECT_EQ(h->log.shows, 1);
    EXPECT_EQ(h->log.loads, loads);
    EXPECT_TRUE(Told("فقط یک بار میتونی با ویدیو بیشتر سکه بگیری "));
    EXPECT_EQ(Sent(), "");
}

TEST_F(Rewarded, CallVideoWithoutAnExtraCoinScreenSaysThereIsNoVideo) {
    // No ExtraCoin has been created, so the call has nothing to pass the tap on to and answers
    // with a message.
    auto* call = engine.CreateObject("Call")->AddComponent<CallVideo>();
    Frames(1);
    call->ShowVideo();
    Frames(2);
    EXPECT_TRUE(Told("متاسفانه الان ویدیویی برای نمایش نداریم."));
}

TEST_F(Rewarded, TheWheelVideoSpinsOnlyAfterItsRewardAndStaysOnNetworkB) {
    // The wheel finds its ad on network B all the same, and network A is asked for nothing.
    AdManager::AdProvider = AdService::A;
    auto* wheel = engine.CreateObject("Wheel")->AddComponent<WheelVideo>();
    Frames(2);
    auto* h = b->rewarded.at(settings.zoneBWheel).get();
    int spins = 0;
    h->ArriveLoaded();
    // The spin is a callback handed over with the tap. It waits for the reward, and the second
    // reward below does not run it again.
    wheel->ShowWheelVideo([&] { ++spins; });
    EXPECT_EQ(h->log.shows, 1);
    EXPECT_EQ(spins, 0);
    h->onRewarded();
    h->onRewarded();
    EXPECT_EQ(spins, 1);
    EXPECT_TRUE(a->requests.empty());
}

}  // namespace
