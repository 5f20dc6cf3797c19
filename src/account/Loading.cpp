/*
 * Counts loading progress in whole tenths and loads the menu scene once ten are reached. Callers
 * report steps through Add, which animates the slider; either Add or the waiting Check routine
 * then calls BarFull. That starts two routines side by side: LoadAsyncLevel, which loads the scene
 * but holds back its activation, and Hold, which releases it after a delay.
 */
#include "account/Loading.h"

#include <algorithm>
#include <cmath>

#include "account/Account.h"
#include "account/TakeScreenShot.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "platform/Browser.h"

namespace Initialize {

void Loading::Awake() {
    Instance = this;
    if (auto* e = engine::Engine::Current()) {
        if (auto* o = e->Find("@TakeScreenShot"))
            takeScreenShot = o->GetComponent<TakeScreenShot>();
    }
    RegisterAction("OpenParvokSite", [this] { OpenParvokSite(); });
    RegisterAction("Exit", [this] { Exit(); });
}

void Loading::OnDestroy() {
    // A newer instance may already have replaced the pointer, so only its own is cleared.
    if (Instance == this) Instance = nullptr;
    takeScreenShot = nullptr;
    // The tween's setter holds a raw slider pointer, so it must not outlive this screen.
    if (auto* e = engine::Engine::Current(); e && barTween) e->GetTweens().Kill(barTween);
}

void Loading::Start() {
    check = StartRoutine(Check());
}

void Loading::Animate(float to, double seconds) {
    auto* e = engine::Engine::Current();
    if (!slider || !e) return;
    // Stops the previous tween so that two never drive the slider; the new one starts from the
    // value now shown, which avoids a jump.
    if (barTween) e->GetTweens().Kill(barTween);
    engine::TweenSpec tween;
    tween.target = slider;
    tween.owner = &slider->gameObject();
    tween.from = slider->Value();
    tween.to = to;
    tween.duration = seconds;
    tween.realTime = true;
    tween.ease = engine::Ease::OutQuad;
    tween.step = kAnimationStep;
    engine::Slider* s = slider;
    tween.set = [s](float v) { s->SetValue(v); };
    barTween = e->GetTweens().Start(std::move(tween));
}

// Ends at one tenth, the same as a fresh screen, and leaves menuLoads alone, so a menu load is not
// started twice.
void Loading::ResetLoadbar() {
    try {
        tenths = 0;
        loadingProgress = 0;
        if (slider) slider->SetValue(0);
        Add(0.1f);
    } catch (const std::exception& e) {
        Server::Account::SendErrorReport("04", e.what());
    }
}

void Loading::Add(float t) {
    // Steps are rounded to whole tenths: 0.2 counts as 2, while 0.04 counts as nothing.
    tenths += static_cast<int>(std::lround(t * 10));
    loadingProgress = static_cast<float>(tenths) / 10;
    Animate(std::min(loadingProgress, 1.0f), 2.0 * t);
    // The step that fills the bar starts the menu at once rather than at the
    // next frame's look: start-up is a frame shorter.
    if (tenths >= 10 && check.Running()) BarFull();
}

// Catches a bar that was filled before Start stored a running handle, when Add does not call
// BarFull itself.
engine::Routine Loading::Check() {
    while (tenths < 10) co_await engine::NextFrame{};
    BarFull();
}

// Both Add and Check can get here, so the counter lets only the first call through.
void Loading::BarFull() {
    if (menuLoads > 0) return;
    ++menuLoads;
    StartRoutine(LoadAsyncLevel());
    StartRoutine(Hold());
}

engine::Routine Loading::Hold() {
    co_await engine::Seconds{kHoldSeconds};
    LoadMenuScene();
}

engine::Routine Loading::LoadAsyncLevel() {
    if (takeScreenShot) takeScreenShot->Grab();
    auto* e = engine::Engine::Current();
    if (!e) co_return;
    operation = e->LoadSceneAsync("Menu");
    if (!operation) {
        engine::Log::Error("no scene named Menu");
        co_return;
    }
    operation->allowSceneActivation = false;
    while (!operation->isDone) {
        const float p = std::clamp(operation->progress / 0.9f, 0.0f, 1.0f);
        // While Animate's tween runs it owns the slider; writing here as well would make the two
        // compete.
        if (slider && !e->GetTweens().IsTweening(slider))
            slider->SetValue(std::min(1.0f, p / 10 + loadingProgress));
        co_await engine::NextFrame{};
    }
}

void Loading::LoadMenuScene() {
    if (operation) operation->allowSceneActivation = true;
}

void Loading::OpenParvokSite() {
    if (!platform::Browser::OpenUrl(siteUrl))
        engine::Log::Warning("product site address refused: " + siteUrl);
}

void Loading::Exit() {
    if (auto* e = engine::Engine::Current()) e->RequestQuit();
}

}  // namespace Initialize
