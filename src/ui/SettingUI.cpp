/*
 * Runs the settings card: its opening and closing, the sound and music switches, the help tabs and
 * the turn to a second card. Awake registers the methods as named actions for buttons to call. The
 * mute state lives in SoundManager, and CheckSettings redraws both switches from it after a
 * change. The turn is a routine that keeps its progress in the angle fields, which closing resets.
 * A small button component at the end leads back to the menu scene.
 */
#include "ui/SettingUI.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "platform/Browser.h"
#include "ui/Kit.h"
#include "ui/SoundManager.h"
#include "ui/VelTabMenu.h"

using Manager::SoundManager;

namespace {

void Blob() {
    SoundManager::PlaySfxIfAny("Blob");
}

void LoadMenu() {
    auto* e = engine::Engine::Current();
    if (!e || !e->HasScene("Menu")) return engine::Log::Error("no scene named Menu; staying here");
    e->LoadScene("Menu");
}

}  // namespace

void SettingUI::Awake() {
    Instance = this;
    // Wraps a method without arguments as an action; the two that take a value are registered
    // separately below.
    auto op = [this](const char* name, void (SettingUI::*f)()) {
        RegisterAction(name, [this, f] { (this->*f)(); });
    };
    op("OpenSetting", &SettingUI::OpenSetting);
    op("CLoseSetting", &SettingUI::CLoseSetting);
    op("CheckSettings", &SettingUI::CheckSettings);
    op("DisableEnableSound", &SettingUI::DisableEnableSound);
    op("DisableEnableMusic", &SettingUI::DisableEnableMusic);
    op("ShowHelp", &SettingUI::ShowHelp);
    op("HideHelp", &SettingUI::HideHelp);
    op("ContantUs", &SettingUI::ContantUs);
    op("Tutorial", &SettingUI::Tutorial);
    op("Creators", &SettingUI::Creators);
    op("FreeCoin", &SettingUI::FreeCoin);
    RegisterAction("OpenTab", std::function<void(int)>([this](int i) { OpenTab(i); }));
    RegisterAction("OpenTutorial", std::function<void(const std::string&)>(
                                       [this](const std::string& u) { OpenTutorial(u); }));
}

void SettingUI::Start() {
    if (!animator) animator = gameObject().GetComponent<engine::Animator>();
}

void SettingUI::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void SettingUI::Play(const std::string& state) {
    // A state the animator doesn't have is skipped, so the callers needn't check.
    if (animator && animator->HasState(state)) animator->Play(state);
}

void SettingUI::Turn(engine::Object* card, float angle, float mirror) {
    if (!card) return;
    // A turn about the vertical axis, seen from the front, narrows the card.
    const float c = std::cos(angle * 3.14159265f / 180.0f);
    // At 60 degrees the card has half its width. With mirror -1 an angle of 180 gives -1 × -1 = 1,
    // so the back card ends up the right way round.
    card->SetLocalScale({mirror * c, card->LocalScale().y});
    // Text keeps its width while the card narrows; it fades out near the edge.
    if (auto* group = card->GetComponent<engine::CanvasGroup>())
        group->SetAlpha(std::fabs(c) * 2 > 1 ? 1 : std::fabs(c) * 2);
}

void SettingUI::OpenSetting() {
    if (backdrop) backdrop->SetActive(true);
    if (PanelSetting) PanelSetting->SetActive(true);
    Play("Settings_Pop");
    if (panelMoreHelp) panelMoreHelp->SetActive(false);
    CheckSettings();
    if (auto* menu = UI::VelTabMenu::Instance) menu->ChangeFocus(false);
    Blob();
    engine::Log::Info("open setting");
}

void SettingUI::CLoseSetting() {
    Play("Close_Settings");
    // Stopped before the angles are reset, or a turn still under way would go on moving the cards.
    if (flip) StopRoutine(flip);
    settingAngle = 0;
    moreHelpAngle = 0;
    moreHelpMirror = 1;
    // Both cards get their full width back while closing, so a half-finished turn doesn't show at
    // the next opening.
    Turn(PanelSetting, 0, 1);
    Turn(panelMoreHelp, 0, 1);
    if (PanelSetting) PanelSetting->SetActive(false);
    if (panelMoreHelp) panelMoreHelp->SetActive(false);
    if (backdrop) backdrop->SetActive(false);
    if (auto* menu = UI::VelTabMenu::Instance) menu->ChangeFocus(true);
    Blob();
}

void SettingUI::CheckSettings() {
    if (music) music->SetPicture(SoundManager::MuteMusic() ? switchOff : switchOn);
    if (sound) sound->SetPicture(SoundManager::MuteSfx() ? switchOff : switchOn);
}

