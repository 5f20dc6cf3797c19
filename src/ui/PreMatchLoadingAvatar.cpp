#include "ui/PreMatchLoadingAvatar.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "ui/Random.h"
#include "ui/SpriteManager.h"

namespace Avatar {
using engine::Vec2;

void PreMatchLoadingAvatar::Awake() {
    RegisterAction("Run", std::function<void()>([this] { Run(); }));
    RegisterAction("SetAvatar", std::function<void(int)>([this](int id) { SetAvatar(id); }));
    RegisterAction("ForceSetAvatar",
                   std::function<void(int)>([this](int id) { ForceSetAvatar(id); }));
    RegisterAction("DisableAnimation", std::function<void()>([this] { DisableAnimation(); }));
}

void PreMatchLoadingAvatar::OnEnable() {
    Capture();
}

void PreMatchLoadingAvatar::Capture() {
    // On first use rather than on waking: a builder may set the pictures after adding
    // the component to a live object.
    if (captured_ || !img || !finalImage) return;
    captured_ = true;
    finalStart_ = finalImage->gameObject().AnchoredPosition();
    stripStart_ = img->gameObject().AnchoredPosition();
    cycleRec = 0;
    auto uv = img->UvRect();
    img->SetUvRect({0, 0, uv.w, uv.h});
}

void PreMatchLoadingAvatar::SetNickName(const std::string& name) {
    if (nickName) nickName->SetText(name);
}

void PreMatchLoadingAvatar::Run() {
    engine::Log::Info("run " + gameObject().Name());
    Capture();
    StopAllRoutines();
    stop = false;
    ready_ = false;
    // A second run starts from the spinning look, not from the previous reveal.
    if (img) {
        img->gameObject().SetAnchoredPosition(stripStart_);
        img->gameObject().SetActive(true);
    }
    if (finalImage) finalImage->gameObject().SetAnchoredPosition(finalStart_);
    if (!IsActiveAndEnabled()) return;
    StartRoutine(IeRun());
    StartRoutine(IEChangeName());
}

void PreMatchLoadingAvatar::SetAvatar(int avatarId) {
    stop = true;
    selectedAvatar.reset();
    if (auto* sm = Manager::SpriteManager::Instance) {
        const std::string& pic = (*sm)[avatarId];
        if (!pic.empty()) selectedAvatar = pic;
    }
}

void PreMatchLoadingAvatar::ForceSetAvatar(int avatarId) {
    SetAvatar(avatarId);
    if (finalImage && selectedAvatar) finalImage->SetPicture(*selectedAvatar);
}

void PreMatchLoadingAvatar::Advance(float distance) {
    cycleRec += distance;
    if (img) {
        auto uv = img->UvRect();
        // The window wraps at whole texture heights, which are cell boundaries too,
        // so the picture shown is the same and the offset stays small.
        img->SetUvRect({uv.x, std::fmod(cycleRec, 1.0f), uv.w, uv.h});
    }
}

bool PreMatchLoadingAvatar::SlideStep(float step) {
    if (!finalImage) return true;
    auto& f = finalImage->gameObject();
    // Layout y grows downwards: the picture waits above the seat (y < 0) and comes down.
    f.SetAnchoredPosition(f.AnchoredPosition() + Vec2{0, step});
    if (img)
        img->gameObject().SetAnchoredPosition(img->gameObject().AnchoredPosition() + Vec2{0, step});
    if (f.AnchoredPosition().y < 0) return false;
    f.SetAnchoredPosition({f.AnchoredPosition().x, 0});
    return true;
}

engine::Routine PreMatchLoadingAvatar::IeRun() {
    while (!stop) {
        Advance(static_cast<float>(engine::Time::deltaTime()) * scrollSpeed);
        co_await engine::NextFrame{};
    }
    float v = scrollSpeed;
    const float cell = CellSize();
    while (true) {
        const float dt = static_cast<float>(engine::Time::deltaTime());
        v = v + (scrollSlowSpeed - v) * std::min(1.0f, dt * slowDownFactor);
        float step = dt * v;
        if (v - scrollSlowSpeed <= 0.01f && cell > 0) {
            // Land exactly on the next boundary instead of hoping a frame falls inside a
            // narrow window around it: at low frame rates a step can jump over it.
            float next = std::ceil((cycleRec - 1e-4f) / cell) * cell;
            if (cycleRec + step >= next) {
                Advance(next - cycleRec);
                cycleRec = next;
                break;
            }
        }
        Advance(step);
        co_await engine::NextFrame{};
    }
    if (selectedAvatar && finalImage) finalImage->SetPicture(*selectedAvatar);
    while (true) {
        co_await engine::NextFrame{};
        if (SlideStep(static_cast<float>(engine::Time::deltaTime()) * imageChangeSpeed)) break;
    }
    ready_ = true;
}

engine::Routine PreMatchLoadingAvatar::IEChangeName() {
    while (!stop) {
        if (!randomNames.empty() && nickName)
            nickName->SetText(
                randomNames[static_cast<std::size_t>(UI::RandomIndex(randomNames.size()))]);
        if (speedOfRandomNamesChanging > 0)
            co_await engine::Seconds{speedOfRandomNamesChanging};
        else
            co_await engine::NextFrame{};
    }
}

void PreMatchLoadingAvatar::DisableAnimation() {
    Capture();
    StopAllRoutines();
    stop = true;
    if (img) img->gameObject().SetActive(false);
    if (finalImage) {
        float step = static_cast<float>(engine::Time::deltaTime()) * imageChangeSpeed;
        auto& f = finalImage->gameObject();
        if (step <= 0) step = std::max(1.0f, -f.AnchoredPosition().y);  // no frame time yet
        while (!SlideStep(step)) {
        }
    }
    ready_ = true;
}

}  // namespace Avatar
