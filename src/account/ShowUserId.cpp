#include "account/ShowUserId.h"

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "net/Client.h"
#include "platform/Browser.h"

void ShowUserId::Start() {
    Instance = this;
    // Registered for the whole process; it reaches whichever label is up.
    TcpClientKit::Client::On("UpdateUserId", OnUpdateUserId, false);
    Show();
}

void ShowUserId::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void ShowUserId::Show() {
    // No id yet shows nothing: a Latin "Not Set" has no place on a Persian screen.
    const std::string id = engine::Prefs::GetString("UserId", "");
    if (textUserId) textUserId->SetText(id.empty() ? std::string() : prefix + id);
}

void ShowUserId::OnUpdateUserId(const std::string& data) {
    engine::Prefs::SetString("UserId", data);
    if (Instance) Instance->Show();
}

void Welcome::Awake() {
    RegisterAction("ShowTutorial", [this] { ShowTutorial(); });
}

void Welcome::Start() {
    Instance = this;
    gameObject().SetDontDestroyOnLoad(true);
    TcpClientKit::Client::On("WelCome", WelcomeMessage, false);
}

void Welcome::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void Welcome::WelcomeMessage(const std::string& data) {
    if (!Instance) return;
    Instance->url = data;
    if (Instance->panelWelcome) Instance->panelWelcome->SetActive(true);
}

void Welcome::ShowTutorial() {
    // The address comes from the server: only web addresses are opened.
    if (!platform::Browser::OpenUrl(url)) engine::Log::Warning("welcome address refused");
}
