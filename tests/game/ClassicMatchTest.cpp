// The classic match on its real scene: room, letter choice, round, hints,
// scoreboard, classic-32 validation and the payloads that must change nothing.
#include <gtest/gtest.h>

#include "MatchFixture.h"
#include "account/Currency.h"
#include "engine/Time.h"
#include "game/EndLevel.h"
#include "game/classic/ClockTimerNosalojiMode.h"
#include "game/classic/InputNostaloji32Mode.h"
#include "game/classic/LerpScroll.h"
#include "ui/PanelManager.h"

namespace {

using UI::Text::Mode;

// SetUp opens the scene, so a test body starts with the join request already in sent and the
// waiting panel on screen.
struct Classic : MatchFixture {
    void SetUp() override { Open("EsmFamilMode"); }
};
struct Classic32 : MatchFixture {
    void SetUp() override { Open("EsmFamil32Mode"); }
};

TEST_F(Classic, JoinsAndFillsSeatsOnceEach) {
    EXPECT_EQ(Sent("JoinNostaloji").size(), 1u);
    EXPECT_TRUE(Shown("Canvas/Panel Find"));
    Server("NewUserJoin", "[]");
    EXPECT_EQ(TextAt("Canvas/Panel Game/Header/Seat 2/Name"), "…");
    Server("NewUserJoin", Opponents(1));
    EXPECT_EQ(TextAt("Canvas/Panel Find/Seat 2/Name"), "سارا");
    EXPECT_EQ(TextAt("Canvas/Panel Game/Header/Seat 2/Name"), "سارا");
    EXPECT_EQ(TextAt("Canvas/Panel Game/Header/Seat 2/Score"), "10");
    EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Seat 2/Name"), "سارا");
    // The whole list again with a changed score and a newcomer: only the newcomer is new.
    Server("NewUserJoin", R"([{"I":1,"N":"سارا","A":3,"S":99},{"I":2,"N":"علی","A":4,"S":20}])");
    // Seat 2 keeps 10 although the second list says 99: a seat that is filled is not written again
    // by a later list.
    EXPECT_EQ(TextAt("Canvas/Panel Game/Header/Seat 2/Score"), "10");
    EXPECT_EQ(TextAt("Canvas/Panel Game/Header/Seat 3/Name"), "علی");
    // ID and NickName hold the newcomer, not the player who was repeated in the same list.
    EXPECT_EQ(Mode()->ID, 2);
    EXPECT_EQ(Mode()->NickName, "علی");
    // Seats the room does not have, and a fifth element, are ignored.
    Server(
        "NewUserJoin",
        R"([{"I":1,"N":"a","A":3,"S":1},{"I":2,"N":"b","A":4,"S":2},{"I":9,"N":"c","A":5,"S":3},)"
        R"({"I":3,"N":"d","A":6,"S":4},{"I":3,"N":"e","A":6,"S":4}])");
    // I 1 and 2 are already seated, 9 has no seat, and d takes the last free one. The fifth
    // element names that same seat and must not replace d.
    EXPECT_EQ(TextAt("Canvas/Panel Game/Header/Seat 4/Name"), "d");
}

// The deadline is 30 s: at 29.9 s nothing has happened, and at 30.1 s the message appears and the
// menu is loaded.
TEST_F(Classic, RoomCloseTimerWaitsThreeTimesTheMatchmakingWait) {
    RunFor(29.9);
    EXPECT_TRUE(messages.empty());
    RunFor(0.2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "متاسفانه حریفی پیدا نشد، لطفا مجددا تلاش کنید");
    EXPECT_EQ(scenesLoaded, std::vector<std::string>{"Menu"});
    // The one message counted here is the join request from opening the scene.
    EXPECT_TRUE(sent.size() == 1u) << "nothing is sent when giving up";
}

TEST_F(Classic, StartGameOneFrameBeforeTheTimerStopsIt) {
    const double dt = 1.0 / 60;
    // Two frames of Open already ran; stop one frame short of 30 s from the start.
    RunFor(30.0 - 3 * dt);
    Server("StartGame");
    // Runs well past the 30 s mark, so a timer that was merely delayed, not stopped, would still
    // show its message and load the menu.
    RunFor(5);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(scenesLoaded.empty());
    EXPECT_FALSE(Shown("Canvas/Panel Find"));
    EXPECT_TRUE(Shown("Canvas/Panel Game"));
}

// With three opponents seated, Back is tried at three points: before the start, after the round's
// data and after StartTimer. The exit box may open at the last of them.
TEST_F(Classic, BackKeyWaitsForTheClockInAFullRoom) {
    bool exitShown = false;
    // These two hooks replace the exit box: the first records that it was asked for, and the
    // second reports it as open from then on.
    Manager::Game::GameUi::showExitBox = [&](const std::string&) { exitShown = true; };
    Manager::Game::GameUi::exitBoxShowing = [&] { return exitShown; };
    Server("NewUserJoin", Opponents(3));
    backend.Inject({engine::InputKind::Back});
    Frames(1);
    EXPECT_FALSE(exitShown);
    Server("StartGame");
    Server("ShowPanelSelectLetter");
    Server("GameData", Round());
    backend.Inject({engine::InputKind::Back});
    Frames(1);
    EXPECT_FALSE(exitShown);
    Server("StartTimer");
    backend.Inject({engine::InputKind::Back});
    Frames(1);
    EXPECT_TRUE(exitShown);
    EXPECT_TRUE(Played("KeyInputUp_30"));
}

TEST_F(Classic, LetterChoiceCountsDownFromTenToOne) {
    Server("NewUserJoin", Opponents(3));
    Server("StartGame");
    Server("ShowPanelSelectLetter");
    EXPECT_TRUE(Shown("Canvas/Panel Select Letter"));
    Server("ChosenUser", R"({"M":false,"T":"00:00:10","S":3,"L":"سبمت"})");
    std::vector<std::string> seen;
    // Samples the message on each of 840 frames, 14 s at 60 frames a second, which covers the
    // roulette and the whole ten-second count. Storing a text just when it differs from the last
    // one turns the frames into a list of changes.
    for (int i = 0; i < 60 * 14; ++i) {
        Frames(1);
        const std::string t = TextAt("Canvas/Panel Select Letter/Card/Message");
        if (seen.empty() || seen.back() != t) seen.push_back(t);
    }
    EXPECT_TRUE(Shown("Canvas/Panel Select Letter/Card/Panel Letters"));
    EXPECT_EQ(TextAt("Canvas/Panel Select Letter/Card/Panel Letters/Letter 1/Lit/Text"), "س");
    std::vector<std::string> counts;
    // The message line also shows other texts before the count, so the countdown steps are picked
    // out by their common opening words.
    for (auto& s : seen)
        if (s.starts_with(" بدشانسی")) counts.push_back(s);
    // Ten texts, from 10 down to 1: the count ends without showing 0.
    ASSERT_EQ(counts.size(), 10u);
    EXPECT_EQ(counts.front(), " بدشانسی اوردیم! حریف 10 ثانیه فرصت داره انتخاب کنه");
    EXPECT_EQ(counts.back(), " بدشانسی اوردیم! حریف 1 ثانیه فرصت داره انتخاب کنه");
    // M is false, so the choice fell to an opponent and the disappointed sound plays; the next
    // test has M true and expects the other one.
    EXPECT_TRUE(Played("Nooo"));
    EXPECT_FALSE(Played("Yesss"));
}

TEST_F(Classic, SelectedLetterStopsTheCountdownAndFreesTheSeat) {
    Server("NewUserJoin", Opponents(3));
    Server("StartGame");
    Server("ShowPanelSelectLetter");
    Server("ChosenUser", R"({"M":true,"T":"00:00:10","S":0,"L":"سبمت"})");
    RunFor(1.5);  // the roulette reaches seat 1 at once
    EXPECT_TRUE(Played("Yesss"));
    // The payload is a letter index counted from 0, so "2" lights Letter 3 in the scene.
    Server("SelectedLetter", "2");
    // Taken right after the choice as the reference: three seconds later the text may be the same
    // or one step further, but a countdown still running would have gone past that.
    const std::string at = TextAt("Canvas/Panel Select Letter/Card/Message");
    RunFor(3);
    const std::string later = TextAt("Canvas/Panel Select Letter/Card/Message");
    EXPECT_NE(later.find("نوبت تو افتاد! کدوم حرف؟"), std::string::npos);
    // At most one more step after the choice.
    EXPECT_TRUE(later == at || later.find(" 8 ") != std::string::npos ||
                later.find(" 9 ") != std::string::npos)
        << later;
    auto* lit = engine.Find("Canvas/Panel Select Letter/Card/Panel Letters/Letter 3/Lit")
                    ->GetComponent<engine::Image>();
    EXPECT_EQ(lit->Alpha(), 1);
    // Long enough for the panel to go back to its waiting state: the letter is dark again, the
    // letters are hidden and the prompt for the next choice is back. The seat that has chosen
    // stays disabled.
    RunFor(13);
    EXPECT_EQ(lit->Alpha(), 0);
    EXPECT_FALSE(Shown("Canvas/Panel Select Letter/Card/Panel Letters"));
    EXPECT_EQ(TextAt("Canvas/Panel Select Letter/Card/Message"),
              "این دفعه کی حرف رو انتخاب میکنه؟");
    EXPECT_TRUE(Shown("Canvas/Panel Select Letter/Card/Roulette/Seat 1/Disabled"));

    // Next round: seat 1 is skipped by the roulette, and no "Nooo" once the player chose.
    sounds.clear();
    Server("ShowPanelSelectLetter");
    Server("ChosenUser", R"({"M":false,"T":"00:00:10","S":2,"L":"سبمت"})");
    bool seat1Lit = false;
    // Looks at seat 1 on every frame and keeps any hit, since a highlight that passes over it
    // briefly would be missed by a single check at the end.
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        seat1Lit |= Shown("Canvas/Panel Select Letter/Card/Roulette/Seat 1/Selected");
    }
    EXPECT_FALSE(seat1Lit);
    EXPECT_TRUE(Shown("Canvas/Panel Select Letter/Card/Roulette/Seat 2/Selected"));
    EXPECT_TRUE(Shown("Canvas/Panel Select Letter/Card/Panel Letters"));
    EXPECT_FALSE(Played("Nooo"));
    // The chosen index goes out as plain text counted from 0, the same form in which
    // SelectedLetter comes in.
    Mode()->SpecifyLetter(1);
    EXPECT_EQ(Sent("UserChooseALetter"), std::vector<std::string>{"1"});
}

