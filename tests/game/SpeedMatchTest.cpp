// The speed match on its real scene: joining, the round's set-up with given letters,
// the self-checking fields, hints, the dial, the scoreboard and bad payloads.
#include <gtest/gtest.h>

#include "SpeedFormatFixture.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "game/speed/ClockTimerSpeedMode.h"
#include "game/speed/SpeedModeManager.h"
#include "net/DisConnected.h"
#include "ui/MessageBox.h"

namespace {

using Manager::Game::SpeedFormatModeManager;
using UI::Text::Mode;

// Each test starts in a freshly opened scene that is still waiting for an opponent: the
// matchmaking wait is running, and no round exists until StartRound or the test's own Server calls
// deliver one.
struct Speed : SpeedFormatFixture {
    void SetUp() override { Open("SpeedMode"); }
    // Changes a copy of the current settings and stores it back, so the settings other than these
    // two keep their values.
    void Hints(int price, int max) {
        auto g = Settings();
        g.SpeedModeHint = price;
        g.SpeedModeMaxHintCount = max;
        Data::DataManager::SetGameSetting(g);
    }
    // Plays the server's messages in match order: an opponent joins, the game panel replaces the
    // waiting panel, the round fills the fields and the keyboard, then the clock starts. Tests
    // that have to look between two steps send the messages themselves.
    void StartRound(const std::string& round = Round()) {
        Server("NewUserJoin", Opponents(1));
        Server("StartGame");
        Server("GameData", round);
        Server("StartTimer");
    }
    // Mode() gives the manager as its base type; the cast reaches UseHint and hintUsed, and yields
    // null if the scene holds another kind of manager.
    Manager::Game::SpeedModeManager* Speedy() {
        return dynamic_cast<Manager::Game::SpeedModeManager*>(Mode());
    }
};

// indexOf counts letters through all the fields in a row, so the lengths of the fields passed are
// taken off. With lengths 4, 5, 3, position 8 gives 8 - 4 = 4, cell 4 of field 1, and 11 gives 11
// - 4 - 5 = 2, cell 2 of field 2.
TEST(SpeedHelps, PlacedByRunningOffsetAcrossTheFields) {
    using H = Categories::HelpData;
    // Expected pairs are field, then cell, in the order of the helps. A help without a place keeps
    // its slot as {-1, -1}: lengths 4 and 5 end at position 8, so 9 is already outside, as is a
    // negative position.
    struct Case {
        std::vector<int> lengths;
        std::vector<H> helps;
        std::vector<std::pair<int, int>> at;
    } cases[] = {
        {{4, 5, 3},
         {{u'a', 0}, {u'b', 4}, {u'c', 8}, {u'd', 11}},
         {{0, 0}, {1, 0}, {1, 4}, {2, 2}}},
        {{4, 5}, {{u'a', 7}, {u'b', 9}}, {{1, 3}, {-1, -1}}},
        {{3}, {{u'a', -1}}, {{-1, -1}}},
        {{}, {{u'a', 0}}, {{-1, -1}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpeedFormatModeManager::PlaceHelps(c.lengths, c.helps), c.at);
}

// The join request goes out once, on opening the scene. The opponent's name must reach seat 2 on
// three panels at once, the game and score panels included, before StartGame arrives.
TEST_F(Speed, JoinsAndShowsTheOwnBadgeWithSpeedPoints) {
    EXPECT_EQ(Sent("JoinSpeed").size(), 1u);
    EXPECT_TRUE(Shown("Canvas/Panel Find"));
    EXPECT_EQ(TextAt("Canvas/Panel Game/Header/Seat 1/Name"), "من");
    Server("NewUserJoin", Opponents(1));
    EXPECT_EQ(TextAt("Canvas/Panel Find/Seat 2/Name"), "سارا");
    EXPECT_EQ(TextAt("Canvas/Panel Game/Header/Seat 2/Name"), "سارا");
    EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Seat 2/Name"), "سارا");
    Server("StartGame");
    EXPECT_FALSE(Shown("Canvas/Panel Find"));
    EXPECT_TRUE(Shown("Canvas/Panel Game"));
}

// 9.9 seconds pass in silence and 10.1 do not, which pins the wait to about ten seconds without
// resting on an exact frame. Nobody joins here, so the timer is free to run out.
TEST_F(Speed, RoomCloseTimerWaitsTheMatchmakingWait) {
    RunFor(9.9);
    EXPECT_TRUE(messages.empty());
    RunFor(0.2);
    EXPECT_EQ(messages, std::vector<std::string>{"متاسفانه حریفی پیدا نشد، لطفا مجددا تلاش کنید"});
    EXPECT_EQ(scenesLoaded, std::vector<std::string>{"Menu"});
}

TEST_F(Speed, RoundSetUpSizesFieldsAndLocksGivenLetters) {
    StartRound();
    // The sizes are the letter counts of the first word in each row. Cell 0 is given and locked in
    // all five fields because the words share their first letter.
    const int lengths[] = {4, 5, 3, 3, 5};
    for (int f = 0; f < 5; ++f) {
        EXPECT_EQ(ShownCells(f), lengths[f]) << "field " << f;
        EXPECT_EQ(Cell(f, 0), "س");
        EXPECT_EQ(Field(f)->letters[0]->GetMode(), Mode::Lock);
        EXPECT_EQ(Field(f)->MaxLength(), lengths[f]);
    }
    EXPECT_EQ(TextAt("Canvas/Panel Game/Answers/Input 1/Tag/Caption"), "شهر");
    // Position 6 lies past the four letters of field 0, so it lands on cell 6 - 4 = 2 of field 1.
    // The other help, at 40, is beyond the round's 20 letters and is left out without spoiling the
    // set-up.
    EXPECT_EQ(Cell(1, 2), "ن");
    EXPECT_EQ(Field(1)->letters[2]->GetMode(), Mode::Lock);
    EXPECT_EQ(TextAt("Canvas/Panel Game/Keyboard/Keyboard 30/Key 5/Text"), "م");
    EXPECT_EQ(Inputs()->SelectedInputIndex, 0);
    EXPECT_TRUE(Played("music:speedmode"));
    EXPECT_EQ(Mode()->CategoryData.FirstLetter, u'س');
}

TEST_F(Speed, KeysUsedInAnEarlierMatchAreFreeInTheNewRound) {
    // InputHistory is static and outlives a match, so old entries for field 0 would make keys look
    // used. They are planted before the round, whose set-up has to drop them.
    UI::Input::KeyInput::InputHistory[0] = {{1, 0}, {2, 1}};
    StartRound();
    Frames(2);
    EXPECT_EQ(KeyAt(0)->State(), UI::Input::KeyInput::ButtonState::Up);
    Key(0);
    EXPECT_EQ(Real(0), "سا");
}

TEST_F(Speed, WordsLongerThanTheCellsAndRowsBeyondTheFieldsAreCutWithALog) {
    std::vector<std::string> errors;
    // The lambda holds errors by reference, so it must be unsubscribed before that vector goes out
    // of scope. Lines of any type but Log are kept.
    const auto token = engine::Log::Subscribe([&](const engine::LogLine& l) {
        if (l.type != engine::LogType::Log) errors.push_back(l.message);
    });
    std::string round = Round("{}");
    round.replace(round.find("سوریه"), std::string("سوریه").size(), "سوریهاییی");  // 9 letters
    // The last two braces close the rows and the whole object, so the sixth row goes in behind row
    // 4 and still inside the rows.
    round.insert(round.rfind("}}"), R"(,"row 5":{"caption":"غذا","words":["سوپ"]})");
    StartRound(round);
    engine::Log::Unsubscribe(token);
    // The field shows its seven cells while its length stays at nine, so positions 7 and 8 have no
    // cell and give one log line each.
    EXPECT_EQ(ShownCells(4), 7);
    EXPECT_EQ(Field(4)->MaxLength(), 9);
    int cut = 0;
    for (auto& e : errors) cut += e.find("has no cell") != std::string::npos;
    EXPECT_EQ(cut, 2) << "one line per position past the cells";
    EXPECT_NE(Mode()->GetCategoryData(), nullptr) << "the rest of the round is set up";
}

TEST_F(Speed, RightAnswerLocksSendsOnceAndJumpsToTheNextOpenField) {
    StartRound();
    Key(0);
    Key(1);
    EXPECT_TRUE(Sent("UpdateAnswer").empty()) << "nothing goes out before the word is right";
    // Keys 0 and 6 carry the same letter. Key 0 is already used in this field, and a second press
    // would take its letter back, so the last letter needs key 6.
    Key(6);
    EXPECT_TRUE(Field(0)->Locked());
    for (auto* l : Field(0)->letters) EXPECT_EQ(l->GetMode(), Mode::Lock);
    ASSERT_EQ(Sent("UpdateAnswer").size(), 1u);
    // The answer is padded with NUL characters to the seven cells of a field: four letters take
    // three of them, five letters take two.
    EXPECT_EQ(Sent("UpdateAnswer")[0],
              std::string(R"({"R":0,"A":"سارا)") + R"(\u0000\u0000\u0000"})");
    EXPECT_EQ(Inputs()->SelectedInputIndex, 1);
    // Field 2 solved by tapping it; the jump from field 1 skips it.
    Tap(CellPath(3, 0));
    EXPECT_EQ(Inputs()->SelectedInputIndex, 3);
    Key(3);
    Key(8);
    EXPECT_TRUE(Field(3)->Locked());
    EXPECT_EQ(Inputs()->SelectedInputIndex, 4);
    // Solving moved the focus on, so it is forced back to reach a solved field.
    Inputs()->SelectedInputIndex = 0;
    Key(4);  // a key on a solved field changes nothing and sends nothing
    EXPECT_EQ(Sent("UpdateAnswer").size(), 2u);
    EXPECT_EQ(Real(0), "سارا");
}

TEST_F(Speed, AnotherListedWordSolvesTooAndTheSearchStopsAfterOneTurn) {
    StartRound();
    // Cell 0 is given, so the keys spell the word from cell 1 on.
    for (int k : {3, 4, 0}) Key(k);
    EXPECT_TRUE(Field(0)->Locked()) << "سینا is on the list";
    EXPECT_EQ(Real(0), "سینا");
    // Solves fields 1 to 4 in turn: 5, 0, 4 for field 1, where the given cell 2 is skipped, then
    // 0, 1, then 3, 8, then 9, 1, 3, 10. Key 0 can serve in several fields because its use is
    // tracked per field.
    for (int k : {5, 0, 4, 0, 1, 3, 8, 9, 1, 3, 10}) Key(k);
    for (int f = 0; f < 5; ++f) EXPECT_TRUE(Field(f)->Locked()) << f;
    // Every field solved: the step from field 4 and n more steps end on field 0.
    EXPECT_EQ(Inputs()->SelectedInputIndex, 0);
    EXPECT_EQ(Sent("UpdateAnswer").size(), 5u);
    EXPECT_EQ(Sent("UpdateAnswer")[4], std::string(R"({"R":4,"A":"سوریه)") + R"(\u0000\u0000"})");
}

TEST_F(Speed, LeavingAnUnfinishedFieldWithTheArrowsClearsIt) {
    StartRound();
    Tap(CellPath(1, 0));
    Key(5);  // م into cell 1; cell 2 holds the given ن
    EXPECT_EQ(Real(1), "سمن");
    Tap("Canvas/Panel Game/Actions/Down");
    EXPECT_EQ(Inputs()->SelectedInputIndex, 2);
    // Cell 1 is empty now, yet the text shows no gap: the real text joins the filled cells 0 and
    // 2.
    EXPECT_EQ(Real(1), "سن") << "the typed letter goes, the given one stays";
    // The history has to be emptied along with the cells, or the key of the removed letter would
    // stay down.
    EXPECT_TRUE(UI::Input::KeyInput::InputHistory[1].empty());
    // Moving by tapping another field keeps the letters.
    Key(0);
    Tap(CellPath(3, 1));
    EXPECT_EQ(Inputs()->SelectedInputIndex, 3);
    EXPECT_EQ(Real(2), "سا");
    Tap("Canvas/Panel Game/Actions/Up");
    EXPECT_EQ(Inputs()->SelectedInputIndex, 2);
    EXPECT_EQ(Real(2), "سا");
}

TEST_F(Speed, ALetterIsTakenBackByItsKeyOrByTappingItsCell) {
    StartRound();
    Key(1);  // ر into cell 1
    EXPECT_EQ(KeyAt(1)->State(), UI::Input::KeyInput::ButtonState::Down);
    // A second press on a used key is an undo: it empties the cell that the key filled and
    // releases the key.
    Key(1);
    EXPECT_EQ(Real(0), "س");
    EXPECT_EQ(KeyAt(1)->State(), UI::Input::KeyInput::ButtonState::Up);
    EXPECT_TRUE(Played("KeyInputUp_30"));
    Key(0);
    Key(1);
    EXPECT_EQ(Real(0), "سار");
    // Taking back cell 1 does not pull later letters forward: ر stays in cell 2. The next letter
    // therefore fills the gap, and the one after it goes to cell 3.
    Tap(CellPath(0, 1));
    EXPECT_EQ(Real(0), "سر");
    Frames(2);
    EXPECT_EQ(KeyAt(0)->State(), UI::Input::KeyInput::ButtonState::Up);
    EXPECT_EQ(KeyAt(1)->State(), UI::Input::KeyInput::ButtonState::Down);
    Tap(CellPath(0, 0));  // the locked first letter stays
    EXPECT_EQ(Real(0), "سر");
    // The next letter fills the freed cell, and the word solves.
    Key(0);
    Key(6);
    EXPECT_TRUE(Field(0)->Locked());
    EXPECT_EQ(Sent("UpdateAnswer").size(), 1u);
}

TEST_F(Speed, DesktopLettersTypeAndUseTheSecondKeyOfALetterHeldTwice) {
    StartRound();
    // A typed letter is matched to a key that is still free: the first ا takes key 0, so the
    // second one has to find key 6.
    for (const char* c : {"ا", "ر", "ا"}) {
        backend.Inject({engine::InputKind::Text, 0, 0, c});
        Frames(2);
    }
    EXPECT_TRUE(Field(0)->Locked());
    EXPECT_EQ(Real(0), "سارا");
}

TEST_F(Speed, HintRevealsTheNextLetterAndIsChargedOnlyWhenPlaced) {
    Hints(20, 3);
    // The player starts with 45 coins. At 20 a hint this pays for two, 45 - 20 = 25 and 25 - 20 =
    // 5, and is too little for a third.
    Open("SpeedMode", 45);
    Hints(20, 3);
    StartRound();
    Speedy()->UseHint();
    Frames(2);
    EXPECT_EQ(Cell(0, 1), "ا");
    EXPECT_EQ(Field(0)->letters[1]->GetMode(), Mode::Hint);
    EXPECT_EQ(KeyAt(0)->State(), UI::Input::KeyInput::ButtonState::Down) << "its key shows used";
    EXPECT_EQ(Data::DataManager::User->Coin, 25);
    Speedy()->UseHint();
    EXPECT_EQ(Data::DataManager::User->Coin, 5);
    EXPECT_EQ(Sent("UseHint").size(), 2u);
    // Too few coins: the click sound, nothing else.
    Speedy()->UseHint();
    EXPECT_EQ(Sent("UseHint").size(), 2u);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(Cell(0, 3), "");
    // A hint on the last missing letter solves the field.
    Data::DataManager::User->Coin = 100;
    Speedy()->UseHint();
    EXPECT_TRUE(Field(0)->Locked());
    EXPECT_EQ(Sent("UpdateAnswer").size(), 1u);
    // The attempt refused for lack of coins is not counted, so the third placed hint still fits
    // the limit of 3.
    EXPECT_EQ(Speedy()->hintUsed, 3);
}

TEST_F(Speed, HintLimitShowsTheAlertAndAFullFieldCostsNothing) {
    Hints(20, 0);
    StartRound();
    // A limit of 0 refuses the very first hint, and the alert comes again on each try.
    for (int i = 0; i < 2; ++i) Speedy()->UseHint();
    EXPECT_EQ(alerts, std::vector<std::string>(2, "متاسفانه تمام راهنمایی هات رو استفاده کردی"));
    EXPECT_TRUE(Sent("UseHint").empty());
    EXPECT_EQ(Data::DataManager::User->Coin, 100);
    Hints(20, 5);
    Key(0);
    Key(1);
    Key(6);  // field 0 solved, focus on field 1
    // Focus goes back to the solved field 0. It has no cell left to reveal, so neither coins nor a
    // request may go out, although the limit now allows hints.
    Inputs()->SelectedInputIndex = 0;
    Speedy()->UseHint();
    EXPECT_EQ(Data::DataManager::User->Coin, 100);
    EXPECT_TRUE(Sent("UseHint").empty());
}

TEST_F(Speed, DialTurnsOnceClockwiseOverTheRound) {
    engine::Time::UseManualNow(engine::Time::Clock::time_point{} + std::chrono::hours(1000));
    StartRound();
    auto* clock = Manager::Game::ClockTimerSpeedMode::Instance;
    auto* arrow = engine.Find("Canvas/Panel Game/Header/Clock/Arrow");
    // A quarter of the 60 second round is a quarter turn: 15 / 60 * 360 = 90. HandAngle counts
    // clockwise as negative, while the arrow's rotationZ has the opposite sign.
    RunFor(15);
    EXPECT_NEAR(clock->HandAngle(), -90, 0.5);
    EXPECT_NEAR(arrow->Rect().rotationZ, 90, 0.5) << "clockwise on screen";
    RunFor(45);
    EXPECT_NEAR(clock->HandAngle(), -360, 1);
    const float last = clock->HandAngle();
    RunFor(5);
    EXPECT_EQ(clock->HandAngle(), last) << "it stays where it last was";
    // The clock source is static and shared with later tests, so it is put back. EXPECT lets the
    // test reach this line even after a failed check.
    engine::Time::UseSystemNow();
}

TEST_F(Speed, ARoundUnderOneSecondDoesNotDivideByZero) {
    engine::Time::UseManualNow(engine::Time::Clock::time_point{} + std::chrono::hours(1000));
    StartRound(Round("{}", "00:00:00.5000000"));
    RunFor(0.2);
    const float a = Manager::Game::ClockTimerSpeedMode::Instance->HandAngle();
    EXPECT_TRUE(std::isfinite(a));
    // In proportion, 0.2 of 0.5 seconds would be -144 degrees. A round this short counts as a
    // complete turn instead.
    EXPECT_FLOAT_EQ(a, -360);
    engine::Time::UseSystemNow();
}

// Builds a scoreboard message with one entry per seat and five answers in each. Seat 0 solves the
// first two categories for 10 points each, which agrees with a score of 20; seat 1 has no answers
// and takes the other rank, 1 - rank, counted from 0. One seat gives a board without the opponent.
std::string SpeedBoard(int rank, int score, int coin, int seats = 2) {
    std::string s = "[";
    for (int j = 0; j < seats; ++j) {
        s += std::string(j ? "," : "") + R"({"ScoreBoardAnswer":[)";
        for (int r = 0; r < 5; ++r)
            s += std::string(r ? "," : "") + R"({"S":)" + (r < 2 && j == 0 ? "10" : "0") +
                 R"(,"A":)" + (r < 2 && j == 0 ? R"("سارا")" : "null") + "}";
        // The Rank text is the same in each entry, so the different result lines the tests expect
        // come from the number in R.
        s += R"(],"G":{"Rank":"اول","Score":)" + std::to_string(j ? 0 : score) + R"(,"Coin":)" +
             std::to_string(j ? 5 : coin) + R"(},"R":)" + std::to_string(j ? 1 - rank : rank) + "}";
    }
    return s + "]";
}

TEST_F(Speed, ScoreboardFillsTheTableAndTheRankLine) {
    struct Case {
        int rank;
        const char* line;
    } cases[] = {{0, "دمت گرررم، ترکوندی"}, {1, "دفعه بعدی حتما میبری"}};
    for (const auto& c : cases) {
        // A scoreboard ends the match, so each rank gets its own scene and round.
        Open("SpeedMode");
        StartRound();
        Server("Scoreboard", SpeedBoard(c.rank, 20, 20));
        EXPECT_TRUE(Shown("Canvas/Panel Scores"));
        EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Rows/Row 0/Caption"), "اسم");
        EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Rows/Row 0/Cell 1"), "سارا 10");
        // Row 5 stands below the five categories and holds the total, 10 + 10 = 20.
        EXPECT_EQ(TextAt("Canvas/Panel Scores/Card/Rows/Row 5/Cell 1"), "20");
        // The result panel is filled as soon as the board arrives, while it is still hidden; the
        // click further down shows it.
        EXPECT_EQ(TextAt("Canvas/Panel End Level/Card/Rank"), c.line);
        EXPECT_EQ(TextAt("Canvas/Panel End Level/Card/Score Box/Value"), "+20");
        EXPECT_EQ(TextAt("Canvas/Panel End Level/Card/Coin Box/Value"), "+20");
        EXPECT_TRUE(Played("Speed Mode Exit"));
        EXPECT_FALSE(Shown("Canvas/Panel End Level"));
        engine.Find("Canvas/Panel Scores/Card/Show Result")
            ->GetComponent<engine::Button>()
            ->Click();
        Frames(1);
        EXPECT_TRUE(Shown("Canvas/Panel End Level"));
        Tap("Canvas/Panel End Level/Card/Back");
        EXPECT_EQ(scenesLoaded.back(), "Menu");
    }
}

// Back closes what is open on top first, also while the leave rule is held back (before
// the clock runs, after the match); the question comes only over the bare game.
TEST_F(Speed, TheBackKeyClosesTheScenesOverlaysBeforeItAsksToLeave) {
    Server("NewUserJoin", Opponents(1));
    Tools::MessageBox::Instance->ShowMessage("سلام", Tools::MessageBox::MessageType::Normal);
    RunFor(0.5);
    ASSERT_TRUE(Shown("Message Box/Box"));
    Back();
    RunFor(1);
    EXPECT_FALSE(Shown("Message Box/Box")) << "a message closes while the room waits";
    EXPECT_FALSE(Asking());
    Server("StartGame");
    Server("GameData", Round());
    Server("StartTimer");
    Tap("Canvas/Panel Game/Actions/Menu Button");
    RunFor(0.5);
    ASSERT_TRUE(Shown("Canvas/PopUp Menu"));
    Back();
    EXPECT_FALSE(Shown("Canvas/PopUp Menu")) << "back over the game menu resumes";
    EXPECT_FALSE(Asking());
    Back();
    EXPECT_TRUE(Asking());
    // Back over the question withdraws it: the question closes and the match goes on, with no
    // scene loaded.
    Back();
    RunFor(0.5);
    EXPECT_FALSE(Asking());
    Server("Scoreboard", SpeedBoard(0, 20, 20));
    ASSERT_TRUE(Shown("Canvas/Panel Scores"));
    Back();
    RunFor(0.5);
    EXPECT_TRUE(Shown("Canvas/Panel End Level")) << "the table moves on to the result";
    EXPECT_TRUE(scenesLoaded.empty());
    Back();
    // ASSERT stops the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(scenesLoaded.empty());
    EXPECT_EQ(scenesLoaded.back(), "Menu");
    EXPECT_FALSE(Asking());
}

// The lost-connection panel has nothing to close: back over it must not press what lies
// under it (the score table's way on, the leave question) while only restart can help.
TEST_F(Speed, TheBackKeyDoesNothingUnderTheLostConnectionPanel) {
    StartRound();
    // The panel is raised directly and the scripted server stays able to deliver, so a scoreboard
    // can still arrive under it.
    TcpClientKit::DisConnected::Instance->ShowHide(true);
    RunFor(0.5);
    ASSERT_TRUE(Shown("Connection/Panel Disconnected"));
    Back();
    EXPECT_FALSE(Asking()) << "no leave question under the panel";
    Server("Scoreboard", SpeedBoard(0, 20, 20));
    ASSERT_TRUE(Shown("Canvas/Panel Scores"));
    // Two presses, because without the panel the first would move on to the result and the second
    // would load the menu.
    Back();
    Back();
    RunFor(0.5);
    EXPECT_FALSE(Shown("Canvas/Panel End Level"));
    EXPECT_TRUE(scenesLoaded.empty());
    EXPECT_TRUE(Shown("Connection/Panel Disconnected"));
}

TEST_F(Speed, BadPayloadsChangeNothing) {
    Server("NewUserJoin", Opponents(1));
    Server("StartGame");
    // The samples fail at different stages: text that is not JSON, a missing header, a row without
    // words, helps numbered from 3 instead of 0, a time that cannot be read.
    const std::string bad[] = {
        "not json",
        R"({"helps":{},"rows":{"row 0":{"caption":"اسم","words":["سارا"]}}})",
        Round("{}").replace(Round("{}").find(R"(["سیب"])"), 7, "[]"),
        R"({"header":{"keyboardLetters":"ا","level":1,"roundTime":"00:01:00"},"helps":{},)"
        R"("rows":{"row 0":{"caption":"اسم"}}})",
        Round(R"({"helpDataLetters 0":{"letter":49,"indexOf":1}})"),
        Round(R"({"helpDataLetters 3":{"letter":1606,"indexOf":1}})"),
        Round("{}", "one minute"),
    };
    for (const auto& s : bad) {
        // The scene is kept for all the samples, so a payload applied in part would show here or
        // in a later pass. The whole payload must be accepted before the first field is touched.
        Server("GameData", s);
        EXPECT_EQ(Mode()->GetCategoryData(), nullptr) << s;
        EXPECT_EQ(ShownCells(0), 0) << s;
        EXPECT_EQ(TextAt("Canvas/Panel Game/Answers/Input 0/Tag/Caption"), "") << s;
    }
    // A good round comes first, so the boards are refused for their own content and not for lack
    // of a round: one has a single seat for two players, the other is an object instead of a list.
    Server("GameData", Round());
    Server("Scoreboard", SpeedBoard(0, 20, 20, 1));
    Server("Scoreboard", "{}");
    EXPECT_FALSE(Shown("Canvas/Panel Scores"));
    EXPECT_EQ(TextAt("Canvas/Panel End Level/Card/Rank"), "");
}

}  // namespace
