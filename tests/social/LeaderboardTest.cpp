// The leaderboards: boards stored by name as they arrive, the own-row rule, and the
// menu's window drawing them every 5 seconds from what is held.
#include <gtest/gtest.h>

#include "../support/MenuFixture.h"
#include "social/LeaderBoard.h"
#include "social/LeaderBoardDataParent.h"
#include "social/LeaderboardManager.h"

using Social::LeaderboardManager;

namespace {

// A board as the server writes it: the own row, then `top` rows named by `prefix`.
std::string Board(const std::string& name, int top, const std::string& prefix = "بازیکن",
                  int ownScore = 55, int ownPosition = 7) {
    // Writes one row with all the keys a board's row carries. The reward is the same in each row,
    // with a value of 500.
    auto row = [](const std::string& nick, int wins, int score, int pos, int avatar) {
        return "{\"Nickname\":\"" + nick + "\",\"WinsCount\":" + std::to_string(wins) +
               ",\"Score\":" + std::to_string(score) +
               ",\"Reward\":{\"type\":1,\"id\":119,\"price\":0,\"level\":0,\"discount\":0,"
               "\"PurchaseType\":1,\"value\":500,\"PurchaseId\":\"\"},\"Position\":" +
               std::to_string(pos) + ",\"AvatarId\":" + std::to_string(avatar) + "}";
    };
    // The own row always comes first, so Data holds one row more than `top` and Data[1] is the
    // first ranked player.
    std::string data = row("من", 3, ownScore, ownPosition, 1);
    // Each column gets its own range, so a mixed-up column is noticed: row 1 has 11 wins, score
    // 999, position 101 and avatar 1. The position is deliberately far from the place in the list.
    for (int i = 1; i <= top; ++i)
        data += "," + row(prefix + " " + std::to_string(i), 10 + i, 1000 - i, i + 100, i % 24);
    return "{\"ExpireDate\":\"2026-12-26T00:00:00\",\"StartDate\":\"2026-12-19T00:00:00\","
           "\"Compeleted\":false,\"Name\":\"" +
           name + "\",\"Data\":[" + data + "]}";
}

// The manager keeps its boards in static state that outlives a test, so it is emptied both before
// and after each one.
struct LeaderboardStore : ::testing::Test {
    std::vector<engine::LogLine> logs;
    engine::Log::Token token = 0;
    void SetUp() override {
        LeaderboardManager::Reset();
        token = engine::Log::Subscribe([this](const engine::LogLine& l) { logs.push_back(l); });
    }
    void TearDown() override {
        // The subscribed lambda holds a pointer to this fixture, so it has to be removed before
        // the fixture is destroyed.
        engine::Log::Unsubscribe(token);
        LeaderboardManager::Reset();
    }
    // Gives the names in the order the manager stores them, which the window also depends on when
    // two boards share a list.
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (auto& [n, b] : LeaderboardManager::UserLeaderBoardData()) out.push_back(n);
        return out;
    }
};

TEST_F(LeaderboardStore, BoardsAreStoredByNameInTheOrderFirstSeenAndReplacedInPlace) {
    LeaderboardManager::LeaderboardsDataReceived(Board("TopPlayers", 2));
    LeaderboardManager::LeaderboardsDataReceived(Board("SpeedPlayers", 1));
    LeaderboardManager::LeaderboardsDataReceived(Board("WeeklyOther", 1));
    // The second TopPlayers replaces the rows but keeps its place at the front. Its prefix and its
    // count, the own row plus 4, tell it from the first.
    LeaderboardManager::LeaderboardsDataReceived(Board("TopPlayers", 4, "تازه"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"TopPlayers", "SpeedPlayers", "WeeklyOther"}));
    const auto* top = LeaderboardManager::Find("TopPlayers");
    ASSERT_TRUE(top);
    ASSERT_EQ(top->Data.size(), 5u);
    EXPECT_EQ(top->Data[1].Nickname, "تازه 1");
    EXPECT_EQ(top->Data[1].Reward.value, 500);
    EXPECT_EQ(top->StartDate.ToIsoString(), "2026-12-19T00:00:00");
}

