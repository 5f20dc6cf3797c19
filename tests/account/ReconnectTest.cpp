// The real start, loading and menu scenes against a scripted server that drops the link:
// the client comes back by itself and signs in again, what was sent meanwhile goes out
// after the sign-in in order, and only a server that stays away or refuses the token
// leaves the player the restart panel. The idle close says so, and a touch brings it back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "../net/ScriptedPeer.h"
#include "../ui/UiFixture.h"
#include "account/Account.h"
#include "account/CheckAndroidPermissions.h"
#include "account/CurrenciesManager.h"
#include "account/DataManager.h"
#include "account/UserScoreDataManager.h"
#include "engine/Graphic.h"
#include "engine/Time.h"
#include "net/Client.h"
#include "net/NetSettings.h"
#include "net/Reconnector.h"
#include "platform/Device.h"
#include "scenes/Scenes.h"
#include "ui/SpriteManager.h"

using namespace engine;
using TcpClientKit::Client;
using TcpClientKit::Reconnector;

namespace {

constexpr const char* kProfile =
    "SignIn:{\"result\":\"ok\",\"nickName\":\"پرستو\",\"coin\":1250,\"pen\":4,\"score\":9,"
    "\"wheelTime\":\"01:00:00\",\"guest\":false,\"nextPenTime\":\"00:05:00\","
    "\"chargePenTime\":\"00:30:00\",\"currencies\":{\"list\":[]}}<eof>";

struct ReconnectTest : UiFixture {
    testing_support::ScriptedPeer peer;
    std::filesystem::path dir;
    float idleSeconds = 300;

    void SetUp() override {
        UiFixture::SetUp();
        Time::UseManualNow(Time::Clock::now());
        Manager::SpriteManager::Uninstall();
        Client::Reset();
        Data::DataManager::Reset();
        Currencies::CurrenciesManager::ClearCurrencies();
        Data::UserScoreDataManager::lastScores.reset();
        CheckAndroidPermissions::AllRequiredPermissionsGranted = false;
        platform::Device::ForceReachable(1);
        dir = std::filesystem::temp_directory_path() / ("reconnect-" + std::to_string(::getpid()));
    }
    // The start scene, pointed at the scripted server.
    void LoadStartScene() {
        scenes::Config config;
        config.serverHost = "127.0.0.1";
        config.serverPort = peer.Port();
        config.assetsDir = SOURCE_ROOT "/assets";
        config.dataDir = dir.string();
        config.idleDisconnectSeconds = idleSeconds;
        scenes::RegisterAll(engine, config);
        engine.LoadScene(scenes::DefaultScene());
    }
    // The start scene against the scripted server, up to the client's first message.
    void Launch() {
        LoadStartScene();
        Frames(4);
        ASSERT_TRUE(peer.Accept());
        for (int i = 0; i < 100 && !peer.ReadUntil("<eof>", 2); ++i) Frames(1);
    }
    // The server's sign-in replies, queued on the client.
    void Replies() {
        peer.Send(std::string(kProfile) +
                  "HintData:{\"NMPC\":2,\"SMPC\":1,\"NMA\":true,\"SMA\":true}<eof>"
                  "GetCurrencies:{\"list\":[]}<eof>"
                  "GetUserScores:{\"S\":{\"WC\":1},\"N\":{}}<eof>");
        testing_support::WaitUntil([] { return Client::QueuedCount() >= 4; });
    }
    void Start() {
        ASSERT_NO_FATAL_FAILURE(Launch());
        Replies();
        RunFor(2.5);
        ASSERT_EQ(engine.ActiveSceneName(), "Menu");
        Data::DataManager::SetToken("tok-5");
        peer.received.clear();
    }
    void TearDown() override {
        Client::Reset();
        platform::Device::ForceReachable(-1);
        Data::DataManager::Reset();
        TcpClientKit::NetSettings::Current() = {};
        Time::UseSystemNow();
        std::filesystem::remove_all(dir);
        UiFixture::TearDown();
    }
    bool Shown(const std::string& path) {
        auto* o = engine.Find(path);
        return o && o->ActiveInHierarchy();
    }
    // Frames (a 60th of a second of game time each) with a little real time for the
    // receive thread, until `done` holds; false when `seconds` of game time passed first.
    bool FramesUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return done();
    }
    // The client is connected again and has sent its re-sign-in with the stored token.
    void AcceptReSignIn() {
        ASSERT_TRUE(FramesUntil([&] { return peer.HasPendingConnection(0); }, 10));
        ASSERT_TRUE(peer.Accept());
        for (int i = 0; i < 200 && !peer.ReadUntil("ReSignIn:", 5); ++i) Frames(1);
        ASSERT_NE(peer.received.find("ReSignIn:"), std::string::npos) << peer.received;
        EXPECT_NE(peer.received.find("\"T\":\"tok-5\""), std::string::npos) << peer.received;
    }
    void Reply(const std::string& bytes) {
        peer.Send(bytes);
        testing_support::WaitUntil([] { return Client::QueuedCount() > 0; });
        FramesUntil([] { return Client::QueuedCount() == 0; }, 1);
        Frames(3);
    }
    double Now() const { return Time::unscaledTime(); }
    std::string TextAt(const std::string& path) {
        auto* o = engine.Find(path);
        auto* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->GetText() : "<none>";
    }
    // The client closed its side (keep-alives it wrote before are read past).
    bool ClientClosed() {
        for (int i = 0; i < 20; ++i)
            if (peer.SeesClose(100)) return true;
        return false;
    }
};