// Follows one round's data to the places it reaches: captions, given letters, key labels, music
// and clock. Then it types once by clicking a screen key and once by keyboard input, to show that
// both ways write into the focused field.
TEST_F(Classic, RoundSetUpFillsFieldsKeyboardAndClock) {
    StartRound();
    EXPECT_FALSE(Shown("Canvas/Panel Select Letter"));
    auto* in = Inputs();
    EXPECT_EQ(TextAt("Canvas/Panel Game/Answers/Inputs/Row 2/Input 2/Tag/Caption"), "شهر");
    EXPECT_EQ(Answer(3), "س");
    EXPECT_EQ(in->SelectedInputIndex, 0);
    EXPECT_EQ(TextAt("Canvas/Panel Game/Keyboard/Keyboard 30/Key 1/Text"), "ب");
    EXPECT_TRUE(Played("music:speedmode"));
    auto* clock = Manager::Game::ClockTimerNosalojiMode::Instance;
    // The time is shown in whole seconds padded to three digits, so a round of 90 s reads 090
    // before it has lost a second.
    EXPECT_EQ(clock->Shown(), "090");
    // The keys write into the focused field and reach the wire.
    engine.Find("Canvas/Panel Game/Keyboard/Keyboard 30/Key 0")
        ->GetComponent<engine::Button>()
        ->Click();
    EXPECT_EQ(Answer(0), "سا");
    EXPECT_EQ(Sent("UpdateAnswer").back(), R"({"R":0,"A":"سا"})");
    // A typed letter on the desktop taps its key; Backspace erases.
    backend.Inject({engine::InputKind::Text, 0, 0, "ر"});
    Frames(1);
    EXPECT_EQ(Answer(0), "سار");
    backend.Inject({engine::InputKind::Backspace});
    Frames(1);
    EXPECT_EQ(Answer(0), "سا");
}