// Besides the odd spelling of its keys, this board has no dates and its row no reward, so those
// may be missing without the board being refused.
TEST_F(LeaderboardStore, KeysAreMatchedWithoutRegardToCase) {
    LeaderboardManager::LeaderboardsDataReceived(
        "{\"name\":\"TopPlayers\",\"COMPELETED\":true,\"data\":[{\"nickname\":\"من\","
        "\"winscount\":-1,\"SCORE\":-1,\"position\":999,\"avatarid\":4}]}");
    const auto* b = LeaderboardManager::Find("TopPlayers");
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->Compeleted);
    ASSERT_EQ(b->Data.size(), 1u);
    EXPECT_EQ(b->Data[0].Nickname, "من");
    EXPECT_EQ(b->Data[0].Score, -1);
    EXPECT_EQ(b->Data[0].Position, 999);
    EXPECT_EQ(b->Data[0].AvatarId, 4);
}

// A board is read completely before it replaces the stored one. The bad ones that name TopPlayers
// fail at different depths, down to a single score, and the 4 rows held before are still there.
TEST_F(LeaderboardStore, ABadBoardIsLoggedAndChangesNothingAndALongOneKeeps21Rows) {
    LeaderboardManager::LeaderboardsDataReceived(Board("TopPlayers", 3));
    for (const std::string& bad :
         {std::string("not json"), std::string("[]"),
          std::string("{\"Name\":\"TopPlayers\",\"Data\":{}}"),
          std::string("{\"Name\":\"TopPlayers\",\"Data\":[{\"Score\":\"many\"}]}"),
          std::string("{\"Data\":[]}"),
          std::string("{\"Name\":\"TopPlayers\",\"StartDate\":\"soon\"}")})
        LeaderboardManager::LeaderboardsDataReceived(bad);
    // Exactly one line for each of the six bad boards. This has to be checked before the long
    // board is sent, since that one logs a line too.
    EXPECT_EQ(logs.size(), 6u);
    ASSERT_TRUE(LeaderboardManager::Find("TopPlayers"));
    EXPECT_EQ(LeaderboardManager::Find("TopPlayers")->Data.size(), 4u);
    // The server's 31 rows are cut to the own row and 20 players, so index 20 is player 20. The
    // log line gives the number received, not the number kept.
    LeaderboardManager::LeaderboardsDataReceived(Board("TopPlayers", 30));
    EXPECT_EQ(LeaderboardManager::Find("TopPlayers")->Data.size(), 21u);
    EXPECT_EQ(LeaderboardManager::Find("TopPlayers")->Data[20].Nickname, "بازیکن 20");
    EXPECT_NE(logs.back().message.find("31 rows"), std::string::npos);
}

// -1 means that the wins or the score is missing and turns into question marks, while 0 is a real
// value and is shown as 0. A position of 999 is printed like any other number.
TEST(LeaderboardOwnRow, MissingValuesShowQuestionMarksAndUnrankedShows999) {
    struct Case {
        int wins, score, position;
        Social::RowTexts want;
    } cases[] = {
        {12, 340, 3, {"(3", "من", "12 بار بازی ", "340", 5}},
        {-1, -1, 999, {"(999", "من", "?? بار بازی", "??", 5}},
        {0, 0, 1, {"(1", "من", "0 بار بازی ", "0", 5}},
    };
    for (const Case& c : cases) {
        Social::UserLeaderboardData r;
        r.Nickname = "من";
        r.WinsCount = c.wins;
        r.Score = c.score;
        r.Position = c.position;
        r.AvatarId = 5;
        const auto t = Social::OwnRowTexts(r);
        EXPECT_EQ(t.rank, c.want.rank);
        EXPECT_EQ(t.nickname, c.want.nickname);
        EXPECT_EQ(t.wins, c.want.wins);
        EXPECT_EQ(t.score, c.want.score);
        EXPECT_EQ(t.avatarId, 5);
    }
}

