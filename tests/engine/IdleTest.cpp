// When the engine next has work (what lets an idle client sleep), the time slept through,
// the component lists kept between tree changes, and setters that change nothing.
#include <cmath>
#include <functional>
#include <limits>

#include "EngineFixture.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "engine/Tween.h"

using namespace engine;

namespace {

// NextDueIn gives infinity when nothing at all is scheduled, so a client may sleep until something
// from outside wakes it.
constexpr double kNever = std::numeric_limits<double>::infinity();

// Counts the calls of each hook and lets a test choose when it is next due. 0, the starting value,
// asks for every frame.
struct Ticker : Component {
    int updates = 0, lates = 0, fixeds = 0;
    double dueIn = 0;
    double UpdateDueIn() const override { return dueIn; }

  protected:
    void Update() override { ++updates; }
    void LateUpdate() override { ++lates; }
    void FixedUpdate() override { ++fixeds; }
};

// A widget-like component: no per-frame hooks of its own.
struct Plain : Component {};

// Keeps the routine's lambda in a member because a coroutine does not copy the lambda's captures;
// it reaches them through the closure. Replacing body while its routine is suspended would leave
// it with dangling captures, so stop or finish the routine first.
struct Waiter : Component {
    std::function<Routine(Waiter*)> body;
    bool done = false;
    void Go() { StartRoutine(body(this)); }
};

struct Idle : EngineFixture {
    void SetUp() override {
        StartEmptyScene();
        Frames(2);  // the scene's first frames: Start, the first draw
    }
    double Due() { return engine.NextDueIn(); }
};

TEST_F(Idle, ASceneOfWidgetsWithoutHooksHasNoWork) {
    Object* o = engine.CreateObject("Widgets");
    o->AddComponent<Plain>();
    o->AddChild("Label")->AddComponent<Text>()->SetText("سلام");
    // Creating objects and setting text ask for a redraw; these frames use that up so that only
    // lasting work could remain.
    Frames(2);
    EXPECT_EQ(Due(), kNever);
}

TEST_F(Idle, AComponentWithUpdateRunsEveryFrameUnlessItSaysWhenItIsDue) {
    auto* t = engine.CreateObject("T")->AddComponent<Ticker>();
    Frames(2);
    EXPECT_EQ(Due(), 0) << "the default: every frame";
    t->dueIn = 2.5;
    // No frame runs between the change and the query: the due time is asked of the component each
    // time, not cached.
    EXPECT_DOUBLE_EQ(Due(), 2.5);
    t->dueIn = Component::kOnOtherFrames;
    EXPECT_EQ(Due(), kNever);
    const int before = t->updates;
    Frames(3);
    EXPECT_EQ(t->updates, before + 3) << "its hooks still run in frames that run";
    t->SetEnabled(false);
    // Together with the disabling this tells two causes apart. The 0 that follows comes from the
    // pending enable change, and after one frame the component's own 0 no longer counts.
    t->dueIn = 0;
    EXPECT_EQ(Due(), 0) << "the enable change itself needs a frame";
    Frames(1);
    EXPECT_EQ(Due(), kNever) << "a disabled component asks for nothing";
}

TEST_F(Idle, RoutinesAreDueWhenTheirWaitEnds) {
    auto* w = engine.CreateObject("W")->AddComponent<Waiter>();
    Frames(1);
    struct Case {
        const char* what;
        std::function<Routine(Waiter*)> body;
        double due;
    };
    const Case cases[] = {
        {"real seconds", [](Waiter*) -> Routine { co_await RealSeconds{3}; }, 3},
        {"game seconds at half speed",
         [](Waiter*) -> Routine {
             // Game time runs at half speed, so 2 game seconds take 2 / 0.5 = 4 real ones, and the
             // due time is given in real seconds.
             Time::SetTimeScale(0.5);
             co_await Seconds{2};
         },
         4},
        {"the next frame", [](Waiter*) -> Routine { co_await NextFrame{}; }, 0},
        {"a polled predicate",
         [](Waiter* s) -> Routine { co_await Until{[s] { return s->done; }}; }, 0},
        {"a woken predicate",
         [](Waiter* s) -> Routine { co_await UntilWoken{[s] { return s->done; }}; }, kNever},
        {"a woken predicate with a deadline",
         [](Waiter* s) -> Routine {
             // The deadline is a point on the game clock, not a duration, hence the added
             // Time::time().
             co_await UntilWoken{[s] { return s->done; }, Time::time() + 1.5};
         },
         1.5},
    };
    for (const auto& c : cases) {
        w->body = c.body;
        w->Go();
        // Read straight after Go, without a frame: the body has already run up to its first wait,
        // including its change of the time scale.
        EXPECT_DOUBLE_EQ(Due(), c.due) << c.what;
        w->StopAllRoutines();
        // The time scale is global and would distort the cases after this one.
        Time::SetTimeScale(1);
        Frames(1);
    }
}

TEST_F(Idle, AWokenPredicateResumesInTheNextFrameThatRunsOrAtItsDeadline) {
    auto* w = engine.CreateObject("W")->AddComponent<Waiter>();
    Frames(1);
    int resumed = 0;
    w->body = [&resumed](Waiter* s) -> Routine {
        co_await UntilWoken{[s] { return s->done; }};
        ++resumed;
        const double end = Time::time() + 1;
        co_await UntilWoken{[end] { return Time::time() >= end; }, end};
        ++resumed;
    };
    w->Go();
    Frames(2);
    EXPECT_EQ(resumed, 0);
    // Changing the flag wakes nothing by itself; the predicate is looked at again in the next
    // frame that runs.
    w->done = true;
    Frames(1);
    EXPECT_EQ(resumed, 1);
    EXPECT_NEAR(Due(), 1, 1e-9);
    // Sleeps exactly until the deadline, so the single frame after it finds the predicate true.
    engine.SkipIdle(1);
    Frames(1);
    EXPECT_EQ(resumed, 2);
}

TEST_F(Idle, TweensRedrawsAndSceneLoadsNeedTheNextFrame) {
    Frames(1);
    ASSERT_EQ(Due(), kNever);
    engine.MarkDirty();
    EXPECT_EQ(Due(), 0);
    Frames(1);
    float v = 0;
    TweenSpec s;
    s.duration = 0.5;
    s.set = [&](float x) { v = x; };
    engine.GetTweens().Start(s);
    EXPECT_EQ(Due(), 0);
    // 0.6 s outlasts the 0.5 s tween, which must land exactly on 1. The extra frame then clears
    // the last redraw.
    RunFor(0.6);
    EXPECT_FLOAT_EQ(v, 1);
    Frames(1);
    EXPECT_EQ(Due(), kNever);
    engine.RegisterScene("other", 98, [](Scene&) {});
    // The load is carried out in a later frame, not inside this call, so an idle client has to be
    // woken for it.
    engine.LoadScene("other");
    EXPECT_EQ(Due(), 0);
}

TEST_F(Idle, TimeSleptThroughMovesTheClocksButNoFrameCatchesItUp) {
    auto* t = engine.CreateObject("T")->AddComponent<Ticker>();
    auto* w = engine.CreateObject("W")->AddComponent<Waiter>();
    Frames(1);
    bool woke = false;
    w->body = [&](Waiter*) -> Routine {
        co_await Seconds{5};
        woke = true;
    };
    w->Go();
    const double start = Time::time();
    const int fixedBefore = t->fixeds;
    engine.SkipIdle(5);
    Frames(1);
    EXPECT_TRUE(woke) << "a timed wait that ended during the sleep is over";
    // The clock gains the 5 s slept plus the one frame, while deltaTime reports the frame alone,
    // so movement scaled by it does not jump.
    EXPECT_NEAR(Time::time() - start, 5 + 1.0 / 60, 1e-9);
    EXPECT_NEAR(Time::deltaTime(), 1.0 / 60, 1e-9);
    // Catching up 5 s in steps of 0.02 s would take 250 calls. One frame of 1/60 s is shorter than
    // a step and holds at most one.
    EXPECT_LE(t->fixeds - fixedBefore, 1) << "no fixed steps for the time slept";
}

TEST_F(Idle, ComponentListsFollowActivityEnablingAndNewComponents) {
    Object* parent = engine.CreateObject("P");
    auto* a = parent->AddChild("A")->AddComponent<Ticker>();
    Frames(1);
    EXPECT_EQ(a->updates, 1);
    parent->SetActive(false);
    // Two frames pass with the parent inactive and the child's count stands still, then goes on
    // from where it was.
    Frames(2);
    EXPECT_EQ(a->updates, 1);
    parent->SetActive(true);
    Frames(1);
    EXPECT_EQ(a->updates, 2);
    a->SetEnabled(false);
    Frames(1);
    a->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(a->updates, 3);
    auto* b = parent->AddChild("B")->AddComponent<Ticker>();
    Frames(2);
    // Both frames count: a component added to a running scene is updated from its first frame on.
    EXPECT_EQ(b->updates, 2);
    EXPECT_EQ(b->lates, 2);
    // Both tickers still ask for every frame, so one left behind in a list would keep the due time
    // at 0.
    engine.Destroy(parent);
    Frames(2);
    EXPECT_EQ(Due(), kNever) << "destroyed components are gone from the lists";
}

TEST_F(Idle, SettingWhatIsAlreadyThereDoesNotRedraw) {
    Object* o = engine.CreateObject("O");
    auto* text = o->AddChild("T")->AddComponent<Text>();
    auto* image = o->AddChild("I")->AddComponent<Image>();
    auto* group = o->AddComponent<CanvasGroup>();
    o->Place({0.5f, 0.5f}, {100, 50}, {10, 20});
    text->SetText("۱۲ ثانیه");
    Frames(1);
    // Each entry sets a property to the value it already has. Marking a redraw for that would keep
    // an idle client awake.
    const std::pair<const char*, std::function<void()>> same[] = {
        {"text", [&] { text->SetText("۱۲ ثانیه"); }},
        {"font size", [&] { text->SetFontSize(text->FontSize()); }},
        {"colour", [&] { image->SetColor(image->GetColor()); }},
        {"alpha", [&] { group->SetAlpha(group->alpha); }},
        {"fill", [&] { image->SetFillAmount(image->FillAmount()); }},
        {"place",
         [&] {
             o->Place({0.5f, 0.5f}, {100, 50}, {10, 20});
         }},
        {"position",
         [&] {
             o->SetAnchoredPosition({10, 20});
         }},
        {"active", [&] { o->SetActive(true); }},
    };
    for (const auto& [what, set] : same) {
        // Checked before each setter, so a redraw found afterwards can only come from that setter.
        ASSERT_FALSE(engine.Dirty());
        set();
        EXPECT_FALSE(engine.Dirty()) << what;
        Frames(1);
    }
    // The counter-check: without a real change that does mark the engine, the loop would also pass
    // if Dirty never turned true.
    text->SetText("۱۱ ثانیه");
    EXPECT_TRUE(engine.Dirty()) << "a change still redraws";
}

}  // namespace
