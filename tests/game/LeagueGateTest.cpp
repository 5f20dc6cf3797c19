// The league in the real menu: the mode-B gate and its day rollover against the
// server's clock, the day counter, the alerts on the locked entry, the quit time, and
// the countdown behind the two remote values.
#include <gtest/gtest.h>

#include <map>

#include "MatchFixture.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "game/IsfahanModeLock.h"
#include "game/LeagueTime.h"
#include "game/VozorozModeCountdown.h"
#include "net/ServerTime.h"
#include "platform/RemoteConfig.h"
#include "ui/MessageBox.h"
#include "ui/PanelManager.h"

namespace {

using Manager::Game::IsfahanModeLock;
using Manager::Game::VozorozModeCountdown;

// Stands in for the remote values so a test decides when they arrive. Fetch only counts the
// requests and brings nothing back, so listeners hear of values only when the test calls Deliver.
struct ScriptedRemote : Platform::RemoteConfig {
    std::map<std::string, std::string> values;
    int fetched = 0;
    std::string GetString(const std::string& key, const std::string& def) const override {
        auto it = values.find(key);
        return it == values.end() ? def : it->second;
    }
    void Fetch() override { ++fetched; }
    // The map is replaced whole, not merged, so a key left out of the new set falls back to the
    // caller's default. The values are in place before the event fires, because a listener reads
    // them back through GetString.
    void Deliver(std::map<std::string, std::string> v) {
        values = std::move(v);
        ValuesUpdated.Invoke();
    }
};

const char* kSheet = "League/Sheet/Card";

// SetUp does not open a scene. Each test calls OpenMenu itself, after it has settled serverNow and
// chosen the counters, since the menu depends on both.
struct League : MatchFixture {
    ScriptedRemote remote;
    Tools::DateTime serverNow = Tools::DateTime::FromDate(2026, 12, 24, 15, 30, 0);

