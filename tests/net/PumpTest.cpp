// The pump and the supervisors on a headless engine with a scripted server.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "../engine/EngineFixture.h"

#include "ScriptedPeer.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "net/AutoDisconnect.h"
#include "net/Client.h"
#include "net/ClientController.h"
#include "net/ClientListener.h"
#include "net/DisConnected.h"

using namespace TcpClientKit;
using testing_support::ScriptedPeer;
using testing_support::WaitUntil;

namespace {

// Collects log messages for as long as it lives. The subscription captures this, so the object
// must stay in place; the mutex member already rules out copying. The lock lets a test count while
// another thread logs.
class LogLines {
  public:
    LogLines() {
        token = engine::Log::Subscribe([this](const engine::LogLine& l) {
            std::lock_guard g(m);
            lines.push_back(l.message);
        });
    }
    ~LogLines() { engine::Log::Unsubscribe(token); }
    // Matches only at the start of a message, and each matching line adds one.
    int Count(std::string_view prefix) {
        std::lock_guard g(m);
        int n = 0;
        for (auto& l : lines) n += l.starts_with(prefix);
        return n;
    }

  private:
    std::mutex m;
    std::vector<std::string> lines;
    engine::Log::Token token;
};

// Joins a headless engine, a ClientListener and a scripted server. Client keeps its state in
// statics, so it is reset before and after each test. The callbacks set here capture the fixture
// and must not be called once it is gone.
struct PumpTest : EngineFixture {
    ScriptedPeer peer;
    ClientListener* listener = nullptr;
    std::vector<ConnectingStatus> results;
    int disconnects = 0;
    std::vector<std::string> calls;

    void SetUp() override {
        Client::Reset();
        StartEmptyScene();
        auto* o = engine.CreateObject("ClientListener");
        listener = o->AddComponent<ClientListener>();
        // The address must be in place before InitServer, which Connect calls later; the peer's
        // port is picked afresh for each test.
        listener->ip = "127.0.0.1";
        listener->port = peer.Port();
        Client::SetConnectResult([this](ConnectingStatus s) { results.push_back(s); });
        Client::Disconnected().Add([this] { ++disconnects; });
        Frames(1);
    }
    void TearDown() override { Client::Reset(); }

    // The status turns Connected without a frame being run, but the result callback needs one,
    // hence the final Frames(1). A failed ASSERT in here leaves only this helper, not the test
    // that called it.
    void Connect() {
        Client::InitServer();
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(
            WaitUntil([] { return Client::ConnectingStat() == ConnectingStatus::Connected; }));
        Frames(1);
    }
    // Notes each call as name=data, so one list shows both order and payload. A handler with
    // removable set to false outlives Reconnect.
    void Record(const std::string& name, bool removable = true) {
        Client::On(
            name, [this, name](const std::string& d) { calls.push_back(name + "=" + d); },
            removable);
    }
};

TEST_F(PumpTest, ListenerRegistersItselfAndSurvivesSceneChanges) {
    // SetUp sets neither this pointer nor the flag below, so both must come from the component
    // itself.
    EXPECT_EQ(Client::ClientListener, listener);
    EXPECT_TRUE(listener->gameObject().DontDestroyOnLoad());
}

TEST_F(PumpTest, BurstIsDeliveredOneMessagePerFrameOldestFirst) {
    Connect();
    EXPECT_EQ(results, std::vector<ConnectingStatus>{ConnectingStatus::Connected});
    Record("A");
    Record("B");
    Record("C");
    peer.Send("A:1<eof>B:2<eof>C:3:4<eof>");
    // No frame runs while waiting, so all three messages are queued before the first is handed
    // over.
    ASSERT_TRUE(WaitUntil([] { return Client::QueuedCount() == 3; }));
    Frames(1);
    EXPECT_EQ(calls, std::vector<std::string>{"A=1"});
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"A=1", "B=2"}));
    Frames(1);
    // Only the first colon separates name from data, so C:3:4 arrives as 3:4.
    EXPECT_EQ(calls, (std::vector<std::string>{"A=1", "B=2", "C=3:4"}));
}