// Before a round's data the board has no captions or key labels to show, and between
// rounds the clock has no time: both stay blank rather than show stale values.
TEST_F(Classic, BoardAndClockStayBlankUntilTheRoundsData) {
    auto* clock = Manager::Game::ClockTimerNosalojiMode::Instance;
    // Reads the group's own alpha instead of asking whether the object is shown, because these
    // parts are blanked by transparency.
    auto alpha = [&](const std::string& path) {
        return engine.Find(path)->GetComponent<engine::CanvasGroup>()->alpha;
    };
    Server("NewUserJoin", Opponents(3));
    Server("StartGame");
    EXPECT_EQ(clock->Shown(), "");
    for (auto* p :
         {"Canvas/Panel Game/Answers", "Canvas/Panel Game/Keyboard", "Canvas/Panel Game/Actions"})
        EXPECT_EQ(alpha(p), 0) << p;
    Server("ShowPanelSelectLetter");
    Server("ChosenUser", R"({"M":false,"T":"00:00:10","S":2,"L":"سبمت"})");
    Server("SelectedLetter", "0");
    Server("GameData", Round());
    EXPECT_EQ(alpha("Canvas/Panel Game/Keyboard"), 1);
    EXPECT_EQ(clock->Shown(), "090");
    Server("StartTimer");
    // Lets the clock run first, so that there is an old value which could wrongly stay on screen
    // when the next letter choice begins.
    RunFor(3);
    Server("Scoreboard", "[]");
    Server("ShowPanelSelectLetter");
    EXPECT_EQ(clock->Shown(), "") << "not the last round's value";
}

// Answers with a repeated letter: every press of a classic key writes.
TEST_F(Classic, WordsWithRepeatedLettersTypeOnTheScreenKeys) {
    StartRound();
    const std::u16string pool = UI::Input::ToUtf16(R"(ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی)");
    // Finds the key by the letter's place in the pool, which has the order of the key labels.
    // ASSERT_NE returns from the lambda alone: a letter outside the pool fails the test, but the
    // calling loop carries on.
    auto press = [&](char16_t c) {
        const auto k = pool.find(c);
        ASSERT_NE(k, std::u16string::npos);
        engine.Find("Canvas/Panel Game/Keyboard/Keyboard 30/Key " + std::to_string(k))
            ->GetComponent<engine::Button>()
            ->Click();
        Frames(2);
    };
    for (char16_t c : std::u16string(u"ارا")) press(c);
    EXPECT_EQ(Answer(0), "سارا");
    Inputs()->inputs[1]->GetFocus();
    // Presses the same key three times. With the given س this makes four equal letters, which a
    // key that stays down after one use could not write.
    for (char16_t c : std::u16string(u"سسس")) press(c);
    EXPECT_EQ(Answer(1), "سسسس");
    EXPECT_EQ(Sent("UpdateAnswer").back(), R"({"R":1,"A":"سسسس"})");
    engine.Find("Canvas/Panel Game/Actions/Backspace")->GetComponent<engine::Button>()->Click();
    Frames(1);
    EXPECT_EQ(Answer(1), "سسس");
}

