/*
 * Runs the driver that works the client through text commands such as tree, tap and until, and
 * tests the word splitter and the option parser beside it. A session loads the demo scene on a
 * headless backend, feeds one line at a time and collects the answers in a string stream. Events
 * the driver makes up go into the engine's tick together with the backend's, so a tap takes the
 * same road as a real press. Commands within one test share the scene, so later checks rest on
 * what earlier commands did.
 */
#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "app/Driver.h"
#include "app/Options.h"
#include "engine/Graphic.h"
#include "engine/Time.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "scenes/Scenes.h"

using namespace engine;

namespace {
// The demo scene driven the way the client's loop drives it: frames, then Step.
struct DriverSession : ::testing::Test {
    // Members are built in this order and destroyed in reverse, so the backend outlives the
    // engine, and the engine, the lines and the stream outlive the driver that refers to them.
    // Keep that order when adding members.
    HeadlessBackend backend;
    Engine engine{&backend};
    std::deque<std::string> lines;
    std::ostringstream out;
    app::Driver driver{engine,
                       [this](std::string& l, bool) {
                           // 0 says that there is no line just now and 1 that l holds one. It
                           // returns at once in both cases, so a frame is never held up.
                           if (lines.empty()) return 0;
                           l = lines.front();
                           lines.pop_front();
                           return 1;
                       },
                       out};

    void SetUp() override {
        // Registered first, since LoadScene goes by name. The frame after it lets the scene come
        // up before the first command.
        scenes::RegisterAll(engine, {});
        engine.LoadScene("demo");
        Frame();
    }
    void Frame() {
        auto ev = backend.Poll(0);
        // What the driver queued in its last Step reaches the engine in this tick, and the Step
        // after the tick sees the result. A press therefore takes effect one frame after the
        // driver asked for it.
        auto inj = driver.TakeEvents();
        ev.insert(ev.end(), inj.begin(), inj.end());
        // Every frame counts as 1/60 s however fast it really runs: 2.5 s are 150 frames, and
        // Run's default limit of 2000 frames is about 33 s.
        engine.Tick(1.0 / 60, ev);
        driver.Step(false);
    }
    // Sends one command and runs frames until it is answered; returns the answer.
    std::string Run(const std::string& cmd, int maxFrames = 2000) {
        // Empties the stream, so the text returned belongs to this command alone.
        out.str("");
        lines.push_back(cmd);
        driver.Step(false);
        // A command answered by the Step above runs no frame at all. The limit makes a command
        // that never finishes return what it has, so the comparison fails and the test does not
        // hang.
        for (int i = 0; i < maxFrames && !driver.Idle(); ++i) Frame();
        return out.str();
    }
};
}  // namespace

TEST_F(DriverSession, TreeListsActiveObjectsWithTextsAndButtons) {
    std::string t = Run("tree Canvas/Panel");
    // Each level is set in by two spaces, and an object's components are listed one level below
    // its name.
    EXPECT_NE(t.find("  Title\n    Text \"اسم فامیل\"\n"), std::string::npos) << t;
    EXPECT_NE(t.find("Toggle Button [button] [interactable]"), std::string::npos);
    EXPECT_EQ(t.substr(t.size() - 3), "ok\n");
}

TEST_F(DriverSession, TapGoesThroughHitTestingAndTogglesTheLabel) {
    EXPECT_EQ(Run("until //Greeting 1"), "ok\n");
    EXPECT_EQ(Run("tap \"Canvas/Panel/Toggle Button\""), "ok\n");
    // The tap switched the greeting off, and an inactive object counts as not there.
    EXPECT_EQ(Run("tree //Greeting"), "error: nothing at //Greeting\n");
    // Tapping the label's own text (a child of the button) still reaches the button.
    EXPECT_EQ(Run("tap Canvas/Panel/Toggle Button/Text"), "ok\n");
    EXPECT_EQ(Run("until //Greeting 1"), "ok\n");
}

TEST_F(DriverSession, CoveredButtonIsNotTapped) {
    // A full-screen cover on top takes the tap, as it would a finger's.
    auto* cover = engine.CreateObject("Cover");
    cover->Stretch();
    cover->SetSortingOrder(10);
    // Almost invisible, yet still hit: what lies on top for hit testing decides, not what the eye
    // can see.
    cover->AddComponent<Image>()->SetAlpha(0.01f);
    EXPECT_EQ(Run("tap Canvas/Panel/Toggle Button"),
              "error: Canvas/Panel/Toggle Button is covered by Cover\n");
    // The greeting is still there, so the refused tap did not press the button underneath.
    EXPECT_EQ(Run("until //Greeting 0.1"), "ok\n");
    // `gone` waits for the cover to leave; then the tap lands.
    EXPECT_EQ(Run("gone Cover 0.1"), "error: Cover did not go in time\n");
    cover->SetActive(false);
    EXPECT_EQ(Run("gone Cover 1"), "ok\n");
    EXPECT_EQ(Run("tap Canvas/Panel/Toggle Button"), "ok\n");
    // With zero seconds allowed, the greeting must be gone by the time the tap has been answered.
    EXPECT_EQ(Run("gone //Greeting 0"), "ok\n");
}

