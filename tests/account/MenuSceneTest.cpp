// The real start, loading and menu scenes on a headless engine against a
// scripted server: the profile reaches the menu's widgets, the tab bar drives
// the carousel, and an idle menu draws nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "../net/ScriptedPeer.h"
#include "../ui/UiFixture.h"
#include "account/CheckAndroidPermissions.h"
#include "account/DataManager.h"
#include "account/UserScoreDataManager.h"
#include "economy/CurrenciesManager.h"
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
};

TEST_F(MenuSceneTest, TheProfileTheServerSentIsOnTheMenu) {
    ASSERT_EQ(engine.ActiveSceneName(), "Menu");
    EXPECT_EQ(TextAt("Canvas/Header/NickName"), "پرستو");
    EXPECT_EQ(TextAt("Canvas/Header/Coins/Value"), "1250");
    EXPECT_EQ(TextAt("Canvas/Header/Pens/Value"), "4");
    EXPECT_EQ(TextAt("Canvas/Tabs/Panel Home/Mode Classic/Cost/Value"), "2");
    EXPECT_FALSE(engine.Find("Profile/Sheet")->ActiveSelf());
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
    // A full pen row and a free spin: no countdown is running, so nothing changes.
    peer.Send(
        "UpdateValues:{\"coin\":1250,\"pen\":6,\"nextPenTime\":\"00:00:00\","
        "\"chargePenTime\":\"00:30:00\"}<eof>UpdateWheelTime:0<eof>");
    testing_support::WaitUntil([] { return Client::QueuedCount() >= 2; });
    RunFor(3);
    const auto before = engine.PresentedFrames();
    RunFor(10);
    EXPECT_EQ(engine.PresentedFrames(), before);
}

}  // namespace