    void SetUp() override {
        engine::Prefs::DeleteAll();
        // These two are statics and outlive a test. The 2 is neither the 0 nor the 1 the tests
        // deliver, so the league entry begins closed with no countdown showing.
        VozorozModeCountdown::beforeEyd = VozorozModeCountdown::temp = 2;
        Platform::RemoteConfig::Install(&remote);
    }
    // remote is a member of this fixture, so its pointer is taken out before the object dies. The
    // manual clock and the Prefs are shared too, and would otherwise leak into the next test.
    void TearDown() override {
        Platform::RemoteConfig::Install(nullptr);
        engine::Prefs::DeleteAll();
        engine::Time::UseSystemNow();
        MatchFixture::TearDown();
    }
    // The menu with these counters, and the server's clock at `serverNow`.
    void OpenMenu(int modeA, int modeB, const std::string& dateQuit = "") {
        // The counters and the quit date go into Prefs before Open loads the menu, so they are
        // there whenever the scene first reads them. An empty dateQuit writes no key at all, which
        // is how a player who never quit looks.
        engine::Prefs::SetInt("modeA", modeA);
        engine::Prefs::SetInt("modeB", modeB);
        if (!dateQuit.empty()) engine::Prefs::SetString("dateQuit", dateQuit);
        // The device's calendar agrees with the server's.
        const auto epoch = Tools::DateTime::FromDate(1970, 1, 1);
        // The tick difference from 1970 becomes whole seconds for the system clock: 12/24/2026
        // 15:30:00 is 20811 days and 55800 seconds, so 1798126200.
        engine::Time::UseManualNow(
            std::chrono::system_clock::time_point{} +
            std::chrono::seconds((serverNow - epoch).Ticks() / Tools::TicksPerSecond));
        engine.RegisterScene("BMode", 6, [](engine::Scene& s) { s.CreateRoot("Canvas"); });
        Open("Menu");
        auto* clock = engine.CreateObject("Server Clock")->AddComponent<TcpClientKit::ServerTime>();
        // The server clock is added and set only after the menu is open, so the lock has to wait
        // for it. The run that follows gives it that time, and Ready() confirms it before a test
        // looks at the sheet.
        clock->SetTime(serverNow);
        RunFor(1.2);
        ASSERT_TRUE(Lock()->Ready());
        // The sheet as the league entry opens it.
        Tools::PanelManager::Instance->ShowPanel("League");
        Frames(1);
    }
    IsfahanModeLock* Lock() { return engine.Find("League")->GetComponent<IsfahanModeLock>(); }
    engine::Button* PlayB() {
        return engine.Find(std::string(kSheet) + "/Mode B/Play")->GetComponent<engine::Button>();
    }
    // A mark is judged by its red channel alone: below one half counts as grey.
    bool Grey(const engine::Image* mark) { return mark->GetColor().r < 0.5f; }
    int GreyMarks() {
        int n = 0;
        for (auto* m : Lock()->linesB) n += Grey(m);
        return n;
    }
    // Gathers the messages still waiting and the one on the box, so a search finds a message
    // whether or not it has moved from the list to the screen. Without a box the result is empty.
    std::string Queued() {
        auto* mb = Tools::MessageBox::Instance;
        std::string all;
        if (mb)
            for (auto& m : mb->messagesList) all += m.Text + "\n";
        if (mb && mb->messageText) all += mb->messageText->GetText();
        return all;
    }
};

// expectA also tells whether a reset happened: with 0 both counters must be 0, otherwise mode A
// keeps its 4 and mode B its 2. The year-old case shows that the whole date is compared, not just
// day and month.
TEST_F(League, TheCountersResetOnlyWhenTheLastQuitWasAnotherServerDay) {
    struct Case {
        const char* dateQuit;
        int expectA;
    } cases[] = {
        {"12/23/2026 23:59:59", 0},  // yesterday
        {"12/24/2026 00:00:01", 4},  // earlier today
        {"12/24/2025 15:30:00", 0},  // the same day a year ago
        {"yesterday", 4},            // unreadable: nothing reset
        {"", 4},                     // never quit: nothing reset
    };
    for (const auto& c : cases) {
        // Clears the dateQuit of the case before, which the last case with its empty date would
        // otherwise inherit.
        engine::Prefs::DeleteAll();
        OpenMenu(4, 2, c.dateQuit);
        // The default of -1 keeps a missing key apart from a counter that was reset to 0.
        EXPECT_EQ(engine::Prefs::GetInt("modeA", -1), c.expectA) << c.dateQuit;
        EXPECT_EQ(engine::Prefs::GetInt("modeB", -1), c.expectA == 0 ? 0 : 2) << c.dateQuit;
        EXPECT_EQ(Lock()->modeA, c.expectA) << c.dateQuit;
    }
}

// Five wins with two plays is the open side of both limits. The two tests after this one each move
// one counter over its limit: four wins, then three plays.
TEST_F(League, ModeBOpensAtFiveWinsAndItsEntryLoadsModeB) {
    OpenMenu(5, 2);
    EXPECT_TRUE(Lock()->isBOpen);
    EXPECT_FALSE(engine.Find(std::string(kSheet) + "/Mode B/Play/Lock")->ActiveSelf());
    EXPECT_TRUE(PlayB()->Interactable());
    // Once the mode is open, the grey marks count the plays used: two of the three.
    EXPECT_EQ(GreyMarks(), 2);
    for (auto* m : Lock()->linesA) EXPECT_EQ(m->GetColor().a, 1) << "five wins, five marks";
    EXPECT_FALSE(Lock()->timeText->gameObject().ActiveSelf());
    Lock()->AlertUser();
    EXPECT_EQ(Queued(), "") << "an open entry has nothing to explain";
    PlayB()->Click();
    RunFor(0.3);
    // The scene is read from the engine itself, because scenesLoaded records only the loads that
    // go through GameUi::loadScene.
    EXPECT_EQ(engine.ActiveSceneName(), "BMode");
}

TEST_F(League, FourWinsKeepModeBLockedAndTheLockExplainsTheFiveWins) {
    OpenMenu(4, 0);
    EXPECT_FALSE(Lock()->isBOpen);
    EXPECT_TRUE(engine.Find(std::string(kSheet) + "/Mode B/Play/Lock")->ActiveSelf());
    EXPECT_FALSE(PlayB()->Interactable());
    // No play has been used, yet all three marks are grey, because a locked mode greys them
    // whatever modeB says.
    EXPECT_EQ(GreyMarks(), 3);
    EXPECT_EQ(Lock()->linesA[3]->GetColor().a, 1);
    EXPECT_LT(Lock()->linesA[4]->GetColor().a, 1);
    EXPECT_FALSE(Lock()->timeText->gameObject().ActiveSelf());
    // The lock has a button of its own, which still answers while Play beneath it is not
    // interactable.
    engine.Find(std::string(kSheet) + "/Mode B/Play/Lock")->GetComponent<engine::Button>()->Click();
    Frames(2);
    EXPECT_NE(Queued().find(IsfahanModeLock::kWinFive), std::string::npos) << Queued();
    // A click on the locked Play must load nothing, so the menu is still the active scene
    // afterwards.
    PlayB()->Click();
    RunFor(0.3);
    EXPECT_EQ(engine.ActiveSceneName(), "Menu");
}

TEST_F(League, ThreePlaysCloseModeBAndTheTimeToMidnightCountsDownToZero) {
    // Set before OpenMenu, which copies serverNow into both the device clock and the server clock.
    // Part of the two seconds left until midnight passes while the menu opens.
    serverNow = Tools::DateTime::FromDate(2026, 12, 24, 23, 59, 58);
    OpenMenu(5, 3);
    EXPECT_FALSE(Lock()->isBOpen);
    EXPECT_FALSE(PlayB()->Interactable());
    EXPECT_EQ(GreyMarks(), 3);
    EXPECT_TRUE(Lock()->timeText->gameObject().ActiveSelf());
    Lock()->AlertUser();
    Frames(2);
    EXPECT_NE(Queued().find(IsfahanModeLock::kPlaysUsedUp), std::string::npos) << Queued();
    std::vector<std::string> shown;
    for (int i = 0; i < 60 * 5; ++i) {
        Frames(1);
        const std::string t = Lock()->timeText->GetText();
        // Only a change of text is recorded, so many frames with the same text give one entry. The
        // two expected entries therefore also show that the countdown stays at zero instead of
        // going negative or starting a new day.
        if (!t.empty() && (shown.empty() || shown.back() != t)) shown.push_back(t);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"0:0:1", "0:0:0"}));
}

