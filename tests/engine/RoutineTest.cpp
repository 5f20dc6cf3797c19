/*
 * Checks when coroutines started on a component run, wait, resume and stop. Host offers one
 * routine per kind of wait, and each appends to a shared list of steps, so a test starts some,
 * moves time with Frames() or RunFor(), and compares the list. Handles and the engine's count of
 * routines show whether a stopped or finished one is really gone.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Routine.h"

using namespace engine;

namespace {
struct Host : Component {
    std::vector<std::string> steps;
    Routine WaitScaled(double s) {
        steps.push_back("begin");
        co_await Seconds{s};
        steps.push_back("end");
    }
    Routine WaitReal(double s) {
        co_await RealSeconds{s};
        steps.push_back("real");
    }
    Routine Inner() {
        steps.push_back("inner-begin");
        co_await NextFrame{};
        co_await NextFrame{};
        steps.push_back("inner-end");
    }
    Routine Outer() {
        steps.push_back("outer-begin");
        // Starts Inner at once, and goes on in the same frame in which Inner ends.
        co_await Inner();
        steps.push_back("outer-end");
    }
    Routine Frames3() {
        for (int i = 0; i < 3; ++i) {
            co_await NextFrame{};
            steps.push_back("f" + std::to_string(Time::frameCount()));
        }
    }
    bool flag = false;
    Routine WaitFlag() {
        // The condition is read through the captured component, so setting the flag from outside
        // is enough to end the wait.
        co_await Until{[this] { return flag; }};
        steps.push_back("flag");
    }
    Routine AtEnd() {
        co_await EndOfFrame{};
        steps.push_back("eof");
    }
};

struct Routines : EngineFixture {
    Host* host = nullptr;
    void SetUp() override {
        StartEmptyScene();
        // The engine owns the component, so this pointer is good only until its object is
        // destroyed.
        host = engine.CreateObject("h")->AddComponent<Host>();
    }
};
}  // namespace

TEST_F(Routines, RunsToFirstWaitAtOnceThenResumesAfterScaledTime) {
    host->StartRoutine(host->WaitScaled(1.0));
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin"}));
    // 0.9 seconds is short of the wait and 0.9 + 0.2 = 1.1 is past it, which leaves room for whole
    // frames on both sides.
    RunFor(0.9);
    EXPECT_EQ(host->steps.size(), 1u);
    RunFor(0.2);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(Routines, ScaledTimeStopsAtTimeScaleZeroRealTimeDoesNot) {
    Time::SetTimeScale(0);
    host->StartRoutine(host->WaitScaled(0.5));
    host->StartRoutine(host->WaitReal(0.5));
    // Two real seconds pass but no scaled ones, so the scaled wait still has its full 0.5 to go
    // and ends within the 0.6 below.
    RunFor(2);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin", "real"}));
    Time::SetTimeScale(1);
    RunFor(0.6);
    EXPECT_EQ(host->steps.back(), "end");
}

TEST_F(Routines, AwaitingAnotherRoutineResumesWhenItEnds) {
    host->StartRoutine(host->Outer());
    EXPECT_EQ(host->steps, (std::vector<std::string>{"outer-begin", "inner-begin"}));
    Frames(1);
    // This frame only takes Inner from its first wait to its second, which records nothing.
    EXPECT_EQ(host->steps.size(), 2u);
    Frames(1);
    EXPECT_EQ(host->steps,
              (std::vector<std::string>{"outer-begin", "inner-begin", "inner-end", "outer-end"}));
}

TEST_F(Routines, NextFrameResumesOncePerFrame) {
    auto start = Time::frameCount();
    host->StartRoutine(host->Frames3());
    // Two frames more than the routine needs, to show that nothing is added after it ends.
    Frames(5);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"f" + std::to_string(start + 1),
                                                     "f" + std::to_string(start + 2),
                                                     "f" + std::to_string(start + 3)}));
}

TEST_F(Routines, UntilAndEndOfFrameAndAwaitingAHandle) {
    auto h = host->StartRoutine(host->WaitFlag());
    Frames(3);
    EXPECT_TRUE(h.Running());
    host->flag = true;
    Frames(1);
    EXPECT_FALSE(h.Running());
    host->StartRoutine(host->AtEnd());
    Frames(1);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"flag", "eof"}));
}

TEST_F(Routines, StoppedWithTheirComponentDisabledOrDestroyed) {
    auto a = host->StartRoutine(host->Outer());  // a nested chain
    auto b = host->StartRoutine(host->WaitScaled(1));
    // Disabling stops the outer routine together with the inner one it awaits, so neither
    // "inner-end" nor "outer-end" ever appears.
    host->SetEnabled(false);
    EXPECT_FALSE(a.Running());
    EXPECT_FALSE(b.Running());
    RunFor(2);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"outer-begin", "inner-begin", "begin"}));
    EXPECT_FALSE(host->StartRoutine(host->WaitScaled(1)));  // refused while disabled
    host->SetEnabled(true);
    auto c = host->StartRoutine(host->WaitScaled(1));
    engine.Destroy(&host->gameObject());
    Frames(1);
    // The handle can still be asked after its component has been destroyed.
    EXPECT_FALSE(c.Running());
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(Routines, StopOneLeavesOthers) {
    auto a = host->StartRoutine(host->WaitScaled(1));
    auto b = host->StartRoutine(host->WaitReal(1));
    host->StopRoutine(a);
    RunFor(1.1);
    EXPECT_FALSE(a.Running());
    EXPECT_FALSE(b.Running());
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin", "real"}));
}

TEST_F(Routines, AWaitingRoutineMayStopItself) {
    struct SelfStop : Component {
        int after = 0;
        Routine Run() {
            co_await NextFrame{};
            // The routine stops itself while its own body is running, so it cannot be cut off
            // here. It counts to 1, reaches the next wait and is not resumed, which leaves "after"
            // at 1 through the remaining frames.
            StopAllRoutines();
            ++after;  // runs on until the next wait
            co_await NextFrame{};
            ++after;
        }
    };
    auto* s = engine.CreateObject("s")->AddComponent<SelfStop>();
    s->StartRoutine(s->Run());
    Frames(3);
    EXPECT_EQ(s->after, 1);
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(Routines, UntilWithALargeClosureEndsOrIsStoppedCleanly) {
    // A closure too big for std::function's inline buffer (it lives on the heap),
    // ended and stopped mid-wait.
    struct Waiter : Component {
        std::uint64_t showing = 1;
        bool done = false;
        Routine Wait() {
            // Kept by value, because the wait is meant to end once "showing" moves away from what
            // it was at the start.
            const std::uint64_t mine = showing;
            const double until = Time::time() + 4;
            const double spare[4] = {1, 2, 3, 4};
            const double* extra = spare;
            // Six captures of 8 bytes make 48. "extra" points into the coroutine's own frame, so
            // the closure must not be called once that frame is gone. The product ends in * 0 and
            // leaves the deadline at "until"; it only makes the call read the captured values.
            co_await Until{[this, mine, until, extra, a = spare[0], b = spare[1]] {
                return showing != mine || Time::time() >= until + a * b * extra[3] * 0;
            }};
            done = true;
        }
        void Start() override { StartRoutine(Wait()); }
    };
    auto* stopped = engine.CreateObject("stopped")->AddComponent<Waiter>();
    auto* finished = engine.CreateObject("finished")->AddComponent<Waiter>();
    Frames(2);
    // Now 2 != 1 ends this wait, while the other still has most of its 4 seconds left and is
    // destroyed in the middle of it.
    finished->showing = 2;
    Frames(2);
    EXPECT_TRUE(finished->done);
    EXPECT_FALSE(stopped->done);
    engine.Destroy(&stopped->gameObject());
    Frames(1);
    EXPECT_EQ(engine.Routines().Count(), 0u);
}