constexpr const char* kStrip = "Connection/Strip Reconnecting";
constexpr const char* kLost = "Connection/Panel Disconnected";
constexpr const char* kNoInternet = "Connection/Panel No Internet";
constexpr const char* kIdle = "Connection/Panel Idle";
constexpr const char* kIdleText =
    "به خاطر بی‌کاری "
    "اتصال بسته شد؛ "
    "برای ادامه "
    "صفحه را لمس کنید.";

TEST_F(ReconnectTest, ADroppedLinkComesBackWithoutATapAndWhatWaitedGoesOutAfterTheSignIn) {
    Start();
    peer.CloseClient();
    ASSERT_TRUE(FramesUntil([&] { return Shown(kStrip); }, 2));
    EXPECT_EQ(TextAt(kStrip + std::string("/Text")), "در حال اتصال دوباره…");
    EXPECT_FALSE(Shown(kLost));
    // Sent while the link is down, or up but not yet signed in again.
    EXPECT_TRUE(Client::Send("UpdateAnswer", R"({"row":0,"text":"سارا"})"));
    const std::size_t waiting = Client::OutboxCount();
    Client::Send("Ping");
    EXPECT_EQ(Client::OutboxCount(), waiting) << "a keep-alive means nothing later";
    AcceptReSignIn();
    EXPECT_TRUE(Client::Send("Purchase", "7"));
    peer.ReadUntil("Purchase", 300);
    EXPECT_EQ(peer.received.find("UpdateAnswer"), std::string::npos)
        << "nothing but the sign-in before the server has answered it: " << peer.received;
    EXPECT_TRUE(Shown(kStrip));

    Reply(kProfile);
    ASSERT_TRUE(peer.ReadUntil("Purchase:7<eof>", 3000)) << peer.received;
    const std::string& got = peer.received;
    const auto signIn = got.find("ReSignIn:"), answer = got.find("UpdateAnswer:{\"row\":0");
    const auto purchase = got.find("Purchase:7<eof>");
    EXPECT_LT(signIn, answer);
    EXPECT_LT(answer, purchase);
    EXPECT_FALSE(Shown(kStrip));
    EXPECT_FALSE(Shown(kLost));
    EXPECT_FALSE(Shown(kNoInternet));
    EXPECT_EQ(Reconnector::Current(), Reconnector::State::Up);
    EXPECT_EQ(engine.ActiveSceneName(), "Menu");
    // Sent straight away again.
    peer.received.clear();
    EXPECT_TRUE(Client::Send("UserData"));
    EXPECT_TRUE(peer.ReadUntil("UserData:<eof>", 2000));
}

// The server goes away and stays away: the client keeps trying with growing waits, then
// after the give-up time shows the restart panel and says what it sent did not arrive.
TEST_F(ReconnectTest, AServerThatStaysAwayGetsTheRestartPanelOnlyAfterTheGiveUpTime) {
    Start();
    const double dropped = Now();
    peer.StopListening();
    ASSERT_TRUE(FramesUntil([&] { return Shown(kStrip); }, 2));
    EXPECT_TRUE(Client::Send("BuyPen", "2"));
    ASSERT_TRUE(FramesUntil([&] { return Shown(kLost); }, 30));
    const double shown = Now() - dropped;
    EXPECT_GE(shown, 17.0);
    EXPECT_LE(shown, 21.0);
    EXPECT_FALSE(Shown(kStrip));
    EXPECT_FALSE(Shown(kNoInternet)) << "failed tries are the reconnector's to answer";
    EXPECT_TRUE(Shown(kLost + std::string("/Card/Undelivered")));
    EXPECT_EQ(Reconnector::Current(), Reconnector::State::Failed);
    EXPECT_EQ(Client::OutboxCount(), 0u);
    // Given up: nothing tries any more, and a late server finds no client knocking.
    ASSERT_TRUE(peer.ListenAgain());
    RunFor(10);
    EXPECT_FALSE(peer.HasPendingConnection(0));
}

