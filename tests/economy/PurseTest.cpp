// The pen row's countdown and the coin box on bare components with a manual clock:
// only the main row moves the count on, a full row shows no countdown, and coins
// fly in only for a gain with the box on screen after its first balance.
#include <gtest/gtest.h>

#include <chrono>

#include "../ui/UiFixture.h"
#include "account/DataManager.h"
#include "economy/CoinBox.h"
#include "economy/Pen.h"
#include "net/Client.h"

using namespace engine;
using Data::DataManager;

namespace {

// Each test writes a balance into the shared static DataManager::User, lets frames run on the
// manual clock and reads back the texts, pictures and active flags of the components. The user has
// to be filled before a row is switched on or a box is made, because the first frame already draws
// from it. CoinBoxTest builds on the same setup, so both groups start from a new user and a fixed
// time.
struct PurseTest : UiFixture {
    void SetUp() override {
        UiFixture::SetUp();
        Time::UseManualNow(std::chrono::system_clock::time_point{} +
                           std::chrono::hours(24 * 365 * 50));
        // The user is static and outlives a test, so the old state goes first and a new user takes
        // its place.
        DataManager::Reset();
        DataManager::User = std::make_shared<Types::User>();
        // The length of one pen period; the 2 * 20 * 60 seconds expected further down come from
        // it.
        DataManager::User->ChargePenTime = Tools::TimeSpan::FromMinutes(20);
    }
    void TearDown() override {
        DataManager::Reset();
        TcpClientKit::Client::Reset();
        Time::UseSystemNow();
        UiFixture::TearDown();
    }
    Shop::Pen* Row(bool main, int slots = 6) {
        auto* o = engine.CreateObject("Pen Row");
        // Kept inactive while the fields are filled, so no frame runs a half-built row; a test
        // switches it on once the user's pens are set.
        o->SetActive(false);
        auto* row = o->AddComponent<Shop::Pen>();
        row->mainPenCounter = main;
        row->pen = "full.png";
        row->emptypen = "empty.png";
        for (int i = 0; i < slots; ++i)
            row->pens.push_back(o->AddChild("Pen " + std::to_string(i))->AddComponent<Image>());
        row->TimeLeftObject = o->AddChild("Time Left");
        row->timeLeft = row->TimeLeftObject->AddComponent<Text>();
        return row;
    }
    void Pens(int pen, int secondsToNext) {
        DataManager::User->Pen = pen;
        // TimeLeft is a point in time, not a duration: 95 gives a countdown of 1:35, and 0 one
        // that has already ended.
        DataManager::User->TimeLeft = Tools::DateTime::Now().AddSeconds(secondsToNext);
    }
    static int Full(Shop::Pen* row) {
        int n = 0;
        for (auto* p : row->pens) n += p->Picture() == "full.png";
        return n;
    }
};

TEST_F(PurseTest, AFullRowShowsNoCountdownAndDrawsEveryPen) {
    Pens(6, 0);
    auto* row = Row(true);
    row->gameObject().SetActive(true);
    Frames(1);
    EXPECT_FALSE(row->TimeLeftObject->ActiveSelf());
    EXPECT_EQ(Full(row), 6);
    RunFor(3);
    EXPECT_EQ(DataManager::User->Pen, 6);
}

TEST_F(PurseTest, OnlyTheMainRowMovesTheCountOnWhenTheCountdownEnds) {
    Pens(3, 95);
    auto* main = Row(true);
    auto* other = Row(false);
    main->gameObject().SetActive(true);
    other->gameObject().SetActive(true);
    Frames(1);
    EXPECT_TRUE(main->TimeLeftObject->ActiveSelf());
    EXPECT_EQ(main->timeLeft->GetText(), "1:35");
    EXPECT_EQ(Full(main), 3);
    RunFor(60);
    EXPECT_EQ(other->timeLeft->GetText(), "0:35");
    EXPECT_EQ(DataManager::User->Pen, 3);
    // 60 + 35.5 seconds pass the 95 second mark by half a second, enough for the countdown to end
    // once.
    RunFor(35.5);
    // Odd counts go to the next even number; the next pen is two periods away.
    EXPECT_EQ(DataManager::User->Pen, 4);
    const double ahead =
        static_cast<double>(DataManager::User->TimeLeft.Ticks() - Tools::DateTime::Now().Ticks()) /
        Tools::TicksPerSecond;
    // Two periods are 2400 seconds; the tolerance covers the half second run past the end and the
    // frame steps.
    EXPECT_NEAR(ahead, 2 * 20 * 60, 1.5);
    RunFor(1);
    EXPECT_EQ(Full(main), 4);
    EXPECT_EQ(Full(other), 4);
}

TEST_F(PurseTest, TheMainRowsIncreaseGivesTheNextEvenCount) {
    struct Case {
        int from, to;
    } cases[] = {{5, 6}, {2, 4}, {0, 2}};
    for (const auto& c : cases) {
        Pens(c.from, 0);
        auto* row = Row(true);
        // Ticked by hand with no frames in between, so the rows left over from earlier cases,
        // still inactive, take no part. An odd count gains one (5 to 6), an even one two (2 to 4).
        row->Tick();
        EXPECT_EQ(DataManager::User->Pen, c.to) << c.from;
    }
}

TEST_F(PurseTest, AboveAFullRowTheCountNeverRunsAway) {
    Pens(9, 0);  // bought pens; the server sends no next-pen time then
    auto* row = Row(true);
    row->gameObject().SetActive(true);
    RunFor(5);
    EXPECT_EQ(DataManager::User->Pen, 9);
    EXPECT_FALSE(row->TimeLeftObject->ActiveSelf());
    // Nine pens still fill just the six pictures the row has.
    EXPECT_EQ(Full(row), 6);
}

struct CoinBoxTest : PurseTest {
    Shop::CoinBox* box = nullptr;
    Object* landing = nullptr;