// The scene is opened again with 10 coins. At 5 a hint the two allowed hints use up both the coins
// and the limit: 10, 5, 0.
TEST_F(Classic, HintsAreChargedOnlyWhenPlacedAndLimited) {
    Open("EsmFamilMode", 10);
    StartRound();
    Mode()->UseHint();
    EXPECT_EQ(Answer(0), "سا");
    EXPECT_EQ(Data::DataManager::User->Coin, 5);
    Mode()->UseHint();
    EXPECT_EQ(Data::DataManager::User->Coin, 0) << "coins exactly the price";
    EXPECT_EQ(Mode()->hintUsed, 2);
    // Both limits are now reached, and the alert about used-up hints shows that the hint count is
    // tested before the coins.
    Mode()->UseHint();
    EXPECT_EQ(alerts, std::vector<std::string>{"متاسفانه تمام راهنمایی هات رو استفاده کردی"});
    EXPECT_EQ(Sent("UseHint").size(), 2u);
    // A new round gives new hints; with no coins the player is told so.
    Server("GameData", Round());
    Mode()->UseHint();
    // The new round has put the hint count back, so the call gets as far as the coin test and
    // fails there with nothing sent.
    EXPECT_EQ(alerts.back(), "سکه کافی نداری");
    EXPECT_EQ(Sent("UseHint").size(), 2u);
}

TEST_F(Classic, HintOnAFullyRevealedFieldCostsNothing) {
    StartRound();
    // Field 4 has a word of two letters with the first one given, so a single hint reveals it
    // completely.
    Inputs()->SelectedInputIndex = 4;  // "سگ"
    Mode()->UseHint();
    EXPECT_EQ(Data::DataManager::User->Coin, 95);
    // Zeroed by hand so that the second call cannot fail on the hint limit, and so that wrongly
    // counting it would show as 1.
    Mode()->hintUsed = 0;
    Mode()->UseHint();
    EXPECT_EQ(Data::DataManager::User->Coin, 95);
    EXPECT_EQ(Mode()->hintUsed, 0);
    EXPECT_EQ(Sent("UseHint").size(), 1u);
}

TEST_F(Classic, StopRequestAndRefusal) {
    StartRound();
    Mode()->RequestStop();
    EXPECT_EQ(Sent("RequestStop").size(), 1u);
    // The payload is not JSON: its text goes to the player as it came.
    Server("CanNotStopRound", "هنوز نمیشه");
    EXPECT_EQ(alerts, std::vector<std::string>{"هنوز نمیشه"});
}

// Declared ahead of its definition because the next test already uses it.
std::string Board(int a, int b);

// The round ended (a bot stopped it, or the time ran out) while the player looked at
// the stop question or the how-to card: the score table is not left under them.
TEST_F(Classic, TheScoreboardClosesTheRoundsOpenCards) {
    StartRound();
    for (const char* name : {"PopUp Menu 0", "PopUp Menu 1"}) {
        // On the second pass the table from the first is still open, so a new round has to start;
        // otherwise finding the table shown would prove nothing about the second card.
        if (Shown("Canvas/Panel Scores")) {
            Server("ShowPanelSelectLetter");
            Server("GameData", Round());
            Server("StartTimer");
        }
        Tools::PanelManager::Instance->ShowPanel(name);
        RunFor(0.5);
        ASSERT_TRUE(Shown(std::string("Canvas/") + name)) << name;
        Server("Scoreboard", Board(10, 0));
        RunFor(0.5);
        EXPECT_TRUE(Shown("Canvas/Panel Scores")) << name;
        EXPECT_FALSE(Shown(std::string("Canvas/") + name)) << name;
    }
}

// Builds the payload for four seats with seven rows each. Board(20, 10) gives seat 0 the scores
// 20, 10 and five zeros, total 30. The last row's answer is null and the others end in two escaped
// NULs, so both forms pass through the cell text in each test that uses it.
std::string Board(int a, int b) {
    // Seat 0 scores a + b over its first two rows; the others score nothing.
    std::string s = "[";
    for (int j = 0; j < 4; ++j) {
        s += j ? "," : "";
        s += R"({"ScoreBoardAnswer":[)";
        for (int r = 0; r < 7; ++r) {
            const int p = j == 0 ? (r == 0 ? a : r == 1 ? b : 0) : 0;
            s += std::string(r ? "," : "") + R"({"S":)" + std::to_string(p) + R"(,"A":)" +
                 (r == 6 ? std::string("null") : std::string(R"("سارا\u0000\u0000")")) + "}";
        }
        s += R"(],"R":)" + std::to_string(j) + "}";
    }
    return s + "]";
}