const std::string kWindow = "Leaderboard/Window/Card";

struct LeaderboardWindowTest : SignedInMenu {
    // The list has 20 row objects whatever the board's length; unused ones are inactive, so
    // counting the active ones gives the rows drawn.
    int ShownRows(const std::string& list) {
        int n = 0;
        for (int i = 1; i <= 20; ++i)
            if (Active(kWindow + "/" + list + "/Rows/Row " + std::to_string(i))) ++n;
        return n;
    }
    std::string Cell(const std::string& row, int child) {
        auto* o = engine.Find(kWindow + "/" + row);
        return o ? o->Children()[child]->GetComponent<engine::Text>()->GetText() : "<none>";
    }
    void Open() {
        TapObject("Canvas/Tabs/Panel Home/Leaderboard Button");
        RunFor(0.5);
    }
};

// Nothing is drawn while the window is closed, so the board has to be kept by the manager and read
// from there on opening.
TEST_F(LeaderboardWindowTest, ABoardThatArrivedWhileClosedIsDrawnWhenTheWindowOpens) {
    Push("LeaderboardsData:" + Board("TopPlayers", 5) + "<eof>");
    EXPECT_FALSE(Active("Leaderboard/Window"));
    Open();
    ASSERT_TRUE(Active("Leaderboard/Window"));
    // The open window locks the menu's tabs behind it, and closing it has to unlock them again, or
    // the player would be stuck on one tab.
    EXPECT_FALSE(UI::VelTabMenu::Instance->unLocked);
    // List 1 (top players) is the second tab.
    TapObject(kWindow + "/Tab 2");
    EXPECT_EQ(ShownRows("List Top"), 5);
    EXPECT_EQ(Cell("List Top/Rows/Row 1", 1), "(1");  // the place, not the row's Position
    EXPECT_EQ(Cell("List Top/Rows/Row 1", 2), "بازیکن 1");
    EXPECT_EQ(Cell("List Top/Rows/Row 1", 3), "11 بار بازی ");
    // Row 5 has the score 1000 - 5 = 995.
    EXPECT_EQ(Cell("List Top/Rows/Row 5", 4), "995");
    // The own line shows the server's position, 7 by default in Board, unlike the rows above it,
    // which are numbered by their place.
    EXPECT_EQ(Cell("UserDataABTop", 1), "(7");
    EXPECT_EQ(Cell("UserDataABTop", 4), "55");
    auto* avatar = engine.Find(kWindow + "/List Top/Rows/Row 3/Avatar/Picture");
    EXPECT_EQ(avatar->GetComponent<engine::Image>()->SpriteId(), 3);
    TapObject(kWindow + "/Close");
    RunFor(0.5);
    EXPECT_FALSE(Active("Leaderboard/Window"));
    EXPECT_TRUE(UI::VelTabMenu::Instance->unLocked);
}

// NostaljiPlayers is drawn in the same list as TopPlayers, so the second tab is the one to open.
TEST_F(LeaderboardWindowTest, TheListsFollowNewBoardsWithinFiveSeconds) {
    Push("LeaderboardsData:" + Board("NostaljiPlayers", 5) + "<eof>");
    Open();
    TapObject(kWindow + "/Tab 2");
    EXPECT_EQ(ShownRows("List Top"), 5);
    Push("LeaderboardsData:" + Board("NostaljiPlayers", 20, "جدید") + "<eof>");
    EXPECT_EQ(ShownRows("List Top"), 5);  // not before the next refresh
    RunFor(5);
    EXPECT_EQ(ShownRows("List Top"), 20);
    EXPECT_EQ(Cell("List Top/Rows/Row 20", 1), "(20");
    EXPECT_EQ(Cell("List Top/Rows/Row 20", 2), "جدید 20");
    // A shorter board must also hide rows: 18 of the 20 shown before have to go.
    Push("LeaderboardsData:" + Board("NostaljiPlayers", 2) + "<eof>");
    RunFor(5);
    EXPECT_EQ(ShownRows("List Top"), 2);
}