    Shop::CoinBox* Make(int coins) {
        DataManager::User->Coin = coins;
        auto* layer = engine.CreateObject("Coin Fly");
        layer->Stretch();
        auto* o = engine.CreateObject("Coins");
        o->Place({0, 0}, {230, 96}, {150, 100});
        landing = o->AddChild("Icon");
        landing->Place({1, 0.5f}, {72, 72}, {-50, 0});
        box = o->AddComponent<Shop::CoinBox>();
        box->parent = o;
        box->coinCollectPosition = landing;
        box->text = o->AddChild("Value")->AddComponent<Text>();
        for (int i = 0; i < 10; ++i) {
            auto* c = layer->AddChild("Coin " + std::to_string(i));
            // Every coin starts at its own height, 900 to 909, so a test can tell that coin 3 went
            // back to its own place, 903.
            c->Place({0, 0}, {96, 96}, {540, 900.0f + i});
            auto* img = c->AddComponent<Image>();
            box->animatedCoins.push_back(img);
            c->SetActive(false);
        }
        // This frame makes the box take the starting coins as its first balance, against which
        // later ones count as gain or loss.
        Frames(1);
        return box;
    }
    void Balance(int coins) {
        // The balance is stored before the event fires, so a listener that reads the user finds
        // the new value.
        DataManager::User->Coin = coins;
        DataManager::OnCoinUpdate().Invoke();
    }
};

TEST_F(CoinBoxTest, TheFirstBalanceIsDrawnAtOnce) {
    Make(1250);
    EXPECT_EQ(box->text->GetText(), "1250");
    EXPECT_FALSE(box->Animating());
    EXPECT_FALSE(box->animatedCoins[0]->gameObject().ActiveSelf());
}

TEST_F(CoinBoxTest, AGainOnScreenFliesTheCoinsInAndCountsUpWhenTheFirstLands) {
    Make(100);
    Balance(160);
    EXPECT_TRUE(box->Animating());
    EXPECT_EQ(box->text->GetText(), "100");
    RunFor(0.5);
    EXPECT_TRUE(box->animatedCoins[0]->gameObject().ActiveSelf());
    RunFor(1.3);
    EXPECT_GT(box->parent->LocalScale().x, 1.0f);  // swelling
    EXPECT_EQ(box->text->GetText(), "100");        // the coins are still on their way
    RunFor(1.1);
    // About 2.9 seconds in, the number must lie strictly between the old and new balance, which
    // shows it counts up rather than jumps.
    const int counting = box->Shown();
    EXPECT_GT(counting, 100);
    EXPECT_LT(counting, 160);
    RunFor(4);
    EXPECT_EQ(box->text->GetText(), "160");
    EXPECT_FALSE(box->Animating());
    for (auto* c : box->animatedCoins) EXPECT_FALSE(c->gameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(box->animatedCoins[3]->gameObject().AnchoredPosition().y, 903);
    EXPECT_FLOAT_EQ(box->parent->LocalScale().x, 1);
}

TEST_F(CoinBoxTest, ALossOrAGainOffScreenIsDrawnAtOnce) {
    Make(500);
    Balance(320);
    EXPECT_FALSE(box->Animating());
    EXPECT_EQ(box->text->GetText(), "320");
    landing->SetAnchoredPosition({-2000, 0});  // the landing point left the screen
    // 320 to 400 is a gain, so only the landing point's position keeps the coins from flying.
    Balance(400);
    EXPECT_FALSE(box->Animating());
    EXPECT_EQ(box->text->GetText(), "400");
}

TEST_F(CoinBoxTest, ANewGainDuringTheFlightStartsAgainAndEndsOnTheNewBalance) {
    Make(100);
    Balance(150);
    RunFor(1);
    // One second in, the first flight is still under way; the end must be 300, the latest balance,
    // not the 150 it set out for.
    Balance(300);
    EXPECT_TRUE(box->Animating());
    RunFor(8);
    EXPECT_EQ(box->text->GetText(), "300");
    EXPECT_FALSE(box->Animating());
}

}  // namespace