TEST_F(Classic, ScoreboardKeepsRunningTotalsOverThreeRounds) {
    StartRound();
    const std::string totals = "Canvas/Panel Scores/Card/Table/Rows/Row 7/Cell 1";
    Server("Scoreboard", Board(20, 10));
    EXPECT_TRUE(Shown("Canvas/Panel Scores"));
    EXPECT_TRUE(Played("Nostalgia Mode Exit"));
    // Row 7 is the totals row under the seven answer rows, and Cell 1 belongs to seat 0.
    EXPECT_EQ(TextAt(totals), "30");
    EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Table/Rows/Row 0/Cell 1"), "سارا 20");
    EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Table/Rows/Row 6/Cell 1"), " 0");
    EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Table/Rows/Row 0/Caption"), "اسم");
    EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Table/Rows/Row 7/Caption"), "امتیاز");
    EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Footer/My Total"), "30");
    EXPECT_TRUE(Shown("Canvas/Panel Scores/Card/Footer/BtnCoverOff"));
    Server("ShowPanelSelectLetter");
    EXPECT_FALSE(Shown("Canvas/Panel Scores"));
    Server("GameData", Round());
    Server("Scoreboard", Board(25, 0));
    // The second round adds 25 to the 30 carried over and shows both totals, the old one above the
    // new.
    EXPECT_EQ(TextAt(totals), "30\n55");
    EXPECT_TRUE(Shown("Canvas/Panel Scores/Card/Footer/BtnCover"));
    Server("GameData", Round());
    Server("Scoreboard", Board(30, 10));
    // 55 + 30 + 10 = 95. The third round shows the final total alone, without the earlier ones
    // above it.
    EXPECT_EQ(TextAt(totals), "95");
    EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Table/Rows/Row 7/Cell 2"), "0");
}

TEST_F(Classic, RevealWalksDownTheRowsThenShowsTheResult) {
    StartRound();
    Server("Scoreboard", Board(10, 0));
    // A row counts as lit just at full opacity, so one that is still fading in or out reads as
    // dark.
    auto lit = [&](int r) {
        return engine
                   .Find("Canvas/Panel Scores/Card/Table/Rows/Row " + std::to_string(r) +
                         "/Highlight")
                   ->GetComponent<engine::Image>()
                   ->Alpha() == 1;
    };
    // The first row is lit at 0.45 s, and the light moves down one row every 0.7 s from there.
    RunFor(0.45);
    EXPECT_TRUE(lit(0));
    RunFor(0.7);
    EXPECT_FALSE(lit(0));
    EXPECT_TRUE(lit(1));
    // Row 7 is six steps below row 1. The seventh step's time has also passed, so this shows that
    // the light stays on the totals row once it gets there.
    RunFor(7 * 0.7);
    EXPECT_TRUE(lit(7));
    EXPECT_TRUE(Manager::Game::ScoreboardManager::BlurCleared);
    Server("GameComplete", R"({"Rank":"اول","Score":0,"Coin":0})");
    EXPECT_TRUE(Shown("Canvas/Panel End Level"));
    EXPECT_EQ(TextAt("Canvas/Panel End Level/Card/Rank"), "اول");
    // A result of zero still carries the plus sign.
    EXPECT_EQ(TextAt("Canvas/Panel End Level/Card/Score Box/Value"), "+0");
    EXPECT_EQ(TextAt("Canvas/Panel End Level/Card/Coin Box/Value"), "+0");
    EXPECT_EQ(Sent("ExitRoom").size(), 1u) << "the result screen tells the server";
}

// Back over the game's own cards presses their way back (resume, "not yet", "got it"),
// not the leave question; after the match the end card leaves as its button does.
TEST_F(Classic, TheBackKeyClosesTheGamesCardsAndLeavesFromTheEndCard) {
    StartRound();
    for (const char* name : {"PopUp Menu", "PopUp Menu 0", "PopUp Menu 1"}) {
        Tools::PanelManager::Instance->ShowPanel(name);
        RunFor(0.5);
        ASSERT_TRUE(Shown(std::string("Canvas/") + name)) << name;
        Back();
        RunFor(0.5);
        EXPECT_FALSE(Shown(std::string("Canvas/") + name)) << name;
        EXPECT_FALSE(Asking()) << name;
    }
    // Back on the stop question has to act as its refusing button; a stop request here would mean
    // that it pressed the wrong one.
    EXPECT_TRUE(Sent("RequestStop").empty()) << "\"not yet\" stops nothing";
    // Ends the match. From here Back loads the menu directly, without the leave question.
    Server("GameComplete", R"({"Rank":"اول","Score":0,"Coin":0})");
    ASSERT_TRUE(Shown("Canvas/Panel End Level"));
    Back();
    ASSERT_EQ(scenesLoaded.size(), 1u);
    EXPECT_EQ(scenesLoaded.back(), "Menu");
    EXPECT_FALSE(Asking());
}

// Needs no match scene: the test builds the one component it looks at by hand.
struct EndLevelPlace : EngineFixture {};

