// Mode B on its real scene: the play counter, the round's set-up, the mode-B answer
// form, backspace, the three-digit clock, the music, the result with the 75 rule and
// the end card's right-words page.
#include <gtest/gtest.h>

#include "SpeedFormatFixture.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "game/ScoreboardItem.h"
#include "game/modeB/BModeEndLevel.h"
#include "game/modeB/BModeManager.h"
#include "game/modeB/ClockTimerBMode.h"
#include "game/modeB/InputBMode.h"
#include "ui/MessageBox.h"

namespace {

using UI::Text::Mode;

// Drives the mode-B scene from entry to end card, with the test playing the server. Opening the
// scene sends "JoinB" and raises the play counter; "GameData" then "StartGame" begin the round,
// and key taps fill the fields until each solved one is sent as an "UpdateAnswer". A valid
// "Scoreboard" ends the round, stops the clock and brings up the end card, whose answers page is
// reached from its score page. Tests on the clock put the engine on manual time and must give
// system time back at the end, since that setting outlives the fixture.
struct BMode : SpeedFormatFixture {
    void SetUp() override {
        // Opening the scene already counts a play, so the key has to go first or the counts below
        // would start from an earlier test's value.
        engine::Prefs::DeleteKey("modeB");
        Open("BMode");
    }
    // The reference order of mode B: the round comes before "StartGame".
    void StartRound(const std::string& round = Round()) {
        Server("NewUserJoin", "[]");
        Server("GameData", round);
        Server("StartGame");
    }
    // Joins the three digit labels from left to right, so the result keeps its leading zeros: 78
    // seconds read as "078".
    std::string Digits() {
        std::string s;
        for (int i = 0; i < 3; ++i)
            s += TextAt("Canvas/Panel Game/Header/Clock/Digit " + std::to_string(i));
        return s;
    }
    void Backspace() { Tap("Canvas/Panel Game/Actions/Backspace"); }
    const std::string end = "Canvas/Panel End Level/Card/";
};

TEST_F(BMode, EveryEntryCountsAPlayEvenWhenLeftBeforeTheStart) {
    EXPECT_EQ(Sent("JoinB").size(), 1u);
    EXPECT_EQ(engine::Prefs::GetInt("modeB"), 1);
    // Opened again without clearing the key, so the second entry adds to the first.
    Open("BMode");
    EXPECT_EQ(engine::Prefs::GetInt("modeB"), 2);
    StartRound();
    Server("Scoreboard", R"({"score":15,"coin":4})");
    EXPECT_EQ(engine::Prefs::GetInt("modeB"), 2) << "counted at entry, not at the result";
}

TEST_F(BMode, TheWaitingScreenPromisesNoRoundLengthItCannotKnow) {
    // The round's time comes later, with the round; "one hour" told a new player wrong.
    const std::string line = TextAt("Canvas/Panel Find/Subtitle");
    EXPECT_EQ(line.find("یک ساعت"), std::string::npos) << line;
    EXPECT_NE(line.find("پنج کلمه"), std::string::npos) << line;
}

TEST_F(BMode, WaitsForTheStartAsLongAsTheSpeedMode) {
    // The two runs bracket the limit: still waiting at 9.9 seconds, gone to the menu by 10.1.
    RunFor(9.9);
    EXPECT_TRUE(messages.empty());
    RunFor(0.2);
    EXPECT_EQ(scenesLoaded, std::vector<std::string>{"Menu"});
}

TEST_F(BMode, SolvedFieldSendsRowAndLettersOnly) {
    StartRound();
    // Row 1 wants سمنان: five cells, with the ن of cell 2 given from the start.
    EXPECT_EQ(ShownCells(1), 5);
    EXPECT_EQ(Cell(1, 2), "ن");
    // The first letter س already stands, so keys 0 and 1 put ا and ر into cells 1 and 2. The tap
    // empties cell 1, key 0 fills it again, and key 6, a second ا, completes the word.
    Key(0);
    Key(1);
    Tap(CellPath(0, 1));  // a tap leaves a space in the cells
    Key(0);
    Key(6);
    ASSERT_EQ(Sent("UpdateAnswer").size(), 1u);
    EXPECT_EQ(Sent("UpdateAnswer")[0], R"({"row":0,"answer":"سارا"})");
    EXPECT_TRUE(Field(0)->Locked());
    EXPECT_EQ(Inputs()->SelectedInputIndex, 1);
    // A solved field takes the focus index by a tap but shows no focus and keeps its cells.
    Tap(CellPath(0, 2));
    EXPECT_EQ(Inputs()->SelectedInputIndex, 0);
    // In an unsolved field a tap on a cell of the selected row empties it; the locked one must
    // keep all four letters.
    Tap(CellPath(0, 2));
    EXPECT_EQ(Real(0), "سارا");
}

TEST_F(BMode, BackspaceErasesTheLastTypedLetterAndSkipsGivenOnes) {
    StartRound();
    Tap(CellPath(1, 0));
    Key(5);  // م into cell 1, then ا into cell 3 past the given ن
    Key(0);
    EXPECT_EQ(Real(1), "سمنا");
    Backspace();
    EXPECT_EQ(Real(1), "سمن");
    Frames(2);
    EXPECT_EQ(KeyAt(0)->State(), UI::Input::KeyInput::ButtonState::Up) << "its key is free again";
    Backspace();
    // The last typed letter is now م in cell 1, so the erase steps over the given ن in cell 2. The
    // emptied cell leaves no gap in the text.
    EXPECT_EQ(Real(1), "سن");
    Backspace();
    EXPECT_EQ(Real(1), "سن") << "the given and the first letter stay";
    EXPECT_TRUE(Sent("UpdateAnswer").empty());
    // Leaving the unfinished field with an arrow clears what was typed.
    Key(5);
    Tap("Canvas/Panel Game/Actions/Down");
    EXPECT_EQ(Real(1), "سن");
    EXPECT_EQ(Inputs()->SelectedInputIndex, 2);
}

// Halves go to the even neighbour: 79.5 gives 080 but 78.5 gives 078, and 2.5 gives 002, not 003.
// Time below zero shows as 000.
TEST(BModeClock, DigitsRoundHalvesToEvenAndPad) {
    struct Case {
        double left;
        const char* shown;
    } cases[] = {{90, "090"},  {79.5, "080"}, {78.5, "078"}, {2.5, "002"},
                 {0.4, "000"}, {-3, "000"},   {120.6, "121"}};
    for (const auto& c : cases)
        EXPECT_EQ(Manager::Game::ClockTimerBMode::Digits(c.left, 3), c.shown) << c.left;
}

TEST_F(BMode, ClockStartsWithTheGameAndMusicFollowsSixSecondsLater) {
    engine::Time::UseManualNow(engine::Time::Clock::time_point{} + std::chrono::hours(1000));
    StartRound(Round("{}", "00:01:30"));
    Frames(1);
    EXPECT_EQ(Digits(), "090");
    RunFor(5.8);
    EXPECT_FALSE(Played("music:efahanab"));
    RunFor(0.4);
    EXPECT_TRUE(Played("music:efahanab"));
    // Brings the total to 90.2 seconds, just past the round's 90.
    RunFor(84.0);
    EXPECT_EQ(Digits(), "000");
    engine::Time::UseSystemNow();
}

TEST_F(BMode, ClockStopsWhenTheSheetEndsEarly) {
    engine::Time::UseManualNow(engine::Time::Clock::time_point{} + std::chrono::hours(1000));
    StartRound(Round("{}", "00:01:30"));
    RunFor(20);
    EXPECT_EQ(Digits(), "070");
    Server("Scoreboard", R"({"score":75,"coin":30})");
    // A clock still running would show 067 by now.
    RunFor(3);
    EXPECT_EQ(Digits(), "070");
    engine::Time::UseSystemNow();
}

TEST_F(BMode, ClockEndsAtZero) {
    engine::Time::UseManualNow(engine::Time::Clock::time_point{} + std::chrono::hours(1000));
    StartRound(Round("{}", "00:00:03"));
    RunFor(3.2);
    EXPECT_EQ(Digits(), "000");
    // Two more seconds past the end must not bring other digits.
    RunFor(2);
    EXPECT_EQ(Digits(), "000");
    engine::Time::UseSystemNow();
}

TEST_F(BMode, ResultLineFollowsTheExactSeventyFive) {
    struct Case {
        int score;
        const char* line;
    } cases[] = {{75, "ایول، همش رو جواب دادی"},
                 {74, "حیف شد کامل جواب ندادی"},
                 {76, "حیف شد کامل جواب ندادی"}};
    // Only equality earns the full-marks line: 76 gets the same text as 74. Each score has a
    // freshly opened scene and its own round.
    for (const auto& c : cases) {
        Open("BMode");
        StartRound();
        Server("Scoreboard", R"({"score":)" + std::to_string(c.score) + R"(,"coin":30})");
        EXPECT_TRUE(Shown("Canvas/Panel End Level"));
        EXPECT_EQ(TextAt(end + "Score Page/Rank"), c.line);
        EXPECT_EQ(TextAt(end + "Score Page/Score Box/Value"), "+" + std::to_string(c.score));
        EXPECT_EQ(TextAt(end + "Score Page/Coin Box/Value"), "+30");
        EXPECT_TRUE(Played("Buzz"));
    }
}

TEST_F(BMode, ScoreboardWithoutScoreOrCoinChangesNothing) {
    StartRound();
    // Both values must be present and be numbers: a missing one, a score in quotes or an array
    // instead of an object leaves the round running.
    for (const char* s : {R"({"score":75})", R"({"coin":3})", R"({"score":"75","coin":3})", "[]"})
        Server("Scoreboard", s);
    EXPECT_FALSE(Shown("Canvas/Panel End Level"));
    EXPECT_FALSE(Played("Buzz"));
}

TEST_F(BMode, EndCardTurnsToTheRightWordsAndCopiesTheAnswersOnce) {
    StartRound();
    // Solves row 0 as سارا and leaves row 1 untouched, so the card has one filled and one empty
    // answer to show.
    Key(0);
    Key(1);
    Key(6);
    Server("Scoreboard", R"({"score":15,"coin":4})");
    EXPECT_EQ(TextAt(end + "Score Page/Row 0/Cell 1"), "اسم");
    EXPECT_EQ(TextAt(end + "Score Page/Row 0/Cell 2"), "سارا");
    EXPECT_EQ(TextAt(end + "Score Page/Row 1/Cell 2"), "");
    Tap(end + "Score Page/Right Words");
    RunFor(0.6);
    EXPECT_TRUE(Shown(end + "Answers Page"));
    EXPECT_FALSE(Shown(end + "Score Page"));
    EXPECT_EQ(TextAt(end + "Answers Page/Row 1/Caption"), "شهر");
    EXPECT_EQ(TextAt(end + "Answers Page/Row 1/Word"), "سمنان");
    EXPECT_EQ(TextAt(end + "Answers Page/Row 0/Yours"), "سارا");
    // A second copy does not overwrite what the page shows.
    auto* b = Manager::Game::BModeEndLevel::instance;
    b->items[0]->SetAnswers({"x", "y"});
    b->SetAnswers();
    EXPECT_EQ(TextAt(end + "Answers Page/Row 0/Yours"), "سارا");
    Tap(end + "Answers Page/Back To Score");
    RunFor(0.6);
    EXPECT_TRUE(Shown(end + "Score Page"));
    Tap(end + "Score Page/Back");
    EXPECT_EQ(scenesLoaded.back(), "Menu");
}

// Back over the end card turns the right-words page back, then leaves as its button does;
// a message over the card closes first.
TEST_F(BMode, TheBackKeyOverTheEndCardPressesThePagesWayBack) {
    StartRound();
    Server("Scoreboard", R"({"score":15,"coin":4})");
    Tap(end + "Score Page/Right Words");
    RunFor(0.6);
    ASSERT_TRUE(Shown(end + "Answers Page"));
    Tools::MessageBox::Instance->ShowMessage("سلام", Tools::MessageBox::MessageType::Normal);
    RunFor(0.5);
    // Each press undoes one layer: the message, then the answers page, then the scene itself.
    Back();
    RunFor(1);
    EXPECT_FALSE(Shown("Message Box/Box"));
    EXPECT_TRUE(Shown(end + "Answers Page"));
    Back();
    RunFor(0.6);
    EXPECT_TRUE(Shown(end + "Score Page"));
    EXPECT_TRUE(scenesLoaded.empty());
    Back();
    // Must be fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(scenesLoaded.empty());
    EXPECT_EQ(scenesLoaded.back(), "Menu");
    EXPECT_FALSE(Asking());
}

}  // namespace
