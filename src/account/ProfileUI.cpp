/*
 * Shows and hides the profile sheet, switches its pages and fills the player card. Opening and
 * closing the sheet also move the tab bar and change the tab menu's focus, whereas the help
 * methods toggle the sheet alone.
 */
#include "account/ProfileUI.h"

#include "ui/VelTabMenu.h"

void ProfileUI::Awake() {
    instance = this;
    RegisterAction("OpenTab", std::function<void(int)>([this](int i) { OpenTab(i); }));
    RegisterAction("OpenProfile", [this] { OpenProfile(); });
    RegisterAction("CloseProfile", [this] { CloseProfile(); });
    RegisterAction("ShowHelp", [this] { ShowHelp(); });
    RegisterAction("HideHelp", [this] { HideHelp(); });
}

void ProfileUI::OnDestroy() {
    // Leaves the pointer alone if a newer sheet has taken it over.
    if (instance == this) instance = nullptr;
}

// Hides the pages before showing one, so an index out of range, such as -1 or 3 with three panels,
// leaves them all hidden.
void ProfileUI::OpenTab(int index) {
    for (auto* p : panels)
        if (p) p->gameObject().SetActive(false);
    if (index >= 0 && index < static_cast<int>(panels.size()) && panels[index])
        panels[index]->gameObject().SetActive(true);
}

void ProfileUI::OpenProfile() {
    if (Profile) Profile->SetActive(true);
    UI::VelTabMenu::MoveTabBar(0);
    if (auto* m = UI::VelTabMenu::Instance) m->ChangeFocus(false);
}

void ProfileUI::CloseProfile() {
    if (Profile) Profile->SetActive(false);
    UI::VelTabMenu::MoveTabBar(1);
    if (auto* m = UI::VelTabMenu::Instance) m->ChangeFocus(true);
}

void ProfileUI::ShowHelp() {
    if (Profile) Profile->SetActive(false);
}

void ProfileUI::HideHelp() {
    if (Profile) Profile->SetActive(true);
}

namespace UI::User {

// The id is used directly as the sprite number.
void UserDetail::SetAvatarId(int id) {
    if (image) image->SetSprite(id);
}

void UserDetail::SetNickName(const std::string& n) {
    if (nickName) nickName->SetText(n);
}

void UserDetail::SetScore(int s) {
    if (score) score->SetText(std::to_string(s));
}

}  // namespace UI::User
