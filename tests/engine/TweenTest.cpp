/*
 * Drives tweens through real engine frames and checks what lands on their targets. The fixture
 * opens an empty scene with one Text; a test starts tweens with the Tween helpers or a raw
 * TweenSpec, advances time with RunFor or Frames, then reads the text or asks the engine's tween
 * registry what still runs. The time scale is static state shared between tests, so a test that
 * changes it has to put it back.
 */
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
    // Half of the one-second tween must not show the target yet; the next 0.6 s brings the total
    // to 1.1 s, past its end.
    RunFor(0.5);
    EXPECT_NE(text->GetText(), "×37");
    RunFor(0.6);
    EXPECT_EQ(text->GetText(), "×37");
    EXPECT_EQ(completed, 1);
    // The formatter recorded each number it was asked for. Neighbours may repeat, since a frame
    // can round to the same whole number, but may not step back.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(std::stoi(seen[i - 1]), std::stoi(seen[i]));
}

TEST_F(Tweening, KillPerTargetStopsOnlyThatTargetAndCompleteJumpsToTheEnd) {
    auto* other = engine.CreateObject("o")->AddComponent<Text>();
    TweenOptions o;
    o.duration = 1;
    TweenCount(*text, 0, 100, o);
    TweenCount(*other, 0, 100, o);
    RunFor(0.2);
    // No frame runs between this call and the check of the text, so the end value has to be
    // written inside Kill itself.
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
    // Position and scale are counted separately: starting the second did not replace the first.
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
    // realTime keeps its default here, and the text reaching 10 at time scale zero shows that this
    // default is real time.
    real.duration = 0.5;
    TweenCount(*other, 0, 10, real);
    RunFor(1);
    EXPECT_EQ(text->GetText(), "0");
    EXPECT_EQ(other->GetText(), "10");
    Time::SetTimeScale(1);
}

TEST_F(Tweening, SteppedTweensApplyValuesOncePerStepTogetherAndAlwaysTheEnd) {
    // Two tweens started at different times, the second looping: values change only in
    // the frames where the shared clock enters a new tenth of a second.
    std::vector<std::pair<long long, float>> first, second;  // frame, value
    long long frame = 0;
    TweenSpec tween;
    tween.duration = 1;
    tween.step = 0.1;
    tween.set = [&](float v) { first.push_back({frame, v}); };
    engine.GetTweens().Start(tween);
    for (; frame < 4; ++frame) Frames(1);
    // The spec is reused, so the step of 0.1 carries over. Four frames have passed, which puts
    // this start out of phase with the first.
    tween.duration = 0.3;
    tween.loops = 2;
    tween.set = [&](float v) { second.push_back({frame, v}); };
    engine.GetTweens().Start(tween);
    // Read after both starts, so the limit below covers just the remaining 116 frames.
    const auto presented = engine.PresentedFrames();
    for (; frame < 120; ++frame) Frames(1);

    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back().second, 1.0f) << "the end is applied";
    // One second in tenths gives ten steps; the upper limit leaves room for a start and an end
    // that fall between them.
    EXPECT_GE(first.size(), 10u);
    EXPECT_LE(first.size(), 12u);
    for (std::size_t i = 1; i < first.size(); ++i) EXPECT_GT(first[i].second, first[i - 1].second);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.back().second, 1.0f);
    // Two loops of 0.3 s make six tenths, plus the start and the end: eight at most.
    EXPECT_LE(second.size(), 8u);
    // Every change of the second tween but its start and its end falls on a frame of the
    // first's.
    for (std::size_t i = 1; i + 1 < second.size(); ++i) {
        EXPECT_TRUE(std::any_of(first.begin(), first.end(),
                                [&](auto& f) { return f.first == second[i].first; }))
            << "frame " << second[i].first;
    }
    // Frames without a change are not drawn.
    EXPECT_LE(engine.PresentedFrames() - presented, 14);
}