// SpeedPlayers and ABTopPlayers share one list. Boards are drawn in the order they were first
// stored, each over the one before, so ABTopPlayers is drawn last. The newer SpeedPlayers keeps
// its earlier place and is covered too: 4 rows stay, not 6.
TEST_F(LeaderboardWindowTest, OfTwoBoardsSharingAListTheOneStoredLaterStaysOnScreen) {
    Push("LeaderboardsData:" + Board("SpeedPlayers", 3, "سرعت", 10, 2) + "<eof>" +
             "LeaderboardsData:" + Board("ABTopPlayers", 4, "وزوروز", -1, 999) + "<eof>" +
             "LeaderboardsData:" + Board("SpeedPlayers", 6, "سرعت") + "<eof>",
         3);
    Open();
    EXPECT_EQ(ShownRows("List Vozoroz"), 4);
    EXPECT_EQ(Cell("List Vozoroz/Rows/Row 1", 2), "وزوروز 1");
    EXPECT_EQ(Cell("UserDataVozoroz", 1), "(999");
    // The score of -1 belongs to ABTopPlayers, so the own line comes from the same board as the
    // rows.
    EXPECT_EQ(Cell("UserDataVozoroz", 4), "??");
    EXPECT_EQ(ShownRows("List Top"), 0);
}

// The engine presents a frame only when something on screen has changed. A refresh that sets the
// same texts again must therefore not count as a change.
TEST_F(LeaderboardWindowTest, RedrawingUnchangedBoardsDrawsNoFrame) {
    // A full pen row and a free spin: the menu's own countdowns stand still.
    Push(
        "UpdateValues:{\"coin\":1250,\"pen\":6,\"nextPenTime\":\"00:00:00\","
        "\"chargePenTime\":\"00:30:00\"}<eof>UpdateWheelTime:0<eof>",
        2);
    Push("LeaderboardsData:" + Board("TopPlayers", 20) +
             "<eof>LeaderboardsData:" + Board("SpeedPlayers", 20) + "<eof>",
         2);
    Open();
    // Lets the opening finish first, so that its own frames are not counted against the refreshes.
    RunFor(1);
    const auto before = engine.PresentedFrames();
    RunFor(16);  // three refreshes
    EXPECT_EQ(engine.PresentedFrames(), before);
    // Shows that the equal counts above mean something: one changed board does bring new frames
    // within a refresh.
    Push("LeaderboardsData:" + Board("SpeedPlayers", 20, "دیگر") + "<eof>");
    RunFor(5);
    EXPECT_GT(engine.PresentedFrames(), before);
}

// The two keys fill separate lines, SpeedMode the speed reward and NostalojiMode the classic one.
// The texts are shown as sent, and they arrive before the window is opened.
TEST_F(LeaderboardWindowTest, ThePrizeWindowShowsTheServersPrizeTexts) {
    Push(
        "LeaderBoardReward:{\"SpeedMode\":\"نفر اول ۵۰۰ سکه\",\"NostalojiMode\":\"نفر اول ۳۰۰ "
        "سکه\"}<eof>");
    TapObject("Canvas/Tabs/Panel Home/Prize Button");
    RunFor(0.5);
    EXPECT_EQ(TextAt("Leaderboard/Prize Window/Card/Speed Reward"), "نفر اول ۵۰۰ سکه");
    EXPECT_EQ(TextAt("Leaderboard/Prize Window/Card/Classic Reward"), "نفر اول ۳۰۰ سکه");
}

}  // namespace