TEST_F(PumpTest, MessageWithoutHandlerIsDroppedNotKept) {
    Connect();
    peer.Send("Late:1<eof>");
    ASSERT_TRUE(WaitUntil([] { return Client::QueuedCount() == 1; }));
    Frames(1);
    // The handler comes one frame too late; the further frames show that the message was not put
    // aside for it.
    Record("Late");
    Frames(3);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Client::QueuedCount(), 0u);
}

TEST_F(PumpTest, ThrowingHandlerIsLoggedWithoutPayloadAndNextMessageComesNextFrame) {
    Connect();
    LogLines log;
    Client::On(
        "Bad", [](const std::string&) { throw std::runtime_error("broken"); }, true);
    Record("Good");
    peer.Send("Bad:secret-token<eof>Good:1<eof>");
    ASSERT_TRUE(WaitUntil([] { return Client::QueuedCount() == 2; }));
    Frames(1);
    EXPECT_EQ(log.Count("Handler of \"Bad\" failed: broken"), 1);
    EXPECT_EQ(log.Count("secret-token"), 0);
    // The failed message still uses up its frame: Good is not delivered until the next one.
    EXPECT_TRUE(calls.empty());
    Frames(1);
    EXPECT_EQ(calls, std::vector<std::string>{"Good=1"});
}

TEST_F(PumpTest, ConnectedIsReportedOncePerConnectionEvenWhenInitServerRepeats) {
    Connect();
    Frames(5);
    // InitServer on a live connection must not lead to a second report.
    Client::InitServer();
    Frames(5);
    EXPECT_EQ(results, std::vector<ConnectingStatus>{ConnectingStatus::Connected});
    // A new connection after a loss is reported again.
    peer.CloseClient();
    ASSERT_TRUE(WaitUntil([] { return Client::ConnectingStat() == ConnectingStatus::Noun; }));
    // Lets the pump notice the loss before the next attempt starts.
    Frames(2);
    Connect();
    EXPECT_EQ(results, (std::vector<ConnectingStatus>{ConnectingStatus::Connected,
                                                      ConnectingStatus::Connected}));
}

TEST_F(PumpTest, ServerClosingLeadsToOneDisconnectedCall) {
    Connect();
    peer.CloseClient();
    ASSERT_TRUE(WaitUntil([] { return Client::ConnectingStat() == ConnectingStatus::Noun; }));
    // Several frames run, so a callback repeated on every frame would be counted more than once.
    Frames(5);
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(ClientListener::SuccessInvoke());
    EXPECT_FALSE(listener->Pumping());
}

TEST_F(PumpTest, RefusedAttemptReportsConnectionErrorOnceAndNoDisconnect) {
    // Replaces the peer's port before the attempt, so the connection is refused.
    listener->port = testing_support::ClosedPort();
    Client::InitServer();
    ASSERT_TRUE(
        WaitUntil([] { return Client::ConnectingStat() == ConnectingStatus::ConnectionError; }));
    Frames(5);
    EXPECT_EQ(results, std::vector<ConnectingStatus>{ConnectingStatus::ConnectionError});
    // Disconnected is for losing an established connection, and this attempt never became one.
    EXPECT_EQ(disconnects, 0);
}

TEST_F(PumpTest, ControllerConnectsToItsListenersAddress) {
    // A wrong port set beforehand shows that the controller overwrites it with its listener's
    // port. The test never calls InitServer; the controller starts the attempt itself during the
    // frame below.
    Client::Port = 1;
    auto* c = engine.CreateObject("Controller")->AddComponent<ClientController>();
    c->listener = listener;
    Frames(1);
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(WaitUntil([] { return Client::ConnectingStat() == ConnectingStatus::Connected; }));
    Frames(1);
    EXPECT_EQ(Client::Port, peer.Port());
    // The controller's do-nothing listener sits beside the test's.
    EXPECT_EQ(results, std::vector<ConnectingStatus>{ConnectingStatus::Connected});
}