TEST_F(EndLevelPlace, TheLookFollowsTheServersPlaceWord) {
    StartEmptyScene();
    auto* o = engine.CreateObject("End");
    auto* end = o->AddComponent<Manager::Game::EndLevel>();
    // The title and the picture are the parts this test reads back, and they have to be set before
    // SetRank is called.
    end->title = o->AddChild("Title")->AddComponent<engine::RtlText>();
    end->thumb = o->AddChild("Thumb")->AddComponent<engine::Image>();
    end->SetRank("اول");
    // First place is recorded as SetRank shows it, and last place is compared with that, so the
    // wording and the colours can change without breaking the test as long as the two differ, in
    // red for the colour.
    const std::string first = end->title->GetText();
    const engine::Color gold = end->thumb->GetColor();
    end->SetRank("چهارم");
    EXPECT_NE(end->title->GetText(), first);
    EXPECT_NE(end->thumb->GetColor().r, gold.r) << "last place is not dressed as a win";
    EXPECT_EQ(Manager::Game::EndLevel::Place("دوم"), 2);
    // A word that is not a known place gives 0, which is distinct from the real places.
    EXPECT_EQ(Manager::Game::EndLevel::Place("?"), 0);
}

// Each handler has to check its whole payload before it changes anything, because a message
// applied halfway would leave the board with parts of two rounds.
TEST_F(Classic, BadPayloadsChangeNothing) {
    StartRound();
    // Types one letter first, so that the field differs from a freshly set-up one. If a bad
    // GameData were applied even in part, the letter would be lost.
    engine.Find("Canvas/Panel Game/Keyboard/Keyboard 30/Key 0")
        ->GetComponent<engine::Button>()
        ->Click();
    const std::string before = Answer(0);
    // In turn: no JSON at all, a caption without a word, a word without a caption, and matching
    // lists with a time that cannot be read.
    for (const char* bad : {"not json", R"({"C":["a"],"W":[],"K":"ab","R":"00:01:00"})",
                            R"({"C":[],"W":["سیب"],"K":"ab","R":"00:01:00"})",
                            R"({"C":["a"],"W":["سیب"],"K":"ab","R":"soon"})"}) {
        Server("GameData", bad);
        EXPECT_EQ(Answer(0), before) << bad;
    }
    Server("ShowPanelSelectLetter");
    const std::string line =
        TextAt("Canvas/Panel Select Letter/Card/Panel Letters/Letter 1/Lit/Text");
    Server("ChosenUser", "{broken");
    // Well-formed JSON, but with two letters where the panel has four, so it is refused like the
    // broken one before it.
    Server("ChosenUser", R"({"M":true,"T":"00:00:10","S":0,"L":"سب"})");
    EXPECT_EQ(TextAt("Canvas/Panel Select Letter/Card/Panel Letters/Letter 1/Lit/Text"), line);
    EXPECT_EQ(Manager::Game::SelectLetterManager::selectedUserIndexForChooseLetter, -1);
    // Static, and so not tied to one panel; it is put back by hand so that a refused index can be
    // seen to leave it false.
    Manager::Game::SelectLetterManager::letterChooses = false;
    // Valid indices run from 0 to 3 and the whole text must be the number: 1x is refused although
    // it begins with a digit.
    for (const char* bad : {"4", "-1", "x", "1x", ""}) {
        Server("SelectedLetter", bad);
        EXPECT_FALSE(Manager::Game::SelectLetterManager::letterChooses) << bad;
    }
    // A scoreboard with two seats and three rows: the rest of the table is left empty.
    Server(
        "Scoreboard",
        R"([{"ScoreBoardAnswer":[{"S":10,"A":"سارا"},{"S":5,"A":"سعیدی"},{"S":0,"A":null}],"R":0},)"
        R"({"ScoreBoardAnswer":[{"S":5,"A":"سمیرا"}],"R":1}])");
    // 10 + 5 + 0 = 15 for the first seat. The third seat is missing from the payload and still
    // gets a total of 0, while answer cells without data stay empty and do not show a score of 0.
    EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Table/Rows/Row 7/Cell 1"), "15");
    EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Table/Rows/Row 7/Cell 2"), "5");
    EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Table/Rows/Row 7/Cell 3"), "0");
    EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Table/Rows/Row 4/Cell 1"), "");
    EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Table/Rows/Row 1/Cell 2"), "");
    // A valid JSON array whose elements are not objects is refused as a whole, and the table keeps
    // the totals from the message before.
    Server("Scoreboard", "[1,2]");
    EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Table/Rows/Row 7/Cell 1"), "15");
}

TEST_F(Classic32, JoinsWithItsOwnRequestAndHintSettings) {
    EXPECT_EQ(Sent("JoinNostaloji32").size(), 1u);
    StartRound();
    Mode()->UseHint();
    // This mode has its own price and limit: 100 - 7 = 93, and the second hint is already refused.
    EXPECT_EQ(Data::DataManager::User->Coin, 93);
    Mode()->UseHint();
    EXPECT_EQ(alerts, std::vector<std::string>{"متاسفانه تمام راهنمایی هات رو استفاده کردی"});
}

