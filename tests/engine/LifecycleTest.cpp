/*
 * Drives the engine frame by frame with small recording components and checks which callbacks ran,
 * in what order and after which frame. A test registers a scene or starts an empty one, adds
 * components, lets Frames() move time on, then reads the collected "id.Callback" strings or the
 * engine's state. The recorders write through one shared pointer that the fixture sets and clears.
 * Later tests use counters instead, and check when a frame is really presented while scenes load
 * or drawing is deferred.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"

using namespace engine;

namespace {
// Points at the running fixture's log. TearDown() makes it null and Say() then drops the entry, so
// a callback that comes late cannot write into a log that is being destroyed.
std::vector<std::string>* journal = nullptr;

struct Probe : Component {
    std::string id;
    explicit Probe(std::string i) : id(std::move(i)) {}
    void Say(const std::string& what) {
        if (journal) journal->push_back(id + "." + what);
    }
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void Start() override { Say("Start"); }
    void Update() override { Say("Update"); }
    void LateUpdate() override { Say("LateUpdate"); }
    void FixedUpdate() override { Say("Fixed"); }
    void OnDisable() override { Say("OnDisable"); }
    void OnDestroy() override { Say("OnDestroy"); }
};

struct Lifecycle : EngineFixture {
    std::vector<std::string> log;
    void SetUp() override {
        journal = &log;
        Time::SetFixedDeltaTime(1.0);  // keep FixedUpdate out of the way
    }
    void TearDown() override { journal = nullptr; }
    // Empties the log as it reads it, so a result holds only what came since the previous call.
    // Tests also call it just to throw away setup entries.
    std::vector<std::string> Take() {
        auto out = log;
        log.clear();
        return out;
    }
};
}  // namespace

TEST_F(Lifecycle, SceneLoadWakesEveryComponentThenStartsBeforeFirstUpdate) {
    engine.RegisterScene("s", 0, [](Scene& s) {
        auto* root = s.CreateRoot("Root");
        root->AddComponent<Probe>("a");
        root->AddChild("Child")->AddComponent<Probe>("b");
    });
    engine.LoadScene("s");
    Frames(1);  // the load happens at the end of this frame
    // Awake and OnEnable run as a pair per component, parent before child. Start is still missing,
    // because it waits for the next frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    Frames(1);
    // Here the order goes by phase instead: both Starts, then both Updates, then both LateUpdates.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update",
                                                "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectIsNotWokenUntilActivated) {
    StartEmptyScene();
    auto* o = engine.CreateObject("o");
    // Must come before AddComponent: on an active object the component would be woken while being
    // added.
    o->SetActive(false);
    o->AddComponent<Probe>("p");
    Frames(2);
    EXPECT_TRUE(Take().empty());
    o->SetActive(true);
    // No frame runs in between, so SetActive() itself has to make these calls.
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.OnDisable", "p.OnEnable"}));  // Awake once
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.Start", "p.Update", "p.LateUpdate"}));
}

TEST_F(Lifecycle, DeactivatingParentDisablesChildrenAndActiveInHierarchyFollows) {
    StartEmptyScene();
    auto* parent = engine.CreateObject("p");
    auto* child = parent->AddChild("c");
    child->AddComponent<Probe>("c");
    // Drops the entries from adding the component, so that the next check sees the effect of the
    // parent alone.
    Take();
    parent->SetActive(false);
    // ActiveSelf() is the child's own flag and stays true; ActiveInHierarchy() also needs the
    // ancestors to be active.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnDisable"}));
    Frames(1);
    EXPECT_TRUE(Take().empty());  // no Update while inactive
}

TEST_F(Lifecycle, DestroyIsDeferredToEndOfFrameAndCallsOnDisableThenOnDestroy) {
    StartEmptyScene();
    auto* o = engine.CreateObject("o");
    o->AddComponent<Probe>("p");
    Frames(1);
    Take();
    engine.Destroy(o);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(engine.Find("o"), nullptr);  // gone from lookups at once
    Frames(1);
    auto got = Take();
    // The object may still be updated in the frame it dies in, so only the last two entries are
    // fixed. The size check must stop the test here, since size() - 2 would wrap round on a
    // shorter list.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[got.size() - 2], "p.OnDisable");
    EXPECT_EQ(got.back(), "p.OnDestroy");
}

TEST_F(Lifecycle, SurvivingObjectsCrossSceneChangesOthersAreDestroyed) {
    engine.RegisterScene("one", 0, [](Scene& s) {
        auto* keep = s.CreateRoot("Keep");
        keep->SetDontDestroyOnLoad(true);
        keep->AddComponent<Probe>("keep");
        s.CreateRoot("Drop")->AddComponent<Probe>("drop");
    });
    engine.RegisterScene("two", 1, [](Scene& s) { s.CreateRoot("New"); });
    engine.LoadScene("one");
    // The first frame ends with the load, the second runs the new scene.
    Frames(2);
    Take();
    engine.LoadScene(1);
    Frames(1);
    auto got = Take();
    EXPECT_NE(std::find(got.begin(), got.end(), "drop.OnDestroy"), got.end());
    EXPECT_EQ(std::find(got.begin(), got.end(), "keep.OnDestroy"), got.end());
    EXPECT_EQ(engine.ActiveSceneName(), "two");
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);
    EXPECT_NE(engine.Find("Keep"), nullptr);
    EXPECT_NE(engine.Find("New"), nullptr);
    EXPECT_EQ(engine.Find("Drop"), nullptr);
}

TEST_F(Lifecycle, BackgroundLoadHoldsActivationUntilAllowed) {
    engine.RegisterScene("menu", 2,
                         [](Scene& s) { s.CreateRoot("Menu")->AddComponent<Probe>("m"); });
    StartEmptyScene("loading");
    auto op = engine.LoadSceneAsync("menu");
    ASSERT_TRUE(op);
    // Has to be set before the next frame, or the scene could activate as soon as it is built.
    op->allowSceneActivation = false;
    Frames(10);
    // Progress waits at 0.9 while activation is held, and the old scene stays the active one.
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(engine.ActiveSceneName(), "loading");
    EXPECT_TRUE(Take().empty());  // built but not woken
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(engine.ActiveSceneName(), "menu");
    EXPECT_EQ(Take(), (std::vector<std::string>{"m.Awake", "m.OnEnable"}));
}

TEST_F(Lifecycle, UnknownSceneIsRefused) {
    EXPECT_FALSE(engine.LoadScene("nope"));
    EXPECT_FALSE(engine.LoadScene(42));
    EXPECT_EQ(engine.LoadSceneAsync("nope"), nullptr);
}

TEST_F(Lifecycle, FindByPathDeepNameAndClass) {
    StartEmptyScene();
    auto* canvas = engine.CreateObject("Canvas");
    auto* panel = canvas->AddChild("Panel Find");
    auto* seat = panel->AddChild("Seat 1");
    seat->AddComponent<Probe>("x");
    seat->SetTag("seat");
    EXPECT_EQ(engine.Find("Canvas/Panel Find/Seat 1"), seat);
    EXPECT_EQ(engine.Find("//Seat 1"), seat);
    // "@" looks up by the class name of a component, here without its namespace.
    EXPECT_EQ(engine.Find("@Probe"), seat);
    EXPECT_EQ(engine.FindWithTag("seat"), seat);
    EXPECT_EQ(engine.Find("Canvas/Nope"), nullptr);
    panel->SetActive(false);
    EXPECT_EQ(engine.Find("//Seat 1"), nullptr);               // only active ones by name
    EXPECT_EQ(engine.Find("Canvas/Panel Find/Seat 1"), seat);  // paths reach inactive ones
}

namespace {
struct FixedCounter : Component {
    int fixed = 0, updates = 0;
    void FixedUpdate() override { ++fixed; }
    void Update() override { ++updates; }
};
}  // namespace

TEST_F(Lifecycle, FixedStepsFollowGameTimeNotFrameRate) {
    Time::SetFixedDeltaTime(0.02);
    StartEmptyScene();
    struct Case {
        double dt;
        int frames;
    };
    for (Case c : {Case{1.0 / 10, 10}, Case{1.0 / 60, 60}, Case{1.0 / 240, 240}}) {
        auto* o = engine.CreateObject("f");
        auto* f = o->AddComponent<FixedCounter>();
        Frames(c.frames, c.dt);  // one second each
        // One second of game time holds 1 / 0.02 = 50 steps at 10, 60 or 240 frames. The margin of
        // one covers rounding when the frame times are summed.
        EXPECT_NEAR(f->fixed, 50, 1) << "dt " << c.dt;
        EXPECT_EQ(f->updates, c.frames - 0) << "dt " << c.dt;
        engine.Destroy(o);
        // Carries out the destroy without adding game time, so the next case starts even. The
        // counter must be read before this, as it goes with its object.
        Frames(1, 0);
    }
    Time::SetTimeScale(0);
    auto* f = engine.CreateObject("g")->AddComponent<FixedCounter>();
    Frames(60);
    EXPECT_EQ(f->fixed, 0);  // no game time, no fixed steps
    Time::SetTimeScale(1);
}

TEST_F(Lifecycle, ExceptionInUpdateIsLoggedAndOthersStillRun) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    StartEmptyScene();
    // Created before the counter, so the counter reaches 3 only if the exception does not end the
    // whole frame's updates.
    engine.CreateObject("t")->AddComponent<Thrower>();
    auto* f = engine.CreateObject("f")->AddComponent<FixedCounter>();
    Frames(3);
    EXPECT_EQ(f->updates, 3);
}

namespace {
// Leaves for another scene as soon as it starts, as a start-up scene does.
struct MovesOn : Component {
    std::string next;
    void Start() override { Engine::Current()->LoadScene(next); }
};
}  // namespace

TEST_F(Lifecycle, AScreenThatADirectLoadReplacesInTheSameFrameIsNeverDrawnTheNextOneAtOnce) {
    engine.RegisterScene("first", 0, [](Scene& s) {
        // Setting "next" after AddComponent is early enough, because it is read in Start(), which
        // runs a frame later.
        s.CreateRoot("First")->AddComponent<MovesOn>()->next = "second";
    });
    engine.RegisterScene("second", 1, [](Scene& s) { s.CreateRoot("Second"); });
    engine.LoadScene("first");
    Frames(1);  // nothing live yet, "first" about to come
    EXPECT_EQ(engine.PresentedFrames(), 0);
    EXPECT_TRUE(engine.SceneJustLoaded());
    Frames(1);  // "first" starts and asks for "second" at once
    EXPECT_EQ(engine.ActiveSceneName(), "second");
    // "first" was live only within this frame and its replacement has just arrived, so the count
    // stays at 0 until "second" has had a frame of its own.
    EXPECT_EQ(engine.PresentedFrames(), 0);
    EXPECT_TRUE(engine.SceneJustLoaded());
    Frames(1);
    EXPECT_EQ(engine.PresentedFrames(), 1);
    EXPECT_FALSE(engine.SceneJustLoaded());
    Frames(1);  // nothing changed
    EXPECT_EQ(engine.PresentedFrames(), 1);
}

TEST_F(Lifecycle, ABackgroundLoadKeepsTheScreenDrawn) {
    engine.RegisterScene("menu", 2, [](Scene& s) { s.CreateRoot("Menu"); });
    StartEmptyScene("loading");
    Frames(1);
    const auto before = engine.PresentedFrames();
    auto op = engine.LoadSceneAsync("menu");
    op->allowSceneActivation = false;
    // An unchanged screen is not presented again, so without this the count would not move whether
    // or not the load blocks drawing.
    engine.MarkDirty();
    Frames(1);
    EXPECT_EQ(engine.PresentedFrames(), before + 1);
}

TEST_F(Lifecycle, DeferredDrawingKeepsChangesUntilAFrameMayDrawThemOnce) {
    StartEmptyScene();
    Frames(1);
    const auto before = engine.PresentedFrames();
    engine.SetDeferDrawing(true);
    engine.CreateObject("Changed");
    Frames(3);
    EXPECT_EQ(engine.PresentedFrames(), before);
    EXPECT_TRUE(engine.Dirty());
    engine.SetDeferDrawing(false);
    // Two frames but one more presentation: the three deferred frames leave a single pending
    // redraw, and the second frame has nothing new to draw.
    Frames(2);
    EXPECT_EQ(engine.PresentedFrames(), before + 1);
    EXPECT_FALSE(engine.Dirty());
}
