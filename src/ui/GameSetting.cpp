/*
 * Flips the mute flag kept by SoundManager and shows it as the alpha of `music`. CheckSettings
 * only redraws from the flag, so Start can call it too.
 */
#include "ui/GameSetting.h"

#include "engine/Tweening.h"
#include "ui/SoundManager.h"

namespace Manager {

void GameSetting::Awake() {
    RegisterAction("DisableEnableMusic", std::function<void()>([this] { DisableEnableMusic(); }));
    RegisterAction("CheckSettings", std::function<void()>([this] { CheckSettings(); }));
}

void GameSetting::CheckSettings() {
    if (!music) return;
    engine::TweenAlpha(*music, SoundManager::MuteMusic() ? 0.5f : 1.0f, {.duration = 0.3});
}

void GameSetting::DisableEnableMusic() {
    SoundManager::SetMuteMusic(!SoundManager::MuteMusic());
    // Comes before the Instance check, so the picture follows the flag even without a sound
    // manager.
    CheckSettings();
    auto* sm = SoundManager::Instance;
    if (!sm) return;
    sm->PlaySfx("Blob");
    if (SoundManager::MuteMusic())
        sm->StopMusic();
    else
        sm->PlayMusic("menu");
}

}  // namespace Manager