// Jumps its object far to one side and back every frame for a while, like a button
// popping in on a slow machine.
struct Jitter : Component {
    int frames = 20;
    Vec2 home{};
    void Start() override { home = gameObject().AnchoredPosition(); }
    void Update() override {
        // Counted down before the position is chosen: 20 becomes 19, odd, and the object jumps 400
        // to the right; 18, even, puts it back. The last step ends at 0, which is even, so the
        // object comes to rest at home.
        if (frames <= 0) return;
        --frames;
        gameObject().SetAnchoredPosition({home.x + (frames % 2 ? 400.0f : 0.0f), home.y});
    }
};

TEST_F(DriverSession, TapWaitsForAMovingButtonToSettle) {
    EXPECT_EQ(Run("until //Greeting 1"), "ok\n");
    auto* jitter = engine.Find("Canvas/Panel/Toggle Button")->AddComponent<Jitter>();
    // Lets the component start, so that home is taken from the button's resting place, before the
    // tap looks at it.
    Frame();
    EXPECT_EQ(Run("tap \"Canvas/Panel/Toggle Button\""), "ok\n");
    EXPECT_EQ(jitter->frames, 0) << "pressed only once it held still";
    EXPECT_EQ(Run("gone //Greeting 0"), "ok\n") << "the press and release met the button";
    // One that never settles is pressed after a second anyway.
    jitter->frames = 1000000;
    EXPECT_EQ(Run("tap \"Canvas/Panel/Toggle Button\""), "ok\n");
    // Still jumping when the tap was answered, so the driver stopped waiting before the button
    // stood still.
    EXPECT_GT(jitter->frames, 0);
}

TEST_F(DriverSession, CountdownRoutineAndTextCommand) {
    // The countdown starts from 10, and two whole seconds have passed after 2.5 s, so the text
    // reads 8. The frame after Restart lets the label show 10 again.
    Run("wait 2.5");
    EXPECT_EQ(Run("text Canvas/Panel/Countdown/Text"), "شمارش معکوس: ۸\nok\n");
    Run("call Canvas/Panel Restart");
    Frame();
    EXPECT_EQ(Run("text Canvas/Panel/Countdown/Text"), "شمارش معکوس: ۱۰\nok\n");
}

TEST_F(DriverSession, BadLinesAnswerErrorsAndChangeNothing) {
    struct Case {
        const char* line;
        const char* answer;
    };
    // One line per kind of mistake: an unknown command, a path with nothing there, a bad or
    // missing argument, an unknown operation, a missing component and a wait that runs out. Each
    // answer names the word or path at fault.
    for (auto c :
         {Case{"bogus", "error: unknown command 'bogus'\n"},
          Case{"tap Canvas/Nope", "error: nothing at Canvas/Nope\n"},
          Case{"wait soon", "error: wait takes SECONDS\n"},
          Case{"call Canvas/Panel Explode", "error: no operation Explode at Canvas/Panel\n"},
          Case{"key front", "error: key takes: back\n"},
          Case{"type Canvas/Panel hello", "error: Canvas/Panel has no input field\n"},
          Case{"until //Nowhere 0.2", "error: //Nowhere did not appear in time\n"},
          Case{"gone //Greeting", "error: gone takes PATH SECONDS\n"}}) {
        EXPECT_EQ(Run(c.line), c.answer) << c.line;
    }
    // The greeting is still on and the scene is still the demo, so none of the lines above changed
    // anything.
    EXPECT_EQ(Run("until //Greeting 0"), "ok\n");
    EXPECT_EQ(Run("scene"), "demo 100\nok\n");
}

TEST(DriverWords, QuotesGroupWords) {
    // Quotes keep the spaces inside them and are themselves dropped. An empty pair still makes a
    // word, so a command can be given an empty argument.
    EXPECT_EQ(app::SplitWords("tap \"Canvas/Panel Find/Seat 1\" x"),
              (std::vector<std::string>{"tap", "Canvas/Panel Find/Seat 1", "x"}));
    EXPECT_EQ(app::SplitWords("  a   b "), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(app::SplitWords("say \"\""), (std::vector<std::string>{"say", ""}));
}

TEST(ClientOptions, ParsesAndRefuses) {
    std::string err;
    auto o = app::ParseOptions(
        {"--server", "10.0.0.1:4000", "--headless", "--fast", "--scene", "demo"}, err);
    // Stops here when parsing failed, because the lines below dereference the result.
    ASSERT_TRUE(o);
    EXPECT_EQ(o->serverHost, "10.0.0.1");
    EXPECT_EQ(o->serverPort, 4000);
    EXPECT_TRUE(o->fast);
    EXPECT_EQ(o->renderer, "auto");
    EXPECT_EQ(app::ParseOptions({"--renderer", "software"}, err)->renderer, "software");
    // Each must be refused by itself: a server without a port, a port above 65535, an unknown
    // option and an unknown renderer among them. --fast alone is refused too, though it was
    // accepted above together with --headless.
    for (auto bad : std::vector<std::vector<std::string>>{{"--server", "nohost"},
                                                          {"--server", "h:99999"},
                                                          {"--fast"},
                                                          {"--drive"},
                                                          {"--what"},
                                                          {"--renderer", "vulkan"}})
        EXPECT_FALSE(app::ParseOptions(bad, err)) << bad[0];
}