struct IdleTest : PumpTest {
    AutoDisconnect* idle = nullptr;
    engine::Object* lostPanel = nullptr;
    void SetUp() override {
        // The manual clock must be running before the base SetUp creates components and runs a
        // frame, so that no time is taken from the system clock.
        engine::Time::UseManualNow(std::chrono::system_clock::now());
        PumpTest::SetUp();
        auto* ui = engine.CreateObject("Disconnected");
        auto* d = ui->AddComponent<DisConnected>();
        lostPanel = ui->AddChild("panel");
        // The panel starts hidden, so finding it active later means a loss was shown.
        lostPanel->SetActive(false);
        d->panel = lostPanel;
        idle = engine.CreateObject("AutoDisconnect")->AddComponent<AutoDisconnect>();
        Frames(1);
    }
    void TearDown() override {
        // The base cleans up while the manual clock still holds; the system clock comes back last.
        PumpTest::TearDown();
        engine::Time::UseSystemNow();
    }
};

TEST_F(IdleTest, ClosesOnceAfterIdleTimeAndShowsTheLostPanel) {
    LogLines log;
    Connect();
    // The limit is 12 s. Two spells of 11 s with a touch between them stay below it, though they
    // add up to 22; the further 1.5 s makes 12.5 since the touch and closes the connection.
    RunFor(11);
    // A touch restarts the idle time.
    backend.Inject({engine::InputKind::PointerDown, 10, 10});
    Frames(1);
    backend.Inject({engine::InputKind::PointerUp, 10, 10});
    RunFor(11);
    EXPECT_EQ(Client::ConnectingStat(), ConnectingStatus::Connected);
    RunFor(1.5);
    EXPECT_EQ(Client::ConnectingStat(), ConnectingStatus::Noun);
    Frames(2);
    EXPECT_EQ(log.Count("Auto disconnected after 00:00:12"), 1);
    EXPECT_TRUE(lostPanel->ActiveSelf());
    EXPECT_EQ(disconnects, 1);
    EXPECT_TRUE(peer.SeesClose());
    // It never acts again in this run.
    Connect();
    // 20 s is well past the limit, so a second closing would show here.
    RunFor(20);
    EXPECT_EQ(Client::ConnectingStat(), ConnectingStatus::Connected);
    EXPECT_EQ(log.Count("Auto disconnected after"), 1);
}

TEST_F(IdleTest, AServerFloodingTheQueueLosesTheConnectionAndShowsTheLostPanel) {
    LogLines log;
    Connect();
    // A handler is registered so that the empty call list at the end proves no message was handed
    // over.
    Record("Zz");
    std::string chunk;
    // The chunk holds 4096 messages. Each counts in the queue as its 4 bytes of text plus
    // QueuedMessageCost, so the repeat count below comes to about twice MaxQueuedBytes. The result
    // of SendRepeated is not checked, as the client is expected to close part way.
    for (int i = 0; i < 4096; ++i) chunk += "Zz:1<eof>";
    // Far more than the queue holds, while no frame runs to hand any over.
    peer.SendRepeated(chunk, 2 * Client::MaxQueuedBytes / (4096 * (4 + Client::QueuedMessageCost)));
    ASSERT_TRUE(WaitUntil([] { return Client::ConnectingStat() == ConnectingStatus::Noun; }));
    Frames(3);
    EXPECT_EQ(log.Count("Server messages past"), 1);
    EXPECT_TRUE(lostPanel->ActiveSelf());
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(listener->Pumping());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(peer.SeesClose());
}