// A server back within the give-up time is found by the next try: the waits are capped at
// a few seconds, so it is found soon after it returns.
TEST_F(ReconnectTest, AServerBackAfterSomeSecondsIsFoundSoonAfterWithoutATap) {
    Start();
    peer.StopListening();
    ASSERT_TRUE(FramesUntil([&] { return Shown(kStrip); }, 2));
    RunFor(8);
    ASSERT_TRUE(peer.ListenAgain());
    const double back = Now();
    AcceptReSignIn();
    EXPECT_LE(Now() - back, TcpClientKit::NetSettings::Current().reconnectMaxDelaySeconds + 0.5);
    Reply(kProfile);
    EXPECT_FALSE(Shown(kStrip));
    EXPECT_FALSE(Shown(kLost));
    EXPECT_EQ(Reconnector::Current(), Reconnector::State::Up);
}

TEST_F(ReconnectTest, ARefusedTokenShowsTheRestartPanelAtOnce) {
    Start();
    EXPECT_TRUE(Client::Send("Purchase", "3") && Client::OutboxCount() == 0);
    peer.CloseClient();
    ASSERT_TRUE(FramesUntil([&] { return Shown(kStrip); }, 2));
    AcceptReSignIn();
    Reply("SignIn:SignInError<eof>");
    EXPECT_TRUE(Shown(kLost));
    EXPECT_FALSE(Shown(kStrip));
    EXPECT_EQ(Reconnector::Current(), Reconnector::State::Failed);
    EXPECT_TRUE(ClientClosed()) << "a refused client does not stay on the line";
}

// A server that takes the connection but never answers the sign-in is no server.
TEST_F(ReconnectTest, ASignInWithoutAnswerIsTriedAgainOnANewConnection) {
    Start();
    peer.CloseClient();
    AcceptReSignIn();
    peer.received.clear();
    ASSERT_TRUE(FramesUntil([&] { return peer.HasPendingConnection(0); },
                            TcpClientKit::NetSettings::Current().signInAnswerSeconds + 4));
    AcceptReSignIn();
    Reply(kProfile);
    EXPECT_EQ(Reconnector::Current(), Reconnector::State::Up);
    EXPECT_FALSE(Shown(kLost));
}

TEST_F(ReconnectTest, TheIdleCloseSaysSoAndOneTouchReconnects) {
    idleSeconds = 30;
    Start();
    ASSERT_TRUE(FramesUntil([&] { return Shown(kIdle); }, 35));
    EXPECT_TRUE(ClientClosed());
    EXPECT_FALSE(Shown(kLost)) << "an idle close is no server failure";
    EXPECT_EQ(TextAt(kIdle + std::string("/Card/Message")), kIdleText);
    EXPECT_FALSE(Shown(kStrip));
    RunFor(5);
    EXPECT_FALSE(peer.HasPendingConnection(0)) << "the idle client waits for the player";
    EXPECT_TRUE(Client::Send("UpdateAnswer", "{}")) << "kept for when the player is back";

    Tap(540, 960);
    EXPECT_FALSE(Shown(kIdle));
    AcceptReSignIn();
    Reply(kProfile);
    EXPECT_TRUE(peer.ReadUntil("UpdateAnswer:{}<eof>", 2000)) << peer.received;
    EXPECT_FALSE(Shown(kStrip));
    EXPECT_FALSE(Shown(kLost));
    EXPECT_EQ(engine.ActiveSceneName(), "Menu");
    // The idle supervisor watches again.
    ASSERT_TRUE(FramesUntil([&] { return Shown(kIdle); }, 35));
}

TEST_F(ReconnectTest, AKeyAlsoBringsTheIdleLinkBack) {
    idleSeconds = 10;
    Start();
    ASSERT_TRUE(FramesUntil([&] { return Shown(kIdle); }, 15));
    backend.Inject({InputKind::Enter});
    Frames(2);
    AcceptReSignIn();
    Reply(kProfile);
    EXPECT_FALSE(Shown(kIdle));
    EXPECT_EQ(Reconnector::Current(), Reconnector::State::Up);
}

