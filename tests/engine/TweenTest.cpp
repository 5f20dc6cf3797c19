#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Graphic.h"
#include "engine/Tweening.h"

using namespace engine;

TEST(Eases, StartAtZeroEndAtOne) {
    for (Ease e : {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad,
                   Ease::OutQuad, Ease::InOutQuad, Ease::OutCubic, Ease::OutBack}) {
        EXPECT_NEAR(Evaluate(e, 0), 0, 1e-6);
        EXPECT_NEAR(Evaluate(e, 1), 1, 1e-6);
    }
    EXPECT_NEAR(Evaluate(Ease::InOutSine, 0.5f), 0.5f, 1e-6);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);  // overshoots before settling
}

struct Tweening : EngineFixture {
    Text* text = nullptr;
    void SetUp() override {
        StartEmptyScene();
        text = engine.CreateObject("t")->AddComponent<Text>();
    }
};

TEST_F(Tweening, CountUpShowsWholeNumbersAndEndsExactlyOnTheTarget) {
    std::vector<std::string> seen;
    int completed = 0;
    TweenOptions o;
    o.duration = 1;
    o.onComplete = [&] { ++completed; };
    TweenCount(*text, 0, 37, o, [&](int n) {
        seen.push_back(std::to_string(n));
        return "×" + std::to_string(n);
    });
    RunFor(0.5);
    EXPECT_NE(text->GetText(), "×37");
    RunFor(0.6);
    EXPECT_EQ(text->GetText(), "×37");
    EXPECT_EQ(completed, 1);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(std::stoi(seen[i - 1]), std::stoi(seen[i]));
}

TEST_F(Tweening, KillPerTargetStopsOnlyThatTargetAndCompleteJumpsToTheEnd) {
    auto* other = engine.CreateObject("o")->AddComponent<Text>();
    TweenOptions o;
    o.duration = 1;
    TweenCount(*text, 0, 100, o);
    TweenCount(*other, 0, 100, o);
    RunFor(0.2);
    engine.GetTweens().Kill(text, /*complete=*/true);
    EXPECT_EQ(text->GetText(), "100");
    EXPECT_FALSE(engine.GetTweens().IsTweening(text));
    EXPECT_TRUE(engine.GetTweens().IsTweening(other));
    RunFor(1);
    EXPECT_EQ(other->GetText(), "100");
}

TEST_F(Tweening, TweensDieWithTheirObject) {
    TweenOptions o;
    o.duration = 1;
    TweenAnchoredPosition(text->gameObject(), {100, 0}, o);
    TweenScale(text->gameObject(), {2, 2}, o);  // another property of the same object
    EXPECT_EQ(engine.GetTweens().Count(), 2u);
    engine.Destroy(&text->gameObject());
    Frames(2);
    EXPECT_EQ(engine.GetTweens().Count(), 0u);
}

TEST_F(Tweening, ScaledTweenStopsAtTimeScaleZeroRealTimeOneDoesNot) {
    Time::SetTimeScale(0);
    TweenOptions scaled;
    scaled.duration = 0.5;
    scaled.realTime = false;
    TweenCount(*text, 0, 10, scaled);
    auto* other = engine.CreateObject("o")->AddComponent<Text>();
    TweenOptions real;
    real.duration = 0.5;
    TweenCount(*other, 0, 10, real);
    RunFor(1);
    EXPECT_EQ(text->GetText(), "0");
    EXPECT_EQ(other->GetText(), "10");
    Time::SetTimeScale(1);
}
