// The word puzzle on its real scene against a scripted server: the table from
// "RoundData", the row rule, the cells and the focus, what reaches the server, the
// finished table, and the round texts that must change nothing.
#include <gtest/gtest.h>

#include "MatchFixture.h"
#include "game/jadid/CategoryDataJadidMode.h"
#include "game/jadid/InputJadid.h"
#include "game/jadid/InputRowManager_JadidMode.h"
#include "ui/MessageBox.h"

namespace {

using UI::Input::InputJadid;

// Pool: key 0 س, 1 ی, 2 ب, 3 ش, 4 ت, 5 ر, 6 ا, 7 ن, 8 گ, 9 و, 10 ز.
constexpr const char* kRound = R"({"I":3,"R":[{"C":"میوه","W":["سیب","انار"],"L":35},)"
                               R"({"C":"حیوان","W":["شتر","گاو"],"L":4},)"
                               R"({"C":"شهر","W":["تبریز"],"L":50},)"
                               R"({"C":"رنگ","W":["زرد"],"L":903}],)"
                               R"("K":"سیبشترانگوز","V":3,"H":[{"L":"س","N":0}],"T":180})";

struct Jadid : MatchFixture {
    void SetUp() override { Open("JadidMode"); }
    UI::Input::InputRowManager_JadidMode* Table() {
        return engine.Find("Canvas/Panel Game/Table")
            ->GetComponent<UI::Input::InputRowManager_JadidMode>();
    }
    InputJadid* Row(int r) { return Table()->inputRows[r]; }
    std::string RowPath(int r) { return "Canvas/Panel Game/Table/Row " + std::to_string(r); }
    void Key(int k) {
        engine.Find("Canvas/Panel Game/Keyboard/Key " + std::to_string(k))
            ->GetComponent<engine::Button>()
            ->Click();
        Frames(1);
    }
    int Cells(int r) {
        int n = 0;
        for (int c = 0; c < InputJadid::kCells; ++c)
            n += Shown(RowPath(r) + "/Box/Cell " + std::to_string(c));
        return n;
    }
    int Pluses(int r) {
        int n = 0;
        for (int p = 0; p < 6; ++p) n += Shown(RowPath(r) + "/Box/Plus " + std::to_string(p));
        return n;
    }
    int Sprite(int r, int c) {
        return engine.Find(RowPath(r) + "/Box/Cell " + std::to_string(c))
            ->GetComponent<engine::Image>()
            ->SpriteId();
    }
};

TEST_F(Jadid, AsksForATableAndLaysItOut) {
    EXPECT_EQ(Sent("JoinJadid").size(), 1u);
    EXPECT_TRUE(Shown("Canvas/Panel Find"));
    EXPECT_FALSE(Shown("Canvas/Panel Game/Keyboard")) << "no keys before there are letters";
    Server("RoundData", kRound);
    EXPECT_FALSE(Shown("Canvas/Panel Find"));
    EXPECT_TRUE(Shown("Canvas/Panel Game/Keyboard"));
    EXPECT_EQ(TextAt(RowPath(1) + "/Tag/Caption"), "حیوان");
    EXPECT_EQ(TextAt("Canvas/Panel Game/Keyboard/Key 3/Text"), "ش");
    EXPECT_TRUE(Shown("Canvas/Panel Game/Keyboard/Key 10"));
    EXPECT_FALSE(Shown("Canvas/Panel Game/Keyboard/Key 11")) << "keys beyond the pool are hidden";
    EXPECT_EQ(TextAt("Canvas/Panel Game/Header/Level"), "جدول 3");
    // Lengths: 35 shows five cells with a plus after three; 4 four cells; 50 (a 0 and
    // a 5) five; 903 only the 3, the 9 and the 0 mark nothing.
    struct Case {
        int row, cells, pluses;
    } cases[] = {{0, 5, 1}, {1, 4, 0}, {2, 5, 0}, {3, 3, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Cells(c.row), c.cells) << c.row;
        EXPECT_EQ(Pluses(c.row), c.pluses) << c.row;
    }
    EXPECT_FALSE(Row(3)->Len(9));
    EXPECT_EQ(Table()->SelectedRow(), 0);
    const auto& helps = Table()->categoryData.HelpsList;
    ASSERT_EQ(helps.size(), 1u);
    EXPECT_EQ(helps[0].Letter, u'س');
}

TEST_F(Jadid, AWordOfTheShortestMarkedLengthTurnsGreenLocksAndMovesOn) {
    Server("RoundData", kRound);
    Key(0);
    Key(1);
    EXPECT_TRUE(Sent("UpdateJadid").empty()) << "two letters are not yet a word";
    Key(2);  // سیب: three letters of a row marked 3 and 5
    EXPECT_EQ(Sent("UpdateJadid"), std::vector<std::string>{R"({"I":3,"R":0,"A":"سیب"})"});
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Sprite(0, c), 1004) << c;
    EXPECT_EQ(Sprite(0, 3), 1000);
    EXPECT_TRUE(Row(0)->Filled());
    EXPECT_EQ(Table()->SelectedRow(), 1);
    // The locked row takes no more letters, even when it is selected again.
    Row(0)->GetFocus();
    Key(5);
    EXPECT_EQ(UI::Input::ToUtf8(Row(0)->Text()), "سیب");
    EXPECT_EQ(Sent("UpdateJadid").size(), 1u);
}