// A drop in a match scene: the scene carries on and the link comes back under it.
TEST_F(ReconnectTest, ADropInAMatchSceneReconnectsAndTheSceneCarriesOn) {
    Start();
    auto g = *Data::DataManager::GameSetting();
    g.WaitForEachUserInMatchMaking = 100;
    Data::DataManager::SetGameSetting(g);
    engine.LoadScene("EsmFamilMode");
    Frames(3);
    ASSERT_EQ(engine.ActiveSceneName(), "EsmFamilMode");
    peer.CloseClient();
    ASSERT_TRUE(FramesUntil([&] { return Shown(kStrip); }, 2));
    AcceptReSignIn();
    Reply(kProfile);
    EXPECT_FALSE(Shown(kStrip));
    EXPECT_FALSE(Shown(kLost));
    EXPECT_EQ(engine.ActiveSceneName(), "EsmFamilMode");
}

// No server at start: start-up's own panel, and nothing waits for a link never up.
TEST_F(ReconnectTest, BeforeTheFirstConnectionNothingWaits) {
    peer.StopListening();
    LoadStartScene();
    ASSERT_TRUE(FramesUntil([&] { return Shown(kNoInternet); }, 10));
    EXPECT_FALSE(Client::Send("UserData"));
    EXPECT_EQ(Client::OutboxCount(), 0u);
    EXPECT_FALSE(Shown(kStrip));
}

// A restart closes the link on purpose: start-up signs in afresh, nothing reconnects.
TEST_F(ReconnectTest, ARestartIsNoDropAndStartUpSignsInAfresh) {
    Start();
    Server::Account::ReOpen();
    ASSERT_TRUE(FramesUntil([&] { return peer.HasPendingConnection(0); }, 5));
    ASSERT_TRUE(peer.Accept());
    for (int i = 0; i < 200 && !peer.ReadUntil("<eof>", 5); ++i) Frames(1);
    EXPECT_EQ(peer.received.rfind("SignIn:", 0), 0u) << peer.received;
    EXPECT_FALSE(Shown(kStrip));
    EXPECT_EQ(Reconnector::Current(), Reconnector::State::Up);
    RunFor(3);
    EXPECT_FALSE(peer.HasPendingConnection(0)) << "one connection only";
}

// Dropped on the loading screen before the first replies came: a re-sign-in would not
// bring them, so with the link back start-up begins again and reaches the menu.
TEST_F(ReconnectTest, ADropDuringStartUpStartsItOverOnceTheLinkIsBack) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    for (int i = 0; i < 100 && !peer.ReadUntil("SignIn:", 2); ++i) Frames(1);
    peer.CloseClient();
    peer.received.clear();
    // The link comes back, and start-up begins again on a connection of its own.
    const auto signIn = [&] {
        return peer.received.find("SignIn:") != std::string::npos &&
               peer.received.find("ReSignIn:") == std::string::npos;
    };
    FramesUntil(
        [&] {
            if (peer.HasPendingConnection(0)) {
                peer.Accept();
                peer.received.clear();
            }
            peer.ReadUntil("SignIn:", 5);
            return signIn();
        },
        10);
    ASSERT_TRUE(signIn()) << peer.received;
    Replies();
    RunFor(4);
    EXPECT_EQ(engine.ActiveSceneName(), "Menu");
    EXPECT_FALSE(Shown(kStrip));
    EXPECT_FALSE(Shown(kLost));
}

TEST(ReconnectBackoff, WaitsDoubleToTheCapWithJitter) {
    struct Case {
        int n;
        double full;
    } cases[] = {{1, 0.25}, {2, 0.5}, {3, 1}, {4, 2}, {5, 3}, {9, 3}, {40, 3}};
    engine::HeadlessBackend backend;
    engine::Engine e{&backend};
    e.RegisterScene("t", 99, [](engine::Scene&) {});
    e.LoadScene("t");
    auto* r = e.CreateObject("R")->AddComponent<Reconnector>();
    for (const auto& c : cases) {
        std::set<double> seen;
        for (int i = 0; i < 20; ++i) {
            const double w = r->Backoff(c.n);
            EXPECT_GE(w, c.full / 2) << c.n;
            EXPECT_LE(w, c.full) << c.n;
            seen.insert(w);
        }
        EXPECT_GT(seen.size(), 10u) << "two clients dropped together do not knock together";
    }
}

}  // namespace
