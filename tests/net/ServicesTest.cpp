// Keep-alive, server clock, ping, the server-opened console and the test stream
// on a headless engine.
#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <thread>

#include "../engine/EngineFixture.h"
#include "ScriptedPeer.h"
#include "engine/Controls.h"
#include "engine/Log.h"
#include "net/Client.h"
#include "net/ClientListener.h"
#include "net/Console22.h"
#include "net/ControlConsoleFromServer.h"
#include "net/GetPing.h"
#include "net/Logger.h"
#include "net/PingPong.h"
#include "net/ServerTime.h"
#include "net/TestPackageLost.h"

using namespace TcpClientKit;
using testing_support::ScriptedPeer;
using testing_support::WaitUntil;

namespace {

// Base for the service tests. Client is static, so it is reset on both sides of a test to keep
// handlers and connections from leaking into the next one.
struct Services : EngineFixture {
    void SetUp() override {
        Client::Reset();
        StartEmptyScene();
    }
    void TearDown() override { Client::Reset(); }

    // Creates a listener for the peer and returns once both ends are connected. The port has to be
    // set before the first frame and InitServer.
    void ConnectTo(ScriptedPeer& peer) {
        auto* l = engine.CreateObject("ClientListener")->AddComponent<ClientListener>();
        l->port = peer.Port();
        Frames(1);
        Client::InitServer();
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(
            WaitUntil([] { return Client::ConnectingStat() == ConnectingStatus::Connected; }));
    }
};

TEST_F(Services, KeepAliveSendsPingEveryFiveSecondsOnceConnected) {
    engine.CreateObject("PingPong")->AddComponent<PingPong>();
    RunFor(7);  // not connected yet: nothing to send
    ScriptedPeer peer;
    ConnectTo(peer);
    // The count starts at the connection, not at the component's creation 7 s earlier. At 4.9 s
    // nothing has been sent, and at 5.1 s the first ping is out.
    RunFor(4.9);
    // This read is expected to fail, so it gets 20 ms instead of the default 3 s.
    EXPECT_FALSE(peer.ReadUntil("Ping:", 20));
    RunFor(0.2);
    ASSERT_TRUE(peer.ReadUntil("Ping:<eof>"));
    // Brings the total to 15.1 s, past the pings at 5, 10 and 15 s. Comparing the whole received
    // text rules out a fourth.
    RunFor(10);
    ASSERT_TRUE(peer.ReadUntil("Ping:<eof>Ping:<eof>Ping:<eof>"));
    EXPECT_EQ(peer.received, "Ping:<eof>Ping:<eof>Ping:<eof>");
    using Keys = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(Client::RegisteredKeys(), (Keys{{"Pong:", false}}));
}

// Adds the server clock and collects the errors it shows.
struct Clock : Services {
    ServerTime* clock = nullptr;
    std::vector<std::string> errors;
    void SetUp() override {
        Services::SetUp();
        ServerTime::showError = [this](const std::string& m) { errors.push_back(m); };
        clock = engine.CreateObject("ServerTime")->AddComponent<ServerTime>();
        Frames(1);
    }
    void TearDown() override {
        // showError is static and its lambda captures this fixture, so it must be cleared before
        // the fixture goes away.
        ServerTime::showError = nullptr;
        Services::TearDown();
    }
    // A tick is 100 ns, counted from the start of year 1, so one second is 10,000,000 ticks.
    static constexpr std::int64_t kTicks = 639335862440000000LL;  // 2026-12-23 01:30:44
};

TEST_F(Clock, ValidTicksSetTheClockWhichAdvancesWithRealTime) {
    EXPECT_EQ(ServerTime::Instance(), clock);
    EXPECT_EQ(clock->Time().Ticks(), 0);
    // Dispatch calls the handler directly, so this needs neither a connection nor a frame.
    ASSERT_TRUE(Client::Dispatch("ServerTime:" + std::to_string(kTicks)));
    EXPECT_EQ(clock->Time().ToString(), "2026-12-23 01:30:44");
    RunFor(10);
    EXPECT_EQ(clock->Time().ToString(), "2026-12-23 01:30:54");
    // Game time scale does not change it.
    engine::Time::SetTimeScale(0);
    RunFor(3);
    engine::Time::SetTimeScale(1);
    EXPECT_EQ(clock->Time().ToString(), "2026-12-23 01:30:57");
}

TEST_F(Clock, BadPayloadShowsTheErrorAndKeepsCountingFromTheOldValue) {
    clock->UpdateServerTime(std::to_string(kTicks));
    RunFor(2);
    // In order: not a number, empty, too large for 64 bits, negative, and the first tick count
    // past the year 9999.
    for (const char* bad : {"soon", "", "99999999999999999999", "-5", "3155378976000000000"}) {
        SCOPED_TRACE(bad);
        errors.clear();
        const auto before = clock->Time();
        clock->UpdateServerTime(bad);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_FALSE(errors[0].empty());
        // A rejected payload must leave the clock as it was, not set it to zero or to a partly
        // parsed number.
        EXPECT_EQ(clock->Time(), before);
    }
    // errors is cleared for each payload, so this is the message for the last one, which is a
    // readable number but out of range.
    EXPECT_EQ(errors.back().find("Ticks"), 0u);
    const auto before = clock->Time();
    // Just over one second, so exactly one step falls inside. It shows that the counting started
    // by the good value is still running.
    RunFor(1.02);
    EXPECT_EQ((clock->Time() - before).Ticks(), Tools::TicksPerSecond);
}

TEST_F(Clock, SecondUpdateRestartsTheOneSecondRhythm) {
    clock->UpdateServerTime(std::to_string(kTicks));
    // The first rhythm would step at 1.0 s. The second update at 0.5 s moves the next step to 1.5
    // s, so at 1.4 s the value is still +100, at 1.6 s it is +101 and at 2.6 s it is +102. A
    // leftover first routine would add steps of its own.
    RunFor(0.5);
    clock->UpdateServerTime(std::to_string(kTicks + 100 * Tools::TicksPerSecond));
    RunFor(0.9);
    EXPECT_EQ(clock->Time().Ticks(), kTicks + 100 * Tools::TicksPerSecond);
    RunFor(0.2);
    EXPECT_EQ(clock->Time().Ticks(), kTicks + 101 * Tools::TicksPerSecond);  // only one routine
    RunFor(1);
    EXPECT_EQ(clock->Time().Ticks(), kTicks + 102 * Tools::TicksPerSecond);
}

// Answers the sequence numbers the test releases; nothing by default.
class ScriptedPinger : public IPinger {
  public:
    bool open = true;
    std::vector<std::uint16_t> sent;
    std::vector<std::uint16_t> toAnswer;
    // With open set to false this reports a failure and its reason, like a system that does not
    // allow pings.
    bool Open(const std::string&, std::string& error) override {
        if (!open) error = "refused";
        return open;
    }
    bool SendEcho(std::uint16_t s) override {
        sent.push_back(s);
        return true;
    }
    // Hands the answers over and leaves the list empty, so an answer is given once unless the test
    // sets it again.
    std::vector<std::uint16_t> TakeAnswers() override { return std::exchange(toAnswer, {}); }
};

// A ping component on a scripted pinger, started with these limits.
struct Ping : Services {
    // Does not own the pinger; the component does, so this is usable as long as the component
    // lives.
    ScriptedPinger* pinger = nullptr;
    GetPing* Start(int maxInFlight, double timeoutSeconds) {
        auto owned = std::make_unique<ScriptedPinger>();
        pinger = owned.get();
        auto* o = engine.CreateObject("Ping");
        // The object stays inactive until the pinger and limits are in place. Otherwise the
        // component could start with its own pinger and default limits.
        o->SetActive(false);
        auto* ping = o->AddComponent<GetPing>();
        ping->SetPinger(std::move(owned));
        ping->maxInFlight = maxInFlight;
        ping->timeoutSeconds = timeoutSeconds;
        o->SetActive(true);
        return ping;
    }
};

TEST_F(Ping, KeepsUnansweredEchoesWithinTheBoundAndTimesThemOut) {
    auto* ping = Start(3, 1.0);
    auto* p = pinger;
    RunFor(0.5);
    // Half a second is within the 1 s time limit, so the first three echoes still fill the bound
    // and no fourth may be sent.
    EXPECT_EQ(ping->InFlight(), 3);
    EXPECT_EQ(p->sent.size(), 3u);
    RunFor(1.0);  // the first three time out and new ones go
    EXPECT_LE(ping->InFlight(), 3);
    EXPECT_GT(p->sent.size(), 3u);
    // An answer completes its measurement and sets the last time.
    p->toAnswer = {p->sent.back()};
    Frames(3);
    EXPECT_GE(ping->ping_time, 0);
    EXPECT_LE(ping->InFlight(), 3);
}

// Echoes go out and come back every fixed step; the log hears only of the ones that time out.
TEST_F(Ping, WritesNoLogLinePerStep) {
    std::mutex m;
    std::vector<std::string> lines;
    auto t = engine::Log::Subscribe([&](const engine::LogLine& l) {
        std::lock_guard g(m);
        lines.push_back(l.message);
    });
    auto* ping = Start(NetSettings::Current().pingMaxInFlight, 0.5);
    auto* p = pinger;
    for (int i = 0; i < 50; ++i) {
        // The list includes numbers answered in earlier steps, so repeated answers must also pass
        // without a log line.
        p->toAnswer = p->sent;  // everything sent so far comes back
        Frames(1);
    }
    // Taken before the silent second, so it counts echoes sent while answers were still coming in.
    const std::size_t answered = p->sent.size();
    p->toAnswer.clear();
    RunFor(1.0);  // now nothing answers: the unanswered ones time out
    engine::Log::Unsubscribe(t);
    EXPECT_GT(answered, 10u);
    std::lock_guard g(m);
    std::vector<std::string> others;
    for (const auto& l : lines)
        if (l.find("TIMED OUT") == std::string::npos) others.push_back(l);
    // front() on an empty list would be invalid, but the streamed message is evaluated only when
    // the check fails, and then the list has an entry.
    EXPECT_TRUE(others.empty()) << others.size() << " lines, the first: " << others.front();
    // The silent second covers two time limits of 0.5 s. Three full sets of echoes leave room for
    // one more at the edge, while a line per step could go beyond that.
    EXPECT_LE(lines.size(), static_cast<std::size_t>(ping->maxInFlight) * 3);
}

TEST_F(Services, PingUnavailableIsLoggedOnceAndSendsNothing) {
    std::mutex m;
    int lines = 0;
    auto t = engine::Log::Subscribe([&](const engine::LogLine& l) {
        std::lock_guard g(m);
        lines += l.message.starts_with("Ping unavailable");
    });
    std::vector<ScriptedPinger*> pingers;
    // Two components meet the same failure, so a line logged per component would be counted twice.
    for (int i = 0; i < 2; ++i) {
        auto pinger = std::make_unique<ScriptedPinger>();
        pinger->open = false;
        pingers.push_back(pinger.get());
        auto* o = engine.CreateObject("Ping");
        o->SetActive(false);
        o->AddComponent<GetPing>()->SetPinger(std::move(pinger));
        o->SetActive(true);
    }
    RunFor(0.2);
    engine::Log::Unsubscribe(t);
    EXPECT_LE(lines, 1);  // once per process; an earlier test may have logged it already
    for (auto* p : pingers) EXPECT_TRUE(p->sent.empty());
}

TEST_F(Services, SystemPingToLoopbackCompletesOrSaysItIsUnavailable) {
    auto* ping = engine.CreateObject("Ping")->AddComponent<GetPing>();
    ping->serverIp = "127.0.0.1";
    // Uses the real system ping, so real time has to pass between frames. The loop ends when a
    // time is measured or the ping is unavailable, and after 100 rounds at the latest.
    for (int i = 0; i < 100 && ping->Available() && ping->ping_time == 0; ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!ping->Available()) GTEST_SKIP() << "unprivileged ICMP not allowed here";
    EXPECT_GE(ping->ping_time, 0);
}

// Adds a console and runs one frame, so that its window and buttons exist before a test looks them
// up by path.
struct ConsoleTest : Services {
    Console22* console = nullptr;
    engine::Object* consoleObject = nullptr;
    void SetUp() override {
        Services::SetUp();
        consoleObject = engine.CreateObject("Console");
        console = consoleObject->AddComponent<Console22>();
        Frames(1);
    }
};

TEST_F(ConsoleTest, ServerOpensTheHiddenConsoleWithAnyPayload) {
    // Hidden first, so that the message has something to change.
    consoleObject->SetActive(false);
    auto* c = engine.CreateObject("Control")->AddComponent<ControlConsoleFromServer>();
    c->console = consoleObject;
    Frames(1);
    EXPECT_TRUE(Client::Dispatch("ShowConsole:whatever"));
    EXPECT_TRUE(consoleObject->ActiveSelf());
    // A second message, this time with an empty payload, must leave the console open: it opens and
    // does not toggle.
    EXPECT_TRUE(Client::Dispatch("ShowConsole:"));
    EXPECT_TRUE(consoleObject->ActiveSelf());
    using Keys = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(Client::RegisteredKeys(), (Keys{{"ShowConsole:", false}}));
}

TEST_F(ConsoleTest, PastTheLimitTheListEmptiesAndTheNewLineIsTheOnlyEntry) {
    console->Clear();
    // The limit is tested before a line is added. With 1000 entries one more still fits, which
    // gives 1001, and the line after that empties the list before it goes in.
    for (int i = 0; i < 1001; ++i)
        console->HandleLog("l" + std::to_string(i), "", engine::LogType::Log);
    EXPECT_EQ(console->Logs().size(), 1001u);
    console->HandleLog("next", "", engine::LogType::Warning);
    ASSERT_EQ(console->Logs().size(), 1u);
    EXPECT_EQ(console->Logs()[0].message, "next");
    Frames(1);
    EXPECT_EQ(console->DrawnLines(), std::vector<std::string>{"next"});
}

TEST_F(ConsoleTest, CollapseHidesRepeatsOfThePreviousMessageOnly) {
    console->Clear();
    for (const char* m : {"a", "a", "b", "a", "a"}) console->HandleLog(m, "", engine::LogType::Log);
    Frames(1);
    EXPECT_EQ(console->DrawnLines(), (std::vector<std::string>{"a", "a", "b", "a", "a"}));
    // Collapse compares a line with the one just before it, so a, a, b, a, a becomes a, b, a. The
    // third 'a' stays because 'b' stands in between.
    engine.Find("Console/Window/CollapseToggle")->GetComponent<engine::Button>()->Click();
    Frames(1);
    EXPECT_EQ(console->DrawnLines(), (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(console->VisibleLogs().size(), 3u);
    // Still collapsed: this 'a' repeats the last message and stays hidden, while 'c' is drawn.
    console->HandleLog("a", "", engine::LogType::Log);
    console->HandleLog("c", "", engine::LogType::Log);
    Frames(1);
    EXPECT_EQ(console->DrawnLines(), (std::vector<std::string>{"a", "b", "a", "c"}));
}

TEST_F(ConsoleTest, ShowsLogLinesFromEveryThreadColouredBySeverity) {
    console->Clear();
    std::thread t([] {
        for (int i = 0; i < 200; ++i) engine::Log::Warning("w" + std::to_string(i));
    });
    for (int i = 0; i < 200; ++i) engine::Log::Error("e" + std::to_string(i));
    // The thread is joined before the exception is logged, so that line is certain to be the last.
    // The total is 200 warnings, 200 errors and this one: 401.
    t.join();
    engine::Log::Exception("boom", "\n  at frame");
    Frames(1);
    const auto logs = console->Logs();
    ASSERT_EQ(logs.size(), 401u);
    // The stack text is appended to the message as it stands; the line break comes from the
    // caller's own string.
    EXPECT_EQ(console->DrawnLines().back(), "boom\n  at frame");
    auto* last = engine.Find("Console/Window/Scroll View/Content")->Children().back().get();
    EXPECT_EQ(last->GetComponent<engine::Text>()->GetColor(),
              Console22::LogTypeColor(engine::LogType::Exception));
    EXPECT_EQ(Console22::LogTypeColor(engine::LogType::Warning),
              (engine::Color{1, 0.92f, 0.016f, 1}));
    EXPECT_EQ(Console22::LogTypeColor(engine::LogType::Log), (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(Console22::LogTypeColor(engine::LogType::Error), (engine::Color{1, 0, 0, 1}));
}

TEST_F(ConsoleTest, ButtonsClearActivateAndTheTitleBarDrags) {
    auto* extra = engine.CreateObject("Extra");
    extra->SetActive(false);
    console->activateList = {extra};
    // Gives the list at least one line, so that the clear button has something to remove.
    engine::Log::Info("something");
    engine.Find("Console/Window/CloseButton")->GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(extra->ActiveSelf());
    engine.Find("Console/Window/ClearButton")->GetComponent<engine::Button>()->Click();
    Frames(1);
    EXPECT_TRUE(console->DrawnLines().empty());
    // Dragging the title strip moves the window by the pointer's travel.
    backend.Inject({engine::InputKind::PointerDown, 500, 10});
    Frames(1);
    for (float y : {40.f, 70.f, 100.f, 202.f}) {
        // The pointer goes from (500, 10) to (596, 202), and x moves half as far as y: (202 - 10)
        // / 2 = 96. The window must therefore end up moved by 96 and 192.
        backend.Inject({engine::InputKind::PointerMove, 500 + (y - 10) / 2, y});
        Frames(1);
    }
    backend.Inject({engine::InputKind::PointerUp, 596, 202});
    Frames(2);
    auto p = engine.Find("Console/Window")->AnchoredPosition();
    EXPECT_NEAR(p.x, 96, 0.5);
    EXPECT_NEAR(p.y, 192, 0.5);
    // Inactive, it takes no lines; active again, it does.
    consoleObject->SetActive(false);
    engine::Log::Info("while hidden");
    consoleObject->SetActive(true);
    engine::Log::Info("shown");
    ASSERT_EQ(console->Logs().size(), 1u);
    EXPECT_EQ(console->Logs()[0].message, "shown");
}

TEST_F(ConsoleTest, WindowFollowsScreenFractionsAndScrollsToTheNewestLine) {
    // Position and size are fractions of the 1080 by 1920 screen: 0.05 puts the corner at 54 and
    // 96, and 0.9 makes the window 972 by 1728.
    console->windowPosX = 0.05f;
    console->windowPosY = 0.05f;
    console->windowWith = 0.9f;
    console->windowHeight = 0.9f;
    for (int i = 0; i < 60; ++i) engine::Log::Info("line " + std::to_string(i));
    Frames(3);
    engine::RectF window, view, newest, oldest;
    for (const auto& d : engine.BuildDrawList()) {
        if (d.kind == engine::DrawKind::Text && d.text == "line 59") newest = d.rect;
        if (d.kind == engine::DrawKind::Text && d.text == "line 0") oldest = d.rect;
        if (d.kind == engine::DrawKind::Text && d.clipped) view = d.clip;
        // The first rectangle drawn is taken as the window; once its width is set, later ones are
        // ignored.
        if (d.kind == engine::DrawKind::Rect && window.w == 0) window = d.rect;
    }
    EXPECT_FLOAT_EQ(window.x, 0.05f * 1080);
    EXPECT_FLOAT_EQ(window.y, 0.05f * 1920);
    EXPECT_FLOAT_EQ(window.w, 0.9f * 1080);
    EXPECT_FLOAT_EQ(window.h, 0.9f * 1920);
    ASSERT_GT(view.h, 0);
    EXPECT_GE(newest.y, view.y);
    // The half pixel allows for rounding in the layout.
    EXPECT_LE(newest.y + newest.h, view.y + view.h + 0.5f);
    EXPECT_LT(oldest.y, view.y);  // scrolled past the oldest lines
    EXPECT_EQ(newest.w, view.w);
}

TEST_F(Services, TestStreamSendsGrowingRandomMessagesEveryTenthOfASecond) {
    ScriptedPeer peer;
    ConnectTo(peer);
    auto* o = engine.CreateObject("Test");
    auto* panel = o->AddChild("Panel");
    panel->SetActive(false);
    auto* count = panel->AddChild("Count")->AddComponent<engine::Text>();
    auto* test = o->AddComponent<TestPackageLost>();
    test->panel = panel;
    test->countText = count;
    Frames(1);
    test->StartTest();
    EXPECT_TRUE(panel->ActiveSelf());
    // Messages go out at 0, 0.1, 0.2 and 0.3 s, so 0.35 s holds four of them, with lengths 5, 6, 7
    // and 8.
    RunFor(0.35);
    ASSERT_TRUE(peer.ReadUntil("<eof>Test:", 2000));
    ASSERT_TRUE(WaitUntil([&] {
        // The bodies hold only letters, digits and punctuation, so this byte is not found. The
        // call serves to collect whatever arrives within 5 ms.
        peer.ReadUntil("\x01", 5);
        return std::count(peer.received.begin(), peer.received.end(), '>') >= 4;
    }));
    std::vector<std::size_t> lengths;
    std::size_t at = 0;
    while ((at = peer.received.find("Test:", at)) != std::string::npos) {
        const std::size_t end = peer.received.find("<eof>", at);
        // Skips the five characters of "Test:" and stops before the terminator.
        const std::string body = peer.received.substr(at + 5, end - at - 5);
        for (char c : body)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || std::ispunct(c));
        // A '<' in the random text could form a terminator and cut the message short.
        EXPECT_EQ(body.find('<'), std::string::npos);
        lengths.push_back(body.size());
        at = end;
    }
    EXPECT_EQ(lengths, (std::vector<std::size_t>{5, 6, 7, 8}));
    EXPECT_EQ(count->GetText(), "4");
}

TEST_F(Services, TestStreamLengthStopsAtTheMaximum) {
    auto* test = engine.CreateObject("Test")->AddComponent<TestPackageLost>();
    Frames(1);
    test->StartTest();  // never connected: each send fails and is logged
    // At one message per tenth of a second this is time for about 1100, each one character longer
    // than the last. The length grows although the sends fail, and must then stay at the maximum.
    RunFor(110, 0.1);
    EXPECT_EQ(test->Length(), TestPackageLost::MaxLength);
}

TEST_F(Services, LoggerButtonWritesItsLine) {
    std::mutex m;
    std::vector<std::string> lines;
    auto t = engine::Log::Subscribe([&](const engine::LogLine& l) {
        std::lock_guard g(m);
        lines.push_back(l.message);
    });
    auto* logger = engine.CreateObject("Logger")->AddComponent<Logger>();
    Frames(1);
    // Calls the action by its name, as a button set up with that name would.
    EXPECT_TRUE(logger->CallAction("ClickedBtn", {}));
    // The callback refers to local variables, so it is removed before they are read and go out of
    // scope.
    engine::Log::Unsubscribe(t);
    EXPECT_EQ(lines, std::vector<std::string>{"Clicked!"});
}

}  // namespace