TEST_F(Jadid, AWrongWordShowsRedUntilACellIsClearedAndRightAgain) {
    Server("RoundData", kRound);
    Table()->ChangeFocus(1);
    for (int k : {3, 4, 5, 6}) Key(k);  // شترا: four letters, not a word of the row
    EXPECT_TRUE(Sent("UpdateJadid").empty());
    EXPECT_FALSE(Row(1)->Filled());
    EXPECT_LT(engine.Find(RowPath(1) + "/Box/Cell 0")->GetComponent<engine::Image>()->GetColor().g,
              1);
    // A tap on a cell of the selected row clears it; the next letter goes there.
    engine.Find(RowPath(1) + "/Box/Cell 3")->GetComponent<engine::Button>()->Click();
    Frames(1);
    EXPECT_EQ(engine.Find(RowPath(1) + "/Box/Cell 0")->GetComponent<engine::Image>()->GetColor().g,
              1);
    // شتر with one more letter is still four letters that are no word: the row wants 4.
    Key(1);
    EXPECT_TRUE(Sent("UpdateJadid").empty());
    EXPECT_EQ(Table()->SelectedRow(), 1);
    // A tap in another row selects that row and clears nothing.
    engine.Find(RowPath(2) + "/Box/Cell 0")->GetComponent<engine::Button>()->Click();
    Frames(1);
    EXPECT_EQ(Table()->SelectedRow(), 2);
    EXPECT_EQ(UI::Input::ToUtf8(Row(1)->Text()), "شتری");
}

TEST_F(Jadid, FocusMovesWithoutWrappingAndBackspaceErasesTheLastLetter) {
    Server("RoundData", kRound);
    Table()->ChangeFocus(-1);
    EXPECT_EQ(Table()->SelectedRow(), 0);
    for (int i = 0; i < 6; ++i) Table()->ChangeFocus(1);
    EXPECT_EQ(Table()->SelectedRow(), 3);
    EXPECT_EQ(engine.Find(RowPath(3) + "/Highlight")->GetComponent<engine::Image>()->Alpha(), 1);
    EXPECT_EQ(engine.Find(RowPath(0) + "/Highlight")->GetComponent<engine::Image>()->Alpha(), 0);
    Key(10);
    Key(5);
    Table()->BackSpace();
    EXPECT_EQ(UI::Input::ToUtf8(Row(3)->Text()).substr(0, 2), "ز");
    Key(5);
    Key(7);  // زرن
    EXPECT_TRUE(Sent("UpdateJadid").empty());
}

TEST_F(Jadid, TheFinishedTableShowsTheCoinsTheServerPaid) {
    Server("RoundData", kRound);
    RunFor(5);
    const std::string took = TextAt("Canvas/Panel Game/Header/Clock/Text");
    Server("JadidComplete", R"({"I":3,"Coin":15})");
    RunFor(5);
    EXPECT_EQ(TextAt("Canvas/Panel Game/Header/Clock/Text"), took)
        << "the clock stops with the finished table";
    EXPECT_TRUE(Shown("Canvas/Panel End Level"));
    EXPECT_EQ(TextAt("Canvas/Panel End Level/Card/Coin Box/Value"), "+15");
    EXPECT_EQ(TextAt("Canvas/Panel End Level/Card/Rank"), "آفرین! جدول رو کامل حل کردی");
    Server("JadidComplete", R"({"I":3,"Coin":0})");
    EXPECT_EQ(TextAt("Canvas/Panel End Level/Card/Rank"), "این جدول رو قبلا حل کرده بودی");
    // The next table is asked for from the panel.
    engine.Find("Canvas/Panel End Level/Card/Next")->GetComponent<engine::Button>()->Click();
    Frames(1);
    EXPECT_EQ(Sent("JoinJadid").size(), 2u);
}