// A sleeping loop (as the app's: it sleeps as long as the engine says nothing is due)
// still wakes when the idle spell is over, and closes then.
TEST_F(IdleTest, ASleepingLoopWakesWhenTheIdleSpellEnds) {
    Connect();
    Frames(2);
    const double start = engine::Time::unscaledTime();
    // The wake limit keeps the loop finite if the connection never closes.
    for (int wakes = 0; wakes < 20 && Client::ConnectingStat() == ConnectingStatus::Connected;
         ++wakes) {
        // With nothing else due, the sleeps would be 5, 5 and about 2 s. If the engine did not
        // announce the end of the idle spell, the third sleep would overshoot to 15 s and fail the
        // tolerance below.
        const double due = std::min(engine.NextDueIn(), 5.0);  // the app's longest sleep
        engine.SkipIdle(due);
        Frames(1);
    }
    EXPECT_EQ(Client::ConnectingStat(), ConnectingStatus::Noun);
    EXPECT_NEAR(engine::Time::unscaledTime() - start, 12, 0.1) << "closed when the 12 s were up";
}

// Typing on the physical keyboard counts as activity, as a touch does.
TEST_F(IdleTest, PhysicalKeysKeepTheConnection) {
    Connect();
    const engine::InputEvent keys[] = {{engine::InputKind::Text, 0, 0, "س"},
                                       {engine::InputKind::Backspace},
                                       {engine::InputKind::Enter}};
    for (int round = 0; round < 3; ++round)
        for (const auto& k : keys) {
            // Nine gaps of 8 s make the 72 s. Each is under the 12 s limit, but if one kind of key
            // did not count, the gap around it would be 16 s and the connection would close.
            RunFor(8);
            backend.Inject(k);
            Frames(1);
        }
    EXPECT_EQ(Client::ConnectingStat(), ConnectingStatus::Connected) << "72 s of typing";
    RunFor(13);
    EXPECT_EQ(Client::ConnectingStat(), ConnectingStatus::Noun) << "then 13 s of nothing";
}

// A loss shown in one scene shows again in the next until a new attempt starts.
TEST_F(IdleTest, TheLostPanelFollowsIntoTheNextSceneUntilTheNextAttempt) {
    Connect();
    RunFor(13);
    ASSERT_TRUE(lostPanel->ActiveSelf());
    engine::Object* nextPanel = nullptr;
    // The builder runs on each load and points nextPanel at the new scene's panel, so the pointer
    // must be read again after every LoadScene.
    engine.RegisterScene("next", 7, [&](engine::Scene& s) {
        auto* ui = s.CreateRoot("Disconnected");
        nextPanel = ui->AddChild("panel");
        nextPanel->SetActive(false);
        ui->AddComponent<DisConnected>()->panel = nextPanel;
    });
    engine.LoadScene("next");
    Frames(2);
    ASSERT_NE(nextPanel, nullptr);
    EXPECT_TRUE(nextPanel->ActiveSelf());
    // Works in the new scene because the listener's object survives scene changes.
    Connect();
    engine.LoadScene("next");
    Frames(2);
    EXPECT_FALSE(nextPanel->ActiveSelf()) << "a new attempt forgets the loss";
}

TEST_F(IdleTest, ReconnectKeepsOnlyProcessHandlersAndRestartsFromSceneZero) {
    int built = 0;
    // Index 0 is the scene Reconnect goes back to; the counter shows that it is built exactly
    // once.
    engine.RegisterScene("Start", 0, [&](engine::Scene&) { ++built; });
    auto* keep = engine.CreateObject("Keep");
    // Even an object with this tag that is kept across loads must be gone after Reconnect, unlike
    // in an ordinary scene change.
    keep->SetTag("Undestroyable");
    keep->SetDontDestroyOnLoad(true);
    Connect();
    Record("Screen", true);
    Record("Process", false);
    idle->Reconnect();
    Frames(2);
    EXPECT_EQ(Client::ConnectingStat(), ConnectingStatus::Noun);
    using Keys = std::vector<std::pair<std::string, bool>>;
    // Keys are stored with their colon, so the handler recorded as Process is listed as Process:
    // here.
    EXPECT_EQ(Client::RegisteredKeys(), (Keys{{"Process:", false}}));
    EXPECT_EQ(engine.ActiveSceneName(), "Start");
    EXPECT_EQ(built, 1);
    EXPECT_EQ(engine.Find("Keep"), nullptr);
}

}  // namespace