TEST_F(League, GoingToTheBackgroundWritesTheServersTime) {
    OpenMenu(2, 0);
    engine.NotifyPause(true);
    // The month comes first, as in the dateQuit cases above, and ParseDateText must read the same
    // form back without loss.
    EXPECT_EQ(engine::Prefs::GetString("dateQuit"), "12/24/2026 15:30:00");
    // And the next start reads it back as today.
    Tools::DateTime back;
    ASSERT_TRUE(Manager::Game::League::ParseDateText(engine::Prefs::GetString("dateQuit"), back));
    EXPECT_EQ(back, serverNow);
}

TEST_F(League, TheLeagueEntryOpensOnlyWhenBothRemoteValuesAreZero) {
    OpenMenu(0, 0);
    auto* entry =
        engine.Find("Canvas/Tabs/Panel Home/League Entry/League")->GetComponent<engine::Button>();
    // The menu asks for the values by itself; the test never calls Fetch.
    EXPECT_GE(remote.fetched, 1);
    EXPECT_FALSE(entry->Interactable()) << "no values yet";
    EXPECT_FALSE(Shown("Canvas/Tabs/Panel Home/League Entry/Countdown"));
    // countdown30 drives the Eyd countdown and countdown the Temp one. A single nonzero value is
    // enough to keep the entry closed and blurred.
    remote.Deliver({{"countdown30", "1"}, {"countdown", "0"}});
    EXPECT_FALSE(entry->Interactable());
    EXPECT_TRUE(Shown("Canvas/Tabs/Panel Home/League Entry/Countdown/Eyd"));
    EXPECT_FALSE(Shown("Canvas/Tabs/Panel Home/League Entry/Countdown/Temp"));
    EXPECT_TRUE(Shown("Canvas/Tabs/Panel Home/League Entry/Blur"));
    remote.Deliver({});  // neither key: both read as 0
    EXPECT_TRUE(entry->Interactable());
    // OpenMenu has already opened the sheet, so it is hidden first. Otherwise the last check would
    // pass without the click on the entry.
    Tools::PanelManager::Instance->HidePanel("League");
    Frames(1);
    EXPECT_FALSE(Shown("League/Sheet"));
    entry->Click();
    Frames(2);
    EXPECT_TRUE(Shown("League/Sheet"));
}

}  // namespace
