/*
 * Turns named menu actions into scene changes, overlay toggles and a room-exit message. Awake
 * registers the actions; the gated modes hand a flag, a cost and a scene name to Gate, which
 * either tells the player why entry is refused or goes on to LoadScene. There are two ways to
 * load: LoadSceneManager::LoadScene removes the client's event handlers before the switch, while
 * LoadDirectly leaves them registered. Both look the scene up first.
 */
#include "account/LoadSceneManager.h"

#include "account/DataManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "net/Client.h"
#include "ui/MessageBox.h"
#include "ui/SoundManager.h"
#include "ui/VelTabMenu.h"

namespace Server {
namespace {

// Same lookup as LoadSceneManager::LoadScene, but without RemoveAllEvents. A missing engine is
// logged with the same text as an unknown scene, and both return false.
bool LoadDirectly(const std::string& name) {
    auto* e = engine::Engine::Current();
    if (!e || !e->HasScene(name)) {
        engine::Log::Error("no scene named " + name + "; staying here");
        return false;
    }
    return e->LoadScene(name);
}

void Blob() {
    Manager::SoundManager::PlaySfxIfAny("Blob");
}

}  // namespace

void LoadSceneManager::Awake() {
    // The lambda keeps this and a member pointer, so it must not run after the component is
    // destroyed.
    auto op = [this](const char* name, void (LoadSceneManager::*f)()) {
        RegisterAction(name, [this, f] { (this->*f)(); });
    };
    op("EsmFamil_Load", &LoadSceneManager::EsmFamil_Load);
    op("EsmFamil32_Load", &LoadSceneManager::EsmFamil32_Load);
    op("SorAti_Load", &LoadSceneManager::SorAti_Load);
    op("LoadBMode", &LoadSceneManager::LoadBMode);
    op("LoadFuckingBMod", &LoadSceneManager::LoadFuckingBMod);
    op("A_Load", &LoadSceneManager::A_Load);
    op("B_Load", &LoadSceneManager::B_Load);
    op("Jadid_Load", &LoadSceneManager::Jadid_Load);
    op("Menu_Load", &LoadSceneManager::Menu_Load);
    op("ExitRoom", &LoadSceneManager::ExitRoom);
    op("Wheel_Load", &LoadSceneManager::Wheel_Load);
    op("Wheel_Close", &LoadSceneManager::Wheel_Close);
    op("signup_Load", &LoadSceneManager::signup_Load);
    op("signup_Close", &LoadSceneManager::signup_Close);
    RegisterAction("NoEnoughCoin", [] { NoEnoughCoin(); });
    // The spelled-out std::function type marks an action that takes a string, unlike the
    // argument-less ones above.
    RegisterAction("LoadScene", std::function<void(const std::string&)>(
                                    [](const std::string& s) { LoadScene(s); }));
}

bool LoadSceneManager::LoadScene(const std::string& sceneName) {
    auto* e = engine::Engine::Current();
    if (!e || !e->HasScene(sceneName)) {
        engine::Log::Error("no scene named " + sceneName + "; staying here");
        return false;
    }
    // Must stay before the load, so that handlers registered by the new scene are not removed
    // along with the old ones.
    TcpClientKit::Client::RemoveAllEvents();
    return e->LoadScene(sceneName);
}

// Tests the open flag before the balance, so a closed mode shows its own message even to a player
// who is short of pens. The cost is only compared, not deducted here: with a cost of 5, a balance
// of 4 ends in NoEnoughCoin and a balance of 5 loads the scene.
void LoadSceneManager::Gate(bool open, int penCost, const std::string& closedMessage,
                            const std::string& scene) {
    if (!open) {
        if (auto* mb = Tools::MessageBox::Instance)
            mb->ShowMessage(closedMessage, Tools::MessageBox::MessageType::Normal, true);
        return;
    }
    const auto& user = Data::DataManager::User;
    // Having no user counts as having too few pens, even when the cost is 0.
    if (!user || user->Pen < penCost) {
        NoEnoughCoin();
        return;
    }
    LoadScene(scene);
}

void LoadSceneManager::EsmFamil_Load() {
    const auto& s = Data::DataManager::GameSetting();
    if (!s) return engine::Log::Warning("no game settings yet");
    // Gate takes a plain string, so an absent closed message becomes empty text.
    Gate(s->NostalojiModeActived, s->NostalojiModePenCost,
         s->NostalojiModeDeActivedMessage.value_or(""), "EsmFamilMode");
}

void LoadSceneManager::EsmFamil32_Load() {
    // Classic-32 is gated by the classic mode's settings.
    const auto& s = Data::DataManager::GameSetting();
    if (!s) return engine::Log::Warning("no game settings yet");
    Gate(s->NostalojiModeActived, s->NostalojiModePenCost,
         s->NostalojiModeDeActivedMessage.value_or(""), "EsmFamil32Mode");
}

void LoadSceneManager::SorAti_Load() {
    const auto& s = Data::DataManager::GameSetting();
    if (!s) return engine::Log::Warning("no game settings yet");
    Gate(s->SpeedModeActived, s->SpeedModePenCost, s->SpeedModeDeActivedMessage.value_or(""),
         "SpeedMode");
}

// The message box and the shop are independent: either may be absent without stopping the other.
// Static, so the registered action can call it without an instance.
void LoadSceneManager::NoEnoughCoin() {
    if (auto* mb = Tools::MessageBox::Instance)
        mb->ShowMessage(0.5f, "مداد به اندازه کافی نداری", Tools::MessageBox::MessageType::Alert,
                        true, true);
    if (openPenShop) openPenShop();
}

void LoadSceneManager::LoadBMode() {
    StartRoutine(BModeLater());
}

// Takes the same direct path as LoadFuckingBMod after a tenth of a second. The result is dropped,
// so a failed lookup shows only in the log.
engine::Routine LoadSceneManager::BModeLater() {
    co_await engine::Seconds{0.1};
    LoadDirectly("BMode");
}

void LoadSceneManager::LoadFuckingBMod() {
    LoadDirectly("BMode");
}

void LoadSceneManager::A_Load() {
    // Mode A has no open flag or pen cost of its own in the game settings.
    Blob();
    LoadScene("AMode");
}

// Skips Gate, so neither settings nor a user are needed.
void LoadSceneManager::Jadid_Load() {
    Blob();
    LoadScene("JadidMode");
}

void LoadSceneManager::Menu_Load() {
    LoadDirectly("Menu");
}

// Changes no scene itself; it only sends the message.
void LoadSceneManager::ExitRoom() {
    TcpClientKit::Client::Send("ExitRoom", "");
}

// Shared by both overlays. A null object skips only SetActive; the tab bar still moves and the
// sound is still requested.
void LoadSceneManager::Overlay(engine::Object* o, bool show) {
    if (o) o->SetActive(show);
    UI::VelTabMenu::MoveTabBar(show ? 0 : 1);
    Blob();
}

void LoadSceneManager::Wheel_Load() {
    Overlay(fortuneWheel, true);
}
void LoadSceneManager::Wheel_Close() {
    Overlay(fortuneWheel, false);
}
void LoadSceneManager::signup_Load() {
    Overlay(signup, true);
}
void LoadSceneManager::signup_Close() {
    Overlay(signup, false);
}

void VelSceneManager::Awake() {
    RegisterAction("LoadScene", std::function<void(const std::string&)>(
                                    [this](const std::string& s) { LoadScene(s); }));
}

// Unlike the action of the same name in LoadSceneManager, this one keeps the network handlers.
void VelSceneManager::LoadScene(const std::string& sceneName) {
    LoadDirectly(sceneName);
}

}  // namespace Server
