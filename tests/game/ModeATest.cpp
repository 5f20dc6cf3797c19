// Mode A on its real scene against a scripted server: the room, the table and its
// pairing, the clock, the result with the league's win counter, the back-key window
// and the tables that must change nothing.
#include <gtest/gtest.h>

#include "MatchFixture.h"
#include "engine/Layout.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "game/modeA/AModeInputsManager.h"
#include "game/modeA/AModeManager.h"
#include "game/modeA/ClockTimerAMode.h"
#include "game/modeA/InputAMode.h"
#include "game/modeA/InputKeyboardAMode.h"
#include "input/KeyboardManager.h"

namespace {

using Manager::Game::AModeManager;
using Manager::Game::ClockTimerAMode;

// Partners: 0-7, 1-4, 2-5, 3-9, 6-8.
constexpr const char* kTable =
    R"({"AnswerIndex":[7,4,5,9,1,2,8,0,6,3],)"
    R"("Words":["بالا","زشت","سرد","شب","زیبا","گرم","کم","پایین","زیاد","روز"],)"
    R"("KeyboardLetters":"بالا,زشت,سرد,شب,زیبا,گرم,کم,پایین,زیاد,روز","Level":1,)"
    R"("RoundTime":"00:00:45"})";

// Replaces the exit box with one flag and lets the clock follow the frames, so that waiting and
// leaving can be tested without real time or a real box.
struct ModeA : MatchFixture {
    bool exitShown = false;
    void SetUp() override {
        // The win counter lives in Prefs, so it is cleared before the scene opens and each test
        // starts from zero wins.
        engine::Prefs::DeleteAll();
        // The clock counts on the engine's "now", which moves with the frames here.
        engine::Time::UseManualNow(std::chrono::system_clock::time_point{} +
                                   std::chrono::hours(24 * 365 * 50));
        Open("AMode");
        // Set after Open, which wires the scene's own box. All three functions share exitShown, so
        // when the mode asks whether the box is up, it gets the answer its own last call left
        // behind.
        Manager::Game::GameUi::showExitBox = [this](const std::string&) { exitShown = true; };
        Manager::Game::GameUi::exitBoxShowing = [this] { return exitShown; };
        Manager::Game::GameUi::closeExitBox = [this] { exitShown = false; };
    }
    void TearDown() override {
        engine::Prefs::DeleteAll();
        engine::Time::UseSystemNow();
        // Runs last and is required: it resets the GameUi functions that still point at this
        // fixture.
        MatchFixture::TearDown();
    }
    AModeManager* A() { return AModeManager::Instance; }
    UI::Input::InputAMode* Card(int i) { return A()->inputsManager->inputs[i]; }
    std::string Key(int i) {
        return "Canvas/Panel Game/Keyboard/Keyboard 30/Key " + std::to_string(i);
    }
    // Key i and card i stand for the same word, because kTable lists KeyboardLetters in the order
    // of Words. Picking 2 therefore selects card 2.
    void Pick(int i) {
        engine.Find(Key(i))->GetComponent<engine::Button>()->Click();
        Frames(1);
    }
    bool Layer(int card, const char* layer) {
        return Shown("Canvas/Panel Game/Table/Card " + std::to_string(card) + "/" + layer);
    }
    // Seats, table, start, in that order. GameData only builds the table; the clock and the game
    // panel wait for StartGame.
    void Play() {
        Server("NewUserJoin", R"({"users":[{"id":0,"nickName":"من","avatarId":2,"score":0},)"
                              R"({"id":1,"nickName":"سارا","avatarId":5,"score":40}]})");
        Server("GameData", kTable);
        Server("StartGame");
    }
    // Hides the fixture's Back, which runs three frames. One frame is enough here, as the exit box
    // is only a flag.
    void Back() {
        backend.Inject({engine::InputKind::Back});
        Frames(1);
    }
};

TEST_F(ModeA, JoinsOnceAndShowsEachOfTheTwoSeatsOnce) {
    EXPECT_EQ(Sent("JoinA").size(), 1u);
    EXPECT_TRUE(Played("music:choosing player"));
    EXPECT_TRUE(Shown("Canvas/Panel Find"));
    // A payload without "users" must fill no seat, so the real list after it still counts as the
    // first.
    Server("NewUserJoin", R"({"list":[]})");
    Server("NewUserJoin", R"({"users":[{"id":0,"nickName":"من","avatarId":2,"score":0},)"
                          R"({"id":1,"nickName":"سارا","avatarId":5,"score":40}]})");
    // Ids count from 0 and seats from 1, so the user with id 1 sits in Seat 2, both in the waiting
    // room and in the game header.
    EXPECT_EQ(TextAt("Canvas/Panel Find/Seat 2/Name"), "سارا");
    EXPECT_EQ(TextAt("Canvas/Panel Game/Header/Seat 2/Name"), "سارا");
    EXPECT_EQ(TextAt("Canvas/Panel Game/Header/Seat 2/Score"), "40");
    EXPECT_EQ(A()->ID(), 1);
    // The same positions again with other data change nothing on screen.
    Server("NewUserJoin", R"({"users":[{"id":0,"nickName":"من","avatarId":2,"score":0},)"
                          R"({"id":1,"nickName":"علی","avatarId":6,"score":99}]})");
    EXPECT_EQ(TextAt("Canvas/Panel Game/Header/Seat 2/Name"), "سارا");
    // The manager takes the newer name even though the seat on screen keeps the first one.
    EXPECT_EQ(A()->NickName(), "علی");
}

TEST_F(ModeA, GameDataBuildsTheNumberedTableTheKeysAndTheFullClock) {
    Server("GameData", kTable);
    EXPECT_EQ(TextAt("Canvas/Panel Game/Table/Card 0/Number/Text"), "1");
    // Cards are indexed from 0 but numbered from 1 for the player, so card 9 shows 10.
    EXPECT_EQ(TextAt("Canvas/Panel Game/Table/Card 9/Number/Text"), "10");
    EXPECT_EQ(Card(7)->GetWord(), "پایین");
    EXPECT_EQ(TextAt(Key(4) + "/Text"), "زیبا");
    // The round time of 00:00:45 is already on the clock, but it does not run until StartGame.
    EXPECT_EQ(ClockTimerAMode::Instance->Shown(), "45");
    Server("StartGame");
    EXPECT_FALSE(Shown("Canvas/Panel Find"));
    EXPECT_TRUE(Shown("Canvas/Panel Game"));
    EXPECT_TRUE(Played("music:efahanab"));
    RunFor(20);
    // 45 less 20 seconds leaves 25. The next 30 seconds would take it to -5, and the clock stays
    // at 00.
    EXPECT_EQ(ClockTimerAMode::Instance->Shown(), "25");
    RunFor(30);
    EXPECT_EQ(ClockTimerAMode::Instance->Shown(), "00");
}

TEST_F(ModeA, ARightPairStaysMarkedAndIsReportedOnce) {
    Play();
    // The first pick only marks its card yellow and holds its key down. The pair is judged at the
    // second pick.
    Pick(2);
    EXPECT_TRUE(Layer(2, "Yellow"));
    EXPECT_EQ(engine.Find(Key(2))->GetComponent<UI::Input::KeyInput>()->State(),
              UI::Input::KeyInput::ButtonState::Down);
    Pick(5);
    for (int c : {2, 5}) {
        EXPECT_TRUE(Layer(c, "Green")) << c;
        EXPECT_FALSE(Layer(c, "Yellow")) << c;
        // The expected alpha is read from the card itself, so the test holds when the fade
        // strength is tuned.
        EXPECT_FLOAT_EQ(Card(c)->gameObject().GetComponent<engine::CanvasGroup>()->alpha,
                        Card(c)->fadeAfterCorrect);
        EXPECT_FALSE(Shown(Key(c))) << "the key of a matched card is gone";
        EXPECT_EQ(Card(c)->higthLightImage->Alpha(), 0) << c;
    }
    // The message carries indexes from 0 in the order picked. The label below shows the same pair
    // as card numbers, so 2 and 5 become 3 and 6.
    EXPECT_EQ(Sent("UpdateAnswer"),
              std::vector<std::string>{R"({"firstSelected":2,"secondSelected":5})"});
    EXPECT_TRUE(Shown("Canvas/Panel Game/Pairs/Label 0"));
    EXPECT_EQ(TextAt("Canvas/Panel Game/Pairs/Label 0/First"), "3");
    EXPECT_EQ(TextAt("Canvas/Panel Game/Pairs/Label 0/Second"), "6");
    EXPECT_FALSE(Shown("Canvas/Panel Game/Pairs/Label 1"));
    // The new label flashes and fades; its numbers stay.
    auto* flash =
        engine.Find("Canvas/Panel Game/Pairs/Label 0/Flash")->GetComponent<engine::Image>();
    // Caught one frame after the pick, while the flash is still strong; two seconds later it must
    // be gone completely.
    EXPECT_GT(flash->Alpha(), 0.5f);
    RunFor(2);
    EXPECT_EQ(flash->Alpha(), 0);
    EXPECT_EQ(TextAt("Canvas/Panel Game/Pairs/Label 0/First"), "3");
    // The next pair takes the next label, in the order picked.
    Pick(7);
    // Picking 7 before 0 gives 8 and then 1 on the label, which shows that the pair is not sorted.
    Pick(0);
    EXPECT_EQ(TextAt("Canvas/Panel Game/Pairs/Label 1/First"), "8");
    EXPECT_EQ(TextAt("Canvas/Panel Game/Pairs/Label 1/Second"), "1");
    EXPECT_EQ(Sent("UpdateAnswer").size(), 2u);
}

TEST_F(ModeA, AWrongPairShowsRedBlocksTheKeysAndIsReleasedAfterTheTimeout) {
    Play();
    Pick(1);
    Pick(4);  // a right pair first: its keys must stay out of play afterwards
    Pick(2);
    Pick(3);
    // A miss is reported to the server just like a match, so the last message is the wrong pair.
    EXPECT_EQ(Sent("UpdateAnswer").back(), R"({"firstSelected":2,"secondSelected":3})");
    EXPECT_TRUE(Layer(2, "Red"));
    EXPECT_TRUE(Layer(3, "Red"));
    auto* key0 = engine.Find(Key(0))->GetComponent<engine::Button>();
    // Key 0 belongs to neither pair. That it is off shows that the whole keyboard is blocked, not
    // only the two keys just picked.
    EXPECT_FALSE(key0->Enabled()) << "the keyboard is blocked while the miss shows";
    EXPECT_FALSE(key0->Interactable());
    // Taken from the manager so the waits below follow its setting: half of it lands inside the
    // red phase, and the second half plus 0.1 seconds lands just past its end.
    const float timeout = A()->inputsManager->timeout;
    RunFor(timeout / 2);
    EXPECT_TRUE(Layer(2, "Red"));
    EXPECT_EQ(Card(3)->higthLightImage->Alpha(), 1) << "the second pick is marked while red";
    EXPECT_GT(Card(2)->redLayer->Alpha(), 0.5f);
    RunFor(timeout / 2 + 0.1);
    for (int c : {2, 3}) {
        EXPECT_EQ(Card(c)->higthLightImage->Alpha(), 0) << c;
        EXPECT_FALSE(Layer(c, "Red")) << c;
        EXPECT_FALSE(Layer(c, "Yellow")) << c;
        // Both keys of the miss must come back up, or the cards could not be picked again.
        EXPECT_EQ(engine.Find(Key(c))->GetComponent<UI::Input::KeyInput>()->State(),
                  UI::Input::KeyInput::ButtonState::Up);
    }
    EXPECT_TRUE(key0->Enabled());
    EXPECT_TRUE(key0->Interactable());
    // Lifting the block must not revive the keys of a pair already found, such as 1 and 4.
    EXPECT_FALSE(engine.Find(Key(1))->GetComponent<engine::Button>()->Interactable());
    EXPECT_TRUE(Layer(1, "Green")) << "a matched card keeps its green";
    // The keys answer again.
    Pick(2);
    Pick(5);
    EXPECT_TRUE(Layer(5, "Green"));
}

TEST_F(ModeA, ACardPickedTwiceIsReleasedAndNothingIsSent) {
    Play();
    Pick(6);
    // The second pick of the same card takes the selection back. It is not a pair of the card with
    // itself, so neither a match nor a miss follows.
    Pick(6);
    EXPECT_FALSE(Layer(6, "Yellow"));
    EXPECT_FALSE(Layer(6, "Green"));
    EXPECT_TRUE(Sent("UpdateAnswer").empty());
    // -1 means that no card is waiting for a partner. Index 0 could not serve, as it is a real
    // card.
    EXPECT_EQ(A()->inputsManager->firstSelected, -1);
    // And it can start a pair afresh.
    Pick(6);
    Pick(8);
    EXPECT_TRUE(Layer(8, "Green"));
}

TEST(ModeAClock, ShowsTwoDigitsRoundedHalfToEven) {
    struct Case {
        double seconds;
        const char* shown;
    } cases[] = {{45, "45"},  {120, "12"}, {44.5, "44"}, {45.5, "46"},
                 {0.4, "00"}, {7, "07"},   {9.5, "10"}};
    for (const auto& c : cases) {
        engine::HeadlessBackend backend;
        engine::Engine e{&backend};
        e.RegisterScene("clock", 99, [](engine::Scene& s) {
            auto* o = s.CreateRoot("Clock");
            auto* clock = o->AddComponent<ClockTimerAMode>();
            // The clock shows one digit in each of two texts, which are made here because no real
            // scene is loaded.
            clock->time0 = o->AddChild("0")->AddComponent<engine::Text>();
            clock->time1 = o->AddChild("1")->AddComponent<engine::Text>();
        });
        e.LoadScene("clock");
        // One frame passes before Instance is used, so that the new scene and its clock have
        // started.
        e.Tick(1.0 / 60, backend.Poll(0));
        ClockTimerAMode::Instance->PrepaireTimer(c.seconds);
        EXPECT_EQ(ClockTimerAMode::Instance->Shown(), c.shown) << c.seconds;
    }
}

// The cases run in order on one match and one counter, so each expected number builds on the row
// before. Second place, a missing rank and a tie add nothing. Five first places bring the counter
// to 5, a sixth leaves it there, and a later loss takes nothing away.
TEST_F(ModeA, OnlyAFirstPlaceCountsAsAWinAndTheCounterStopsAtFive) {
    Play();
    struct Case {
        const char* payload;
        int wins;
        const char* line;
    } cases[] = {
        {R"({"rank":"دوم","score":20,"coin":5})", 0, "دفعه بعدی حتما میبری"},
        {R"({"score":30,"coin":5})", 0, "دفعه بعدی حتما میبری"},
        {R"({"rank":"مساوی","score":30,"coin":10})", 0, "دفعه بعدی حتما میبری"},
        {R"({"rank":"اول","score":50,"coin":20})", 1, "دمت گرررم، خوب بود"},
        {R"({"rank":"اول","score":50,"coin":20})", 2, "دمت گرررم، خوب بود"},
        {R"({"rank":"اول","score":50,"coin":20})", 3, "دمت گرررم، خوب بود"},
        {R"({"rank":"اول","score":50,"coin":20})", 4, "دمت گرررم، خوب بود"},
        {R"({"rank":"اول","score":50,"coin":20})", 5, "دمت گرررم، خوب بود"},
        {R"({"rank":"اول","score":50,"coin":20})", 5, "دمت گرررم، خوب بود"},
        {R"({"rank":"دوم","score":0,"coin":0})", 5, "دفعه بعدی حتما میبری"},
    };
    for (const auto& c : cases) {
        Server("GameResultData", c.payload);
        EXPECT_EQ(engine::Prefs::GetInt("modeA", 0), c.wins) << c.payload;
        EXPECT_EQ(TextAt("Canvas/Panel End Level/Card/Score Page/Rank"), c.line) << c.payload;
    }
    // These are the values of the last case: a score of 0 is still written with its plus sign.
    EXPECT_EQ(TextAt("Canvas/Panel End Level/Card/Score Page/Score Box/Value"), "+0");
    EXPECT_TRUE(Shown("Canvas/Panel End Level"));
    EXPECT_TRUE(Played("Buzz"));
    // The end panel's second page lists pairs of the table, each once.
    engine.Find("Canvas/Panel End Level/Card/Score Page/Pairs")
        ->GetComponent<engine::Button>()
        ->Click();
    Frames(1);
    EXPECT_TRUE(Shown("Canvas/Panel End Level/Card/QA Page"));
    EXPECT_EQ(TextAt("Canvas/Panel End Level/Card/QA Page/Line 0/Question"), "بالا");
    EXPECT_EQ(TextAt("Canvas/Panel End Level/Card/QA Page/Line 0/Answer"), "پایین");
    // Card 0 is paired with index 7 in AnswerIndex, whose word is the answer and whose number for
    // the player is 8.
    EXPECT_EQ(TextAt("Canvas/Panel End Level/Card/QA Page/Line 0/Answer Number/Text"), "8");
    EXPECT_EQ(TextAt("Canvas/Panel End Level/Card/QA Page/Line 1/Question"), "زشت");
    EXPECT_EQ(TextAt("Canvas/Panel End Level/Card/QA Page/Line 2/Question"), "سرد");
}

// Between GameData and StartGame the press is dropped and not kept for later: the box is still
// closed when the match starts, and only a new press opens it.
TEST_F(ModeA, TheBackKeyIsIgnoredBetweenGameDataAndStartGame) {
    Back();
    EXPECT_TRUE(exitShown) << "waiting: the back key asks to leave";
    // The box is up now, so the mode takes the close path, which it chooses by asking
    // exitBoxShowing.
    Back();
    EXPECT_FALSE(exitShown) << "a second press closes the box";
    Server("GameData", kTable);
    Back();
    EXPECT_FALSE(exitShown);
    Server("StartGame");
    Back();
    EXPECT_TRUE(exitShown);
    EXPECT_TRUE(Played("KeyInputUp_30"));
}

// After the result the end card is what back acts on: the pairs page turns back to the
// score, and the score page leaves as its button does, without asking to leave.
TEST_F(ModeA, TheBackKeyOverTheEndCardPressesThePagesWayBack) {
    const std::string card = "Canvas/Panel End Level/Card/";
    Play();
    Server("GameResultData", R"({"rank":"اول","score":50,"coin":20})");
    engine.Find(card + "Score Page/Pairs")->GetComponent<engine::Button>()->Click();
    // Gives the turn between the two pages time to finish, so that the press of back meets the
    // pairs page and not one still moving.
    RunFor(0.6);
    ASSERT_TRUE(Shown(card + "QA Page"));
    Back();
    RunFor(0.6);
    EXPECT_TRUE(Shown(card + "Score Page"));
    EXPECT_FALSE(Shown(card + "QA Page"));
    // The first press only turns the page. The second, on the score page, is the one that leaves.
    EXPECT_TRUE(scenesLoaded.empty());
    Back();
    ASSERT_EQ(scenesLoaded.size(), 1u);
    EXPECT_EQ(scenesLoaded.back(), "Menu");
    EXPECT_FALSE(exitShown) << "the match is over: nothing to leave";
}

// Each row breaks one rule: three words with two partners, a partner index of 7 among three words,
// a ring 0-1-2-0 where no two cards name each other, cards that are their own partner, a round
// time that is no time, and text that is not JSON.
TEST_F(ModeA, ATableWhosePartnersDoNotPairUpIsRefusedWhole) {
    const char* bad[] = {
        R"({"AnswerIndex":[1,0],"Words":["الف","ب","پ"],"KeyboardLetters":"الف,ب,پ","RoundTime":"00:00:45"})",
        R"({"AnswerIndex":[1,0,7],"Words":["الف","ب","پ"],"KeyboardLetters":"الف,ب,پ","RoundTime":"00:00:45"})",
        R"({"AnswerIndex":[1,2,0],"Words":["الف","ب","پ"],"KeyboardLetters":"الف,ب,پ","RoundTime":"00:00:45"})",
        R"({"AnswerIndex":[0,1],"Words":["الف","ب"],"KeyboardLetters":"الف,ب","RoundTime":"00:00:45"})",
        R"({"AnswerIndex":[1,0],"Words":["الف","ب"],"KeyboardLetters":"الف,ب","RoundTime":"soon"})",
        R"(not json)",
    };
    for (const char* payload : bad) {
        Server("GameData", payload);
        // Refused whole means that nothing of the table is kept: no round, no started game, and
        // card and key texts still empty, even where the words themselves could be read.
        EXPECT_FALSE(A()->HaveRound()) << payload;
        EXPECT_FALSE(A()->gameStarted) << payload;
        EXPECT_EQ(Card(0)->GetWord(), "") << payload;
        EXPECT_EQ(TextAt(Key(0) + "/Text"), "") << payload;
    }
    // A good table after the bad ones is built as usual.
    Server("GameData", kTable);
    EXPECT_EQ(Card(0)->GetWord(), "بالا");
}

}  // namespace
