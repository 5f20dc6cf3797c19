// The real start, loading and menu scenes on a headless engine against a
// scripted server: the profile reaches the menu's widgets, the tab bar drives
// the carousel, and an idle menu draws nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "../net/ScriptedPeer.h"
#include "../ui/UiFixture.h"
#include "account/CheckAndroidPermissions.h"
#include "account/CurrenciesManager.h"
#include "account/DataManager.h"
#include "account/UserScoreDataManager.h"
#include "engine/Graphic.h"
#include "net/Client.h"
#include "platform/Device.h"
#include "scenes/Scenes.h"
#include "ui/SpriteManager.h"
#include "ui/VelTabMenu.h"

using namespace engine;
using TcpClientKit::Client;

namespace {

struct MenuSceneTest : UiFixture {
    testing_support::ScriptedPeer peer;
    std::filesystem::path dir;

    void SetUp() override {
        UiFixture::SetUp();
        Manager::SpriteManager::Uninstall();
        Client::Reset();
        Data::DataManager::Reset();
        Currencies::CurrenciesManager::ClearCurrencies();
        Data::UserScoreDataManager::lastScores.reset();
        CheckAndroidPermissions::AllRequiredPermissionsGranted = false;
        platform::Device::ForceReachable(1);
        dir = std::filesystem::temp_directory_path() / ("menu-scene-" + std::to_string(::getpid()));
        scenes::Config config;
        config.serverHost = "127.0.0.1";
        config.serverPort = peer.Port();
        config.assetsDir = SOURCE_ROOT "/assets";
        config.dataDir = dir.string();
        scenes::RegisterAll(engine, config);
        engine.LoadScene(scenes::DefaultScene());
        Frames(4);
        ASSERT_TRUE(peer.Accept());
        for (int i = 0; i < 100 && !peer.ReadUntil("<eof>", 2); ++i) Frames(1);
        peer.Send(
            "SignIn:{\"result\":\"ok\",\"nickName\":\"پرستو\",\"coin\":1250,\"pen\":4,\"score\":9,"
            "\"wheelTime\":\"01:00:00\",\"guest\":true,\"nextPenTime\":\"00:05:00\","
            "\"chargePenTime\":\"00:30:00\",\"currencies\":{\"list\":[]}}<eof>"
            "HintData:{\"NMPC\":2,\"SMPC\":1,\"NMA\":true,\"SMA\":true}<eof>"
            "GetCurrencies:{\"list\":[]}<eof>"
            "GetUserScores:{\"S\":{\"WC\":1},\"N\":{}}<eof>");
        testing_support::WaitUntil([] { return Client::QueuedCount() >= 4; });
        RunFor(2.5);
    }
    void TearDown() override {
        Client::Reset();
        platform::Device::ForceReachable(-1);
        Data::DataManager::Reset();
        std::filesystem::remove_all(dir);
        UiFixture::TearDown();
    }
    std::string TextAt(const std::string& path) {
        auto* o = engine.Find(path);
        auto* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->GetText() : "<none>";
    }
    bool Shown(const std::string& path) {
        auto* o = engine.Find(path);
        return o && o->ActiveInHierarchy();
    }
    // The classic match scene, waiting for opponents (the room gives up after `wait` x 3 s).
    void EnterClassic(int wait) {
        auto g = *Data::DataManager::GameSetting();
        g.WaitForEachUserInMatchMaking = wait;
        Data::DataManager::SetGameSetting(g);
        engine.LoadScene("EsmFamilMode");
        Frames(3);
        ASSERT_EQ(engine.ActiveSceneName(), "EsmFamilMode");
    }
};

TEST_F(MenuSceneTest, TheProfileTheServerSentIsOnTheMenu) {
    ASSERT_EQ(engine.ActiveSceneName(), "Menu");
    EXPECT_EQ(TextAt("Canvas/Header/NickName"), "پرستو");
    EXPECT_EQ(TextAt("Canvas/Header/Coins/Value"), "1250");
    EXPECT_EQ(TextAt("Canvas/Header/Pens/Value"), "4");
    EXPECT_EQ(TextAt("Canvas/Tabs/Panel Home/Mode Classic/Cost/Value"), "2");
    EXPECT_FALSE(engine.Find("Profile/Sheet")->ActiveSelf());
}

TEST_F(MenuSceneTest, SpeedAndModeBEntriesOpenTheirScenesWhichJoin) {
    struct Case {
        const char* button;
        const char* join;
    } cases[] = {{"Canvas/Tabs/Panel Home/Mode Speed/Play", "JoinSpeed:<eof>"},
                 {"Canvas/Tabs/Panel Home/Mode B", "JoinB:<eof>"}};
    for (const auto& c : cases) {
        ASSERT_EQ(engine.ActiveSceneName(), "Menu");
        engine.Find(c.button)->GetComponent<Button>()->Click();
        RunFor(0.5);
        // These settings have no matchmaking wait: the room gives up at once, back to the menu.
        EXPECT_TRUE(peer.ReadUntil(c.join, 2000)) << peer.received;
        RunFor(0.5);
    }
}

TEST_F(MenuSceneTest, TabBarButtonsSlideTheCarouselAndMoveTheBarForTheProfile) {
    auto* menu = UI::VelTabMenu::Instance;
    ASSERT_TRUE(menu);
    auto* shopTab = engine.Find("Canvas/Tab Bar/Tab 1");
    const RectF r = shopTab->WorldRect();
    Tap(r.x + r.w / 2, r.y + r.h / 2);
    RunFor(1);
    EXPECT_EQ(menu->CurrentTabIndex(), 1);
    EXPECT_EQ(engine.Find("Canvas/Tabs/Panel Shop")->AnchoredPosition().x, 0);
    const RectF a = engine.Find("Canvas/Header/Avatar")->WorldRect();
    Tap(a.x + a.w / 2, a.y + a.h / 2);
    RunFor(0.5);
    EXPECT_TRUE(engine.Find("Profile/Sheet")->ActiveSelf());
    EXPECT_FALSE(menu->unLocked);
    EXPECT_GT(engine.Find("Canvas/Tab Bar")->AnchoredPosition().y, 0);  // moved off the screen
}

TEST_F(MenuSceneTest, AnIdleMenuDrawsNothing) {
    RunFor(1);
    const auto before = engine.PresentedFrames();
    RunFor(10);
    EXPECT_EQ(engine.PresentedFrames(), before);
}

// Every scene a player can be in shows a lost connection with its restart.
TEST_F(MenuSceneTest, ALostConnectionInAMatchShowsThePanelAndRestartReachesTheStart) {
    EnterClassic(100);
    ASSERT_TRUE(engine.Find("Connection/Panel Disconnected"));
    EXPECT_FALSE(Shown("Connection/Panel Disconnected"));
    peer.CloseClient();
    for (int i = 0; i < 200 && !Shown("Connection/Panel Disconnected"); ++i) Frames(1);
    EXPECT_TRUE(Shown("Connection/Panel Disconnected"));
    auto* restart = engine.Find("Connection/Panel Disconnected/Card/Restart");
    ASSERT_TRUE(restart);
    restart->GetComponent<Button>()->Click();
    Frames(3);
    EXPECT_TRUE(engine.ActiveSceneName() == "Start" || engine.ActiveSceneName() == "Loading")
        << engine.ActiveSceneName();
    EXPECT_FALSE(Shown("Connection/Panel Disconnected")) << "a new attempt forgets the loss";
}

TEST_F(MenuSceneTest, TheServerOpensTheConsoleInTheMenuAndInAMatch) {
    ASSERT_TRUE(engine.Find("Debug Console/Console"));
    EXPECT_FALSE(Shown("Debug Console/Console"));
    peer.Send("ShowConsole:<eof>");
    for (int i = 0; i < 200 && !Shown("Debug Console/Console"); ++i) Frames(1);
    EXPECT_TRUE(Shown("Debug Console/Console"));
    engine.Find("Debug Console/Console/Window/CloseButton")->GetComponent<Button>()->Click();
    Frames(1);
    EXPECT_FALSE(Shown("Debug Console/Console")) << "its close button closes it";
    EnterClassic(100);
    peer.Send("ShowConsole:<eof>");
    for (int i = 0; i < 200 && !Shown("Debug Console/Console"); ++i) Frames(1);
    EXPECT_TRUE(Shown("Debug Console/Console"));
}

// The room gives up and loads the menu in the same frame: the message must survive it.
TEST_F(MenuSceneTest, NoOpponentFoundIsShownInTheMenu) {
    EnterClassic(1);
    RunFor(4);
    ASSERT_EQ(engine.ActiveSceneName(), "Menu");
    RunFor(1);
    EXPECT_TRUE(Shown("Message Box/Box"));
    EXPECT_EQ(TextAt("Message Box/Box/Card/Message"),
              "متاسفانه حریفی پیدا نشد، لطفا مجددا تلاش کنید");
}

}  // namespace
