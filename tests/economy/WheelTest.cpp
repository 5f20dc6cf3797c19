// The fortune wheel in the real menu against a scripted server: a turn asks the server,
// the wheel comes to rest on the sector the server names (and on nothing else), where a
// second spin starts, the messages, and the countdown to the next free spin that the
// server's wheel time drives.
#include <gtest/gtest.h>

#include "../support/MenuFixture.h"
#include "account/LoadSceneManager.h"
#include "economy/FortuneWheelManager.h"
#include "economy/VideoAds.h"
#include "economy/WheelBtnText.h"

using Server::Account;
using Shop::FortuneWheelManager;
using Shop::WheelBtnText;

namespace {

struct WheelTest : MenuFixture {
    FortuneWheelManager* wheel = nullptr;

    void OpenWheel(const Profile& p = {}) {
        Open(p);
        wheel = engine.Find("Fortune Wheel")->GetComponent<FortuneWheelManager>();
        ASSERT_TRUE(wheel);
        engine.Find("Canvas")->GetComponent<Server::LoadSceneManager>()->Wheel_Load();
        Frames(1);
    }
    // A free spin that the server answers with this sector, run to its end.
    void Spin(int sector) {
        Account::UseWheel = true;
        wheel->useTurnWheel();
        Reply("UseWheel", std::to_string(sector));
        RunFor(10);
    }
    float Rotation() { return engine.Find("Fortune Wheel/Panel/Circle")->Rect().rotationZ; }
};

TEST_F(WheelTest, TheWheelRestsOnTheSectorTheServerNames) {
    OpenWheel();
    struct Case {
        int sector;
        float rest;
    } cases[] = {{1, -315}, {0, 0}, {7, -45}, {6, -90}, {5, -135}, {4, -180}, {3, -225}, {2, -270}};
    for (const auto& c : cases) {
        Mark();
        Spin(c.sector);
        EXPECT_FLOAT_EQ(wheel->_startAngle, c.rest) << c.sector;
        EXPECT_EQ(FortuneWheelManager::SectorOf(wheel->_startAngle), c.sector);
        EXPECT_FLOAT_EQ(wheel->_finalAngle, -(FortuneWheelManager::AngleOf(c.sector) + 1350));
        // One request a spin, and it names no sector: that is the server's to draw.
        EXPECT_EQ(Count("UseWheel:<eof>"), 1) << c.sector;
        EXPECT_EQ(Count("UseWheel:"), 1);
    }
}

TEST_F(WheelTest, TheWheelWaitsForTheServersSector) {
    OpenWheel();
    const float before = Rotation();
    Account::UseWheel = true;
    wheel->useTurnWheel();
    RunFor(3);
    EXPECT_FALSE(wheel->_isStarted);
    EXPECT_FLOAT_EQ(Rotation(), before);
    EXPECT_FALSE(wheel->TurnButton->Interactable());
    EXPECT_FALSE(wheel->closeButton->Interactable());
    wheel->useTurnWheel();  // a second tap while waiting asks nothing more
    EXPECT_EQ(Count("UseWheel:"), 1);
    Reply("UseWheel", "4");
    EXPECT_TRUE(wheel->_isStarted);
    RunFor(10);
    EXPECT_FLOAT_EQ(wheel->_startAngle, -180);
    EXPECT_TRUE(wheel->TurnButton->Interactable());
    // An answer with no turn waiting turns nothing.
    Reply("UseWheel", "2");
    RunFor(1);
    EXPECT_FALSE(wheel->_isStarted);
    EXPECT_FLOAT_EQ(wheel->_startAngle, -180);
}

TEST_F(WheelTest, ARefusalOrAnAnswerThatIsNoSectorSpinsNothing) {
    OpenWheel();
    struct Case {
        const char* answer;
        bool freeSpinBack;  // the turn is given back (the server said nothing usable)
    } cases[] = {
        {"NotAvailable", false}, {"Ok", true}, {"8", true}, {"", true}, {"-1", true}, {"3 ", true}};
    for (const auto& c : cases) {
        Tools::MessageBox::Instance->CloseMessage();
        RunFor(2);
        Account::UseWheel = true;
        wheel->useTurnWheel();
        Reply("UseWheel", c.answer);
        RunFor(1);
        EXPECT_FALSE(wheel->_isStarted) << c.answer;
        EXPECT_FALSE(wheel->_awaitingSector) << c.answer;
        EXPECT_FLOAT_EQ(wheel->_startAngle, 0) << c.answer;
        EXPECT_TRUE(wheel->TurnButton->Interactable()) << c.answer;
        EXPECT_TRUE(wheel->closeButton->Interactable()) << c.answer;
        EXPECT_EQ(Account::UseWheel, c.freeSpinBack) << c.answer;
        if (!c.freeSpinBack) {
            EXPECT_EQ(Message(), FortuneWheelManager::kNoSpinLeft);
        }
    }
}

TEST_F(WheelTest, NoAnswerGivesTheTurnBack) {
    OpenWheel();
    Account::UseWheel = true;
    wheel->useTurnWheel();
    EXPECT_FALSE(Account::UseWheel);
    RunFor(FortuneWheelManager::kAnswerSeconds - 1);
    EXPECT_TRUE(wheel->_awaitingSector);
    RunFor(1.5);
    EXPECT_FALSE(wheel->_awaitingSector);
    EXPECT_FALSE(wheel->_isStarted);
    EXPECT_TRUE(Account::UseWheel);
    EXPECT_TRUE(wheel->TurnButton->Interactable());
    Reply("UseWheel", "5");  // too late: nothing turns
    EXPECT_FALSE(wheel->_isStarted);
}

TEST_F(WheelTest, ASecondSpinStartsFromWhereTheFirstCameToRest) {
    OpenWheel();
    Spin(1);                            // rests at -315
    EXPECT_FLOAT_EQ(Rotation(), 1395);  // -(45 + 1350), drawn clockwise
    Account::UseWheel = true;
    wheel->useTurnWheel();
    Reply("UseWheel", "7");
    Frames(2);  // two 1/60 s frames hold at least one 0.02 s fixed step, whatever came before
    EXPECT_NEAR(Rotation(), 315, 1.5);  // the same place on screen, a whole number of turns less
    EXPECT_FALSE(wheel->TurnButton->Interactable());
    EXPECT_FALSE(wheel->closeButton->Interactable());
    RunFor(4.8);
    EXPECT_GT(Rotation(), 315);
    EXPECT_LT(Rotation(), 1485);
    RunFor(5);
    EXPECT_FLOAT_EQ(Rotation(), 1485);  // -(135 + 1350)
    EXPECT_FLOAT_EQ(wheel->_startAngle, -45);
    EXPECT_TRUE(wheel->TurnButton->Interactable());
}

TEST_F(WheelTest, EverySpinSendsVideoWheelOneSecondAfterUseWheel) {
    OpenWheel();
    Mark();
    Account::UseWheel = true;
    wheel->useTurnWheel();
    EXPECT_EQ(Count("UseWheel:<eof>"), 1);
    Reply("UseWheel", "0");
    RunFor(0.9);
    EXPECT_EQ(Count("VideoWheel"), 0);
    RunFor(0.2);
    EXPECT_EQ(Count("VideoWheel:<eof>") + Count("VideoWheel<eof>"), 1);
    RunFor(10);
    EXPECT_EQ(Count("UseWheel:"), 1);
    // The prize is the server's: nothing changed here.
    EXPECT_EQ(Data::DataManager::User->Coin, 300);
    EXPECT_EQ(Data::DataManager::User->Pen, 4);
}

TEST_F(WheelTest, ATwoPenPrizeAboveTwelvePensAnnouncesTheCoinsInstead) {
    for (int pens : {10, 11}) {
        Profile p;
        p.pen = pens;
        OpenWheel(p);
        Account::UseWheel = true;
        wheel->useTurnWheel();
        Reply("UseWheel", "1");  // two pens
        // The server's balance with the prize comes right after its answer.
        Reply("UpdateValues", "{\"coin\":" + std::to_string(pens == 11 ? 340 : 300) +
                                  ",\"pen\":12,\"nextPenTime\":\"00:00:00\","
                                  "\"chargePenTime\":\"00:30:00\"}");
        RunFor(10.5);
        if (pens == 11)
            EXPECT_EQ(Message(), FortuneWheelManager::kExtraPens);
        else
            EXPECT_NE(Message(), FortuneWheelManager::kExtraPens);
        TearDown();
        SetUp();
    }
}

TEST_F(WheelTest, AFreeSpinLeavesTheVideoSpinWhichIsNotAvailableYetAndThenNothing) {
    OpenWheel();
    Shop::VideoAds::Install(nullptr);  // a build without the ads layer
    Account::UseWheel = true;
    wheel->useTurnWheel();
    Reply("UseWheel", "1");
    EXPECT_FALSE(Account::UseWheel);
    EXPECT_TRUE(Data::DataManager::GameSetting()->CanUseVideoForWheel);
    // 23:59:59 from now; the countdown's first step comes at once.
    EXPECT_EQ(TextAt("Canvas/Tabs/Panel Home/Wheel/Time"), "23:59:58");
    RunFor(10);
    Mark();
    wheel->useTurnWheel();  // the video spin: no video provider in this build
    RunFor(0.5);
    EXPECT_EQ(Message(), Shop::VideoAds::kVideoNotAvailable);
    EXPECT_FALSE(wheel->_isStarted);
    auto s = Data::DataManager::GameSetting();
    s->CanUseVideoForWheel = false;
    Data::DataManager::SetGameSetting(s);
    Tools::MessageBox::Instance->CloseMessage();
    RunFor(2);
    wheel->useTurnWheel();
    RunFor(0.5);
    EXPECT_EQ(Message(), FortuneWheelManager::kNoSpinLeft);
    EXPECT_EQ(Count("UseWheel"), 0);
}

TEST_F(WheelTest, AZeroWheelTimeOffersTheFreeSpinAtOnce) {
    Profile p;
    p.wheelTime = "00:00:00";
    OpenWheel(p);
    EXPECT_TRUE(Account::UseWheel);
    EXPECT_EQ(TextAt("Canvas/Tabs/Panel Home/Wheel/Time"), WheelBtnText::kSpin);
    EXPECT_FALSE(engine.Find("Fortune Wheel/Panel/Time Left")->ActiveSelf());
}

TEST_F(WheelTest, TheCountdownCrossesZeroIntoAFreeSpin) {
    Profile p;
    p.wheelTime = "00:01:00";
    Open(p);
    // The menu has run for less than a second: the first step showed 0:0:59.
    EXPECT_EQ(TextAt("Canvas/Tabs/Panel Home/Wheel/Time"), "0:0:59");
    EXPECT_EQ(TextAt("Fortune Wheel/Panel/Time Left"), "تا چرخش رایگان بعدی: 0:0:59");
    EXPECT_FALSE(Account::UseWheel);
    RunFor(1);
    EXPECT_EQ(TextAt("Canvas/Tabs/Panel Home/Wheel/Time"), "0:0:58");
    RunFor(58);
    EXPECT_EQ(TextAt("Canvas/Tabs/Panel Home/Wheel/Time"), "0:0:0");
    EXPECT_FALSE(Account::UseWheel);
    RunFor(1);
    EXPECT_EQ(TextAt("Canvas/Tabs/Panel Home/Wheel/Time"), WheelBtnText::kSpin);
    EXPECT_TRUE(Account::UseWheel);
    RunFor(5);
    EXPECT_EQ(TextAt("Canvas/Tabs/Panel Home/Wheel/Time"), WheelBtnText::kSpin);
}

TEST_F(WheelTest, TheServersWheelTimeRestartsTheCountdown) {
    OpenWheel();
    Spin(1);
    EXPECT_EQ(TextAt("Canvas/Tabs/Panel Home/Wheel/Time").rfind("23:59:", 0), 0u);
    Reply("UpdateWheelTime", "30");
    EXPECT_EQ(TextAt("Canvas/Tabs/Panel Home/Wheel/Time"), "0:0:29");
    Reply("UpdateWheelTime", "1.5e");  // not a number: nothing changes
    RunFor(1);
    EXPECT_EQ(TextAt("Canvas/Tabs/Panel Home/Wheel/Time"), "0:0:28");
}

// A stand-in for the ads layer of the next step: its video loads when the test says.
struct FakeVideos : Shop::VideoAds::Provider {
    bool loaded = false;
    int shown = 0, requested = 0;
    void ShowVideo() override {}
    bool Purchase(const std::string&) override { return false; }
    bool WheelVideoLoaded() override { return loaded; }
    void RequestWheelVideo() override { ++requested; }
    void ShowWheelVideo() override { ++shown; }
};

struct WheelVideoTest : WheelTest {
    FakeVideos videos;
    void OpenForVideo() {
        OpenWheel();
        Shop::VideoAds::Install(&videos);  // over the menu's own provider
        Account::UseWheel = false;
        auto s = Data::DataManager::GameSetting();
        s->CanUseVideoForWheel = true;
        Data::DataManager::SetGameSetting(s);
    }
    void TearDown() override {
        Shop::VideoAds::Install(nullptr);
        WheelTest::TearDown();
    }
    bool VideoSpinLeft() { return Data::DataManager::GameSetting()->CanUseVideoForWheel; }
};

TEST_F(WheelVideoTest, AWatchedVideoSpinsOnceAndUsesTheVideoRight) {
    OpenForVideo();
    videos.loaded = true;
    wheel->useTurnWheel();
    EXPECT_EQ(videos.shown, 1);
    EXPECT_FALSE(wheel->_isStarted);  // the spin waits for the reward
    Shop::VideoAds::WheelReward();
    EXPECT_FALSE(VideoSpinLeft());
    EXPECT_TRUE(wheel->_awaitingSector);
    EXPECT_EQ(Count("UseWheel:<eof>"), 1);
    Reply("UseWheel", "6");
    EXPECT_TRUE(wheel->_isStarted);
    Shop::VideoAds::WheelClosed();
    RunFor(10);
    EXPECT_FALSE(wheel->receiveReward);
    EXPECT_NE(Message(), FortuneWheelManager::kVideoNotWatched);
    EXPECT_EQ(Count("UseWheel:"), 1);
    EXPECT_FLOAT_EQ(wheel->_startAngle, -90);
}

TEST_F(WheelVideoTest, AVideoThatArrivesLateIsShownAtTheSecondLook) {
    OpenForVideo();
    wheel->useTurnWheel();
    EXPECT_EQ(videos.requested, 1);
    RunFor(2.5);
    EXPECT_EQ(videos.shown, 0);
    videos.loaded = true;
    RunFor(2);
    EXPECT_EQ(videos.shown, 1);
}

TEST_F(WheelVideoTest, NoVideoOrAnUnfinishedOneSaysSoAndKeepsTheRight) {
    OpenForVideo();
    wheel->useTurnWheel();
    RunFor(4.5);
    EXPECT_EQ(videos.shown, 0);
    EXPECT_EQ(Message(), FortuneWheelManager::kNoVideo);
    EXPECT_TRUE(VideoSpinLeft());
    Tools::MessageBox::Instance->CloseMessage();
    RunFor(2);
    videos.loaded = true;
    wheel->useTurnWheel();
    Shop::VideoAds::WheelClosed();  // closed before the end
    RunFor(2.5);
    EXPECT_EQ(Message(), FortuneWheelManager::kVideoNotWatched);
    EXPECT_FALSE(wheel->_isStarted);
    EXPECT_TRUE(VideoSpinLeft());
    EXPECT_EQ(Count("UseWheel:"), 0);
}

}  // namespace