// A table has no opponent to lose to: once nothing is open over it, back leaves for the
// menu as the leave button does, while the table is coming, on it and when it is done.
TEST_F(Jadid, TheBackKeyClosesAMessageFirstAndThenLeavesForTheMenu) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> server;
    } cases[] = {
        {"waiting for the table", {}},
        {"on the table", {{"RoundData", kRound}}},
        {"on the finished table",
         {{"RoundData", kRound}, {"JadidComplete", R"({"I":3,"Coin":15})"}}},
    };
    for (const auto& c : cases) {
        Open("JadidMode");
        scenesLoaded.clear();
        for (const auto& [name, payload] : c.server) Server(name, payload);
        Tools::MessageBox::Instance->ShowMessage("سلام", Tools::MessageBox::MessageType::Normal);
        RunFor(0.5);
        ASSERT_TRUE(Shown("Message Box/Box")) << c.what;
        Back();
        RunFor(1);
        EXPECT_FALSE(Shown("Message Box/Box")) << c.what;
        EXPECT_TRUE(scenesLoaded.empty()) << c.what << ": the message closed, nothing more";
        Back();
        ASSERT_EQ(scenesLoaded.size(), 1u) << c.what;
        EXPECT_EQ(scenesLoaded.back(), "Menu") << c.what;
        EXPECT_FALSE(Asking()) << c.what;
    }
}

TEST_F(Jadid, ARoundThatDoesNotReadChangesNothing) {
    Server("RoundData", kRound);
    Key(0);
    const char* bad[] = {
        "not json",
        R"({"I":4,"R":[],"K":"ab","V":1,"H":[],"T":60})",
        R"({"I":4,"R":[{"C":"x","W":["y"],"L":3}],"K":"ab","V":1,"H":[{"L":"ab","N":0}],"T":60})",
        R"({"I":4,"R":[{"C":"x","W":"y","L":3}],"K":"ab","V":1,"H":[],"T":60})",
    };
    for (const char* payload : bad) {
        Server("RoundData", payload);
        EXPECT_EQ(TextAt(RowPath(0) + "/Tag/Caption"), "میوه") << payload;
        EXPECT_EQ(UI::Input::ToUtf8(Row(0)->Text()), "س") << payload;
        EXPECT_EQ(Table()->categoryData.Id, 3) << payload;
    }
}

TEST(JadidText, TheTextFormReadsRowsPoolLevelHelpsAndTime) {
    const auto d = Categories::CategoryDataJadidMode::FromText(
        "/میوه>سیب,انار>35/ab/حیوان>شتر>4/|سیبشتر,2,س 0!ش 4:120");
    ASSERT_EQ(d.Count(), 2u);
    EXPECT_EQ(d[0].Caption(), "میوه");
    EXPECT_EQ(d[0].WordsList(), (std::vector<std::string>{"سیب", "انار"}));
    EXPECT_EQ(d[0].Lengths(), 35);
    EXPECT_EQ(d[1].Lengths(), 4);
    EXPECT_EQ(d.Captions, (std::vector<std::string>{"میوه", "حیوان"}));
    EXPECT_EQ(d.WordsList, "سیبشتر");
    EXPECT_EQ(d.Level, 2);
    EXPECT_EQ(d.GameTime, 120);
    ASSERT_EQ(d.HelpsList.size(), 2u);
    EXPECT_EQ(d.HelpsList[1].Letter, u'ش');
    EXPECT_EQ(d.HelpsList[1].Number, 4);
    EXPECT_TRUE(d.Contain("حیوان", "شتر"));
    EXPECT_FALSE(d.Contain("میوه", "شتر"));
    for (const char* bad : {"میوه>سیب>3", "میوه>سیب>3|سیب,x,س 0:60", "میوه>سیب>3|سیب,1,س 0",
                            "میوه>سیب|سیب,1,س 0:60", "میوه>سیب>3|سیب,1,س0:60"})
        EXPECT_THROW(Categories::CategoryDataJadidMode::FromText(bad), std::invalid_argument)
            << bad;
}

}  // namespace