TEST_F(Classic32, ValidationOnLeavingAFieldAndColourOnReply) {
    StartRound();
    auto key = [&](int k) {
        return engine.Find("Canvas/Panel Game/Keyboard/Keyboard 30/Key " + std::to_string(k))
            ->GetComponent<engine::Button>();
    };
    auto* im = static_cast<Manager::Game::Input::NostalojiModeInputsManager*>(Inputs());
    // Starting from field 0, each move asks about the field just left, so three moves send 0, 1
    // and 2 and leave field 3 focused.
    im->HighLightNextInput();
    im->HighLightNextInput();
    im->HighLightNextInput();
    EXPECT_EQ(Sent("ValidateAnswer"), (std::vector<std::string>{"0", "1", "2"}));
    key(11)->Click();  // ر
    key(31)->Click();  // ی
    // The reply names the field by its index in plain text, and just the letters typed after the
    // given one take the colour.
    Server("ValidateAnswer", "3");
    auto* f3 = Inputs()->inputs[3];
    EXPECT_EQ(f3->letters[0]->GetMode(), Mode::Lock);
    EXPECT_EQ(f3->letters[1]->GetMode(), Mode::Correct);
    EXPECT_EQ(f3->letters[2]->GetMode(), Mode::Correct);
    // The index must be the whole text and lie within the fields; even a trailing space makes "3 "
    // invalid.
    for (const char* bad : {"x", "9", "-1", "3 ", ""}) {
        Server("ValidateAnswer", bad);
        EXPECT_EQ(Inputs()->inputs[2]->letters[1]->GetMode(), Mode::Normal) << bad;
    }
    // A new round focuses field 0 and asks about the field left.
    sent.clear();
    // The round's data moves the focus back to field 0 in the same way as leaving a field, so
    // field 3 is asked about once more.
    Server("GameData", Round());
    EXPECT_EQ(Sent("ValidateAnswer"), std::vector<std::string>{"3"});
}

}  // namespace

namespace {

TEST_F(Classic, RoundClockCountsDownToZeroAndStays) {
    // Set before the round starts, so that the clock takes its start and its later readings from
    // the same manual time and the test does not depend on real time.
    engine::Time::UseManualNow(engine::Time::Clock::time_point{} + std::chrono::hours(1000));
    StartRound();
    auto* clock = Manager::Game::ClockTimerNosalojiMode::Instance;
    EXPECT_EQ(clock->Shown(), "090");
    std::vector<std::string> seen{clock->Shown()};
    // Runs 95 s for a 90 s round; the last five seconds show that the clock holds at zero instead
    // of going below it or starting again.
    for (int i = 0; i < 60 * 95; ++i) {
        Frames(1);
        if (seen.back() != clock->Shown()) seen.push_back(clock->Shown());
    }
    // The time source is shared by the whole program, so it has to be set back or later tests
    // would go on with the manual time.
    engine::Time::UseSystemNow();
    // From 90 down to 0 inclusive is 91 values. Repeats in a row are dropped, so a skipped second
    // or a jump back would change the number.
    EXPECT_EQ(seen.size(), 91u);
    EXPECT_EQ(seen[1], "089");
    EXPECT_EQ(seen.back(), "000");
    clock->PrepaireTimer(2.5);
    EXPECT_EQ(clock->Shown(), "002") << "halves go to the even neighbour";
}

TEST_F(Classic, SlowScrollRestartsFromTheTopWhenReset) {
    StartRound();
    Server("Scoreboard", Board(10, 0));
    auto* lerp = UI::Scoreboard::LerpScroll::Instance;
    ASSERT_NE(lerp, nullptr);
    // Value 1 is the top of the table and 0 the bottom.
    EXPECT_EQ(lerp->scrollbar->Value(), 1);
    RunFor(1.25);  // one second's delay, then a step every 0.1 s
    const float partway = lerp->scrollbar->Value();
    EXPECT_LT(partway, 1);
    EXPECT_GT(partway, 0.01f);
    lerp->ResetScroll();
    EXPECT_EQ(lerp->scrollbar->Value(), 1);
    // Covers one step of 0.1 s but not the starting delay of one second. Movement this soon means
    // that the reset changed the position without restarting the scroll.
    RunFor(0.15);
    EXPECT_LT(lerp->scrollbar->Value(), 1) << "the running scroll carries on from the top";
    RunFor(3);
    EXPECT_LE(lerp->scrollbar->Value(), 0.01f);
}

}  // namespace

