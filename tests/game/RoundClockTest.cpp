// The round clock every mode shares: digits of the seconds left for classic, A and B (the
// dial of the speed round is tested with its match), what stops a clock and what blanks it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <typeinfo>

#include "engine/Engine.h"
#include "engine/Graphic.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "game/RoundClock.h"
#include "game/classic/ClockTimerNosalojiMode.h"
#include "game/modeA/ClockTimerAMode.h"
#include "game/modeB/ClockTimerBMode.h"

namespace {

using Manager::Game::ClockTimerAMode;
using Manager::Game::ClockTimerBMode;
using Manager::Game::ClockTimerNosalojiMode;
using Manager::Game::DigitClock;

TEST(RoundClock, DigitsRoundHalvesToEvenPadAndKeepTheFirstDigits) {
    struct Case {
        double left;
        std::size_t width;
        const char* shown;
    } cases[] = {
        {45, 2, "45"},    {120, 2, "12"},  {44.5, 2, "44"},   {45.5, 2, "46"}, {0.4, 2, "00"},
        {90, 3, "090"},   {2.5, 3, "002"}, {1000, 3, "100"},  {-3, 3, "000"},  {-3, 2, "00"},
        {-0.6, 3, "000"}, {9.5, 2, "10"},  {120.6, 3, "121"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DigitClock::Digits(c.left, c.width), c.shown) << c.left << " in " << c.width;
}

// A scene holding one clock with its digit texts, on a manual clock.
class Clocks : public ::testing::Test {
  public:
    void TearDown() override { engine::Time::UseSystemNow(); }

    template <class Clock>
    Clock* Make() {
        engine::Time::UseManualNow(engine::Time::Clock::time_point{} + std::chrono::hours(1000));
        const std::string scene = typeid(Clock).name();
        e.RegisterScene(scene, 99, [](engine::Scene& s) {
            auto* o = s.CreateRoot("Clock");
            auto* clock = o->AddComponent<Clock>();
            clock->time0 = o->AddChild("0")->AddComponent<engine::Text>();
            clock->time1 = o->AddChild("1")->AddComponent<engine::Text>();
            clock->time2 = o->AddChild("2")->AddComponent<engine::Text>();
        });
        e.LoadScene(scene);
        Frame(0);
        return Clock::Instance;
    }
    // One frame `ms` after the last; the manual clock moves with the frame.
    void Frame(int ms) { e.Tick(ms / 1000.0, backend.Poll(0)); }

    engine::HeadlessBackend backend;
    engine::Engine e{&backend};
};

TEST_F(Clocks, EachModeCountsDownInItsDigitsAndStopsWhereItWas) {
    struct Case {
        const char* mode;
        std::function<DigitClock*(Clocks&)> make;
        const char* start;
        const char* after;  // 30.6 s later, halves to even
        const char* end;
    } cases[] = {
        {"classic", [](Clocks& c) { return c.Make<ClockTimerNosalojiMode>(); }, "090", "059",
         "000"},
        {"A", [](Clocks& c) { return c.Make<ClockTimerAMode>(); }, "90", "59", "00"},
        {"B", [](Clocks& c) { return c.Make<ClockTimerBMode>(); }, "090", "059", "000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        DigitClock* clock = c.make(*this);
        ASSERT_NE(clock, nullptr);
        clock->StartTimer(90);
        Frame(400);
        EXPECT_EQ(clock->Shown(), c.start);
        Frame(30200);
        EXPECT_EQ(clock->Shown(), c.after);
        EXPECT_NEAR(clock->spendTime, 30.6, 1e-6);
        clock->Stop();
        Frame(5000);
        EXPECT_EQ(clock->Shown(), c.after) << "a stopped clock keeps its digits";
        clock->StartTimer(10);
        Frame(60000);
        EXPECT_EQ(clock->Shown(), c.end) << "never below zero";
    }
}

TEST_F(Clocks, ClassicWaitsOnTheRoundsTimeAndBlanksBetweenRounds) {
    auto* clock = Make<ClockTimerNosalojiMode>();
    clock->StartTimer(90);
    Frame(10000);
    clock->PrepaireTimer(60);
    Frame(5000);
    EXPECT_EQ(clock->Shown(), "060") << "the round's time waits for the start";
    EXPECT_FALSE(clock->Running());
    clock->Clear();
    EXPECT_EQ(clock->Shown(), "");
    // The same time again after a blank must show, not be taken as already shown.
    clock->PrepaireTimer(60);
    EXPECT_EQ(clock->Shown(), "060");
    clock->PrepaireTimer(-5);
    EXPECT_EQ(clock->Shown(), "000");
}

TEST_F(Clocks, ModeAShowsTheRoundsTimeWithoutStoppingARunningClock) {
    auto* clock = Make<ClockTimerAMode>();
    clock->StartTimer(45);
    clock->PrepaireTimer(45);
    EXPECT_EQ(clock->Shown(), "45");
    Frame(10000);
    EXPECT_EQ(clock->Shown(), "35");
}

}  // namespace