void SettingUI::DisableEnableSound() {
    SoundManager::SetMuteSfx(!SoundManager::MuteSfx());
    CheckSettings();
    Blob();
}

void SettingUI::DisableEnableMusic() {
    SoundManager::SetMuteMusic(!SoundManager::MuteMusic());
    // The switches are redrawn before the manager is looked up, so the choice shows even in a
    // scene without one.
    CheckSettings();
    Blob();
    auto* sm = SoundManager::Instance;
    if (!sm) return;
    if (SoundManager::MuteMusic()) {
        sm->StopMusic();
        return;
    }
    // A failure to start the track is only logged; the music stays unmuted.
    try {
        sm->PlayMusic("menu");
    } catch (const std::exception& e) {
        engine::Log::Warning(e.what());
    }
}

// ContantUs, Tutorial and Creators pass 0, 1 and 2; the function in openHelpTab decides what each
// number opens.
void SettingUI::OpenHelpTab(int index) {
    Play("Menu_Settings");
    OpenTab(index);
    Blob();
}

void SettingUI::ContantUs() {
    OpenHelpTab(0);
}
void SettingUI::Tutorial() {
    OpenHelpTab(1);
}
void SettingUI::Creators() {
    OpenHelpTab(2);
}

void SettingUI::OpenTab(int index) {
    if (openHelpTab)
        openHelpTab(index);
    else
        engine::Log::Warning("no help screen in this scene");
}

void SettingUI::OpenTutorial(const std::string& url) {
    if (!platform::Browser::OpenUrl(url)) engine::Log::Warning("tutorial address refused: " + url);
}

void SettingUI::HideHelp() {
    Play("Menu_Settings_Close");
    Blob();
}

void SettingUI::ShowHelp() {
    // Two turns at once would both advance the same angles. The new one picks up settingAngle
    // where the old one left it, so a tap during the second half skips the first loop and restarts
    // the back card from its edge.
    if (flip) StopRoutine(flip);
    flip = StartRoutine(Flip());
    Blob();
}

engine::Routine SettingUI::Flip() {
    auto step = [this](float& angle, float target) {
        const float left = target - angle;
        // Moves by swithSpeed degrees a frame, cut to what is left so the angle can't pass the
        // target. The loops stop within 2 degrees: at speed 4 the first ends after 22 steps, at
        // 88.
        angle += left > swithSpeed ? swithSpeed : left;
    };
    while (std::fabs(90 - settingAngle) > 2) {
        step(settingAngle, 90);
        Turn(PanelSetting, settingAngle, 1);
        co_await engine::NextFrame{};
    }
    if (PanelSetting) PanelSetting->SetActive(false);
    moreHelpAngle = 90;
    // The cosine is negative from 90 to 180 degrees; the mirror makes the width grow from 0 to 1
    // instead of showing the card reversed.
    moreHelpMirror = -1;
    // Narrowed before it is switched on, so it doesn't appear at full width first.
    Turn(panelMoreHelp, moreHelpAngle, moreHelpMirror);
    if (panelMoreHelp) panelMoreHelp->SetActive(true);
    while (std::fabs(180 - moreHelpAngle) > 2) {
        step(moreHelpAngle, 180);
        Turn(panelMoreHelp, moreHelpAngle, moreHelpMirror);
        co_await engine::NextFrame{};
    }
    // Angle 0 unmirrored looks the same as 180 mirrored, so this swap isn't visible; it also
    // removes the last degrees the loop may leave.
    moreHelpMirror = 1;
    moreHelpAngle = 0;
    Turn(panelMoreHelp, 0, 1);
    // The front card faces the player again for its next showing.
    settingAngle = 0;
    Turn(PanelSetting, 0, 1);
    Blob();
}

void SettingBtn::Awake() {
    RegisterAction("SettingBtnTap", [this] { SettingBtnTap(); });
    RegisterAction("ExitBtnTap", [this] { ExitBtnTap(); });
    RegisterAction("MusicBtnTap", [this] { MusicBtnTap(); });
}

void SettingBtn::SettingBtnTap() {
    LoadMenu();
}

void SettingBtn::ExitBtnTap() {
    LoadMenu();
}

namespace UI {

engine::Button* MenuButton(engine::Object* parent) {
    auto* b =
        MakeButton(parent, "Menu Button", "", ButtonStyle::Secondary, {0, 0}, {130, 130}, {95, 95});
    Picture(&b->gameObject(), "Icon", "icon_home", {0.5f, 0.5f}, {76, 76}, {0, -4});
    auto* btn = b->gameObject().AddComponent<SettingBtn>();
    btn->btnOpen = &b->gameObject();
    // The string has to match the name registered in SettingBtn::Awake.
    b->Bind(btn, "SettingBtnTap");
    return b;
}

}  // namespace UI