namespace {

// The first number of a currency is its ID, and for a keyboard item it also names the keyboard
// object and the click sound: 32 selects Keyboard 32 and KeyInputDown_32.
TEST_F(Classic, SelectedKeyboardItemPicksTheSkinAndItsClicks) {
    using Currencies::Currency;
    using Currencies::CurrencyType;
    auto& items = Data::DataManager::User->Currencies;
    items.push_back(std::make_shared<Currency>(30, 0, 0, 0, CurrencyType::Keyboard,
                                               CurrencyType::Coin, false, true));
    items.push_back(std::make_shared<Currency>(32, 50, 0, 0, CurrencyType::Keyboard,
                                               CurrencyType::Coin, true, true));
    // The items have to be in the list before this, since the skin is chosen while the round is
    // set up.
    StartRound();
    EXPECT_FALSE(Shown("Canvas/Panel Game/Keyboard/Keyboard 30"));
    EXPECT_TRUE(Shown("Canvas/Panel Game/Keyboard/Keyboard 32"));
    EXPECT_EQ(TextAt("Canvas/Panel Game/Keyboard/Keyboard 32/Key 1/Text"), "ب");
    auto* key = engine.Find("Canvas/Panel Game/Keyboard/Keyboard 32/Key 1");
    key->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(sounds.back(), "KeyInputDown_32");
    Frames(2);
    EXPECT_NE(key->GetComponent<engine::Image>()->Picture().find("32_wood_key_up"),
              std::string::npos)
        << "a classic key writes again, so it never stays down: "
        << key->GetComponent<engine::Image>()->Picture();
    // Selecting another keyboard in the shop shows at the next round.
    items[1]->Selected = false;
    // Selected after the other item was cleared, so that one keyboard is selected at a time. The
    // change has no effect on screen until the round's data arrives.
    items[0]->Selected = true;
    Server("GameData", Round());
    EXPECT_TRUE(Shown("Canvas/Panel Game/Keyboard/Keyboard 30"));
    EXPECT_FALSE(Shown("Canvas/Panel Game/Keyboard/Keyboard 32"));
}

}  // namespace

namespace {

TEST_F(Classic, LeavingARunningMatchTellsTheServerOnce) {
    StartRound();
    // Loading another scene removes the running match, which must report the exit itself because
    // no button was pressed.
    engine.LoadScene("demo");
    Frames(2);
    EXPECT_EQ(Sent("ExitRoom").size(), 1u);
    // Dispatch returns false when no handler takes the message. A handler left registered would
    // run for a screen that no longer exists.
    EXPECT_FALSE(TcpClientKit::Client::Dispatch("GameData:{}")) << "the screen's handlers are gone";
}

TEST_F(Classic, GivingUpOnTheRoomSendsNothing) {
    // Past the 30 s deadline the room has been given up, so leaving the scene afterwards has no
    // match to report.
    RunFor(31);
    engine.LoadScene("demo");
    Frames(2);
    EXPECT_TRUE(Sent("ExitRoom").empty());
}

}  // namespace

namespace {

TEST(ScoreboardCell, AnswerAndScoreWithoutSurroundingNuls) {
    using SerializedData::ScoreBoardAnswer;
    struct Case {
        ScoreBoardAnswer answer;
        std::string shown;
    };
    // The NULs need an explicit length, as a plain literal would end at the first one. The 22
    // bytes are 2 NULs, 17 bytes of text, a space, a NUL and the literal's own terminator. The
    // space survives the trimming and is followed by the separator, hence two before the 5. A
    // missing answer leaves the separator and the score.
    const Case cases[] = {
        {{10, "سیب"}, "سیب 10"},
        {{0, std::nullopt}, " 0"},
        {{5, std::string("\0\0سیب زمینی \0", 22)}, "سیب زمینی  5"},
        {{0, std::string("\0\0", 2)}, " 0"},
    };
    for (auto& c : cases)
        EXPECT_EQ(Manager::Game::ScoreboardManager::CellText(c.answer), c.shown) << c.shown;
}

TEST_F(Classic, SpeedLayoutSumsOneRound) {
    StartRound();
    auto* sb = Manager::Game::ScoreboardManager::Instance;
    // Called directly with one round of five answers, so the totals row is Row 5, not Row 7. The
    // first seat's 10 + 0 + 5 + 5 + 10 gives 30; the second seat has a single answer worth 5.
    sb->SpeedLayout(
        R"([{"ScoreBoardAnswer":[{"S":10,"A":"a"},{"S":0,"A":null},{"S":5,"A":"b"},)"
        R"({"S":5,"A":"c"},{"S":10,"A":"d"}],"G":{"Rank":"اول","Score":30,"Coin":20},"R":0},)"
        R"({"ScoreBoardAnswer":[{"S":5,"A":"e"}],"G":{"Rank":"دوم","Score":5,"Coin":5},"R":1}])",
        Mode()->GetCategoryData());
    EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Table/Rows/Row 5/Cell 1"), "30");
    EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Table/Rows/Row 5/Cell 2"), "5");
    EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Table/Rows/Row 5/Caption"), "امتیاز");
    EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Table/Rows/Row 4/Cell 1"), "d 10");
}

}  // namespace

namespace {

TEST_F(Classic, TheWaitingScreensHomeButtonLeavesTheRoomForTheMenu) {
    auto* home = engine.Find("Canvas/Panel Find/Menu Button");
    // An assertion, not an expectation, since the next line dereferences the pointer.
    ASSERT_TRUE(home && home->ActiveInHierarchy());
    home->GetComponent<engine::Button>()->Click();
    Frames(2);
    EXPECT_EQ(engine.ActiveSceneName(), "Menu");
    // Leaving by the button tells the server once, in contrast to the deadline running out, where
    // no exit is sent.
    EXPECT_EQ(Sent("ExitRoom").size(), 1u);
}

}  // namespace
