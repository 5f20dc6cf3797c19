/*
 * Opens links through the system browser layer and switches the panels of the help screen. Mail
 * takes the same route as web addresses, as a mailto link passed to OpenUrl, so a refused address
 * of either kind ends as a logged warning.
 */
#include "social/ContactUsUI.h"

#include "engine/Log.h"
#include "platform/Browser.h"
#include "social/ContactSettings.h"

void ContactUsUI::Awake() {
    RegisterAction("OpenUrl", std::function<void(const std::string&)>(
                                  [this](const std::string& u) { OpenUrl(u); }));
    RegisterAction("OpenEmail", [this] { OpenEmail(); });
}

void ContactUsUI::OpenUrl(const std::string& url) {
    if (!platform::Browser::OpenUrl(url)) engine::Log::Warning("address refused: " + url);
}

std::string ContactUsUI::EmailLink() {
    const std::string subject, body;
    return "mailto:" + Social::ContactSettings::Current().supportEmail + "?subject=" + subject +
           "&body=" + body;
}

void ContactUsUI::OpenEmail() {
    OpenUrl(EmailLink());
}

void CuHCUI::Awake() {
    RegisterAction("OpenTab", std::function<void(int)>([this](int i) { OpenTab(i); }));
    // The action carries an int, so 0 hides the help and any other number shows it.
    RegisterAction("ShowHideInviteCodeHelp",
                   std::function<void(int)>([this](int v) { ShowHideInviteCodeHelp(v != 0); }));
}

void CuHCUI::OpenTab(int index) {
    // All panels are hidden before the index is checked, so a bad index leaves none open:
    // OpenIndex then returns -1 and onOpen is not called.
    for (auto* p : panels)
        if (p) p->gameObject().SetActive(false);
    if (index < 0 || index >= static_cast<int>(panels.size()) || !panels[index]) {
        engine::Log::Warning("help screen has no tab " + std::to_string(index));
        return;
    }
    panels[index]->gameObject().SetActive(true);
    if (onOpen) onOpen(index);
}

int CuHCUI::OpenIndex() const {
    for (std::size_t i = 0; i < panels.size(); ++i)
        if (panels[i] && panels[i]->gameObject().ActiveSelf()) return static_cast<int>(i);
    return -1;
}

void CuHCUI::ShowHideInviteCodeHelp(bool value) {
    if (inviteHelp) inviteHelp->SetActive(value);
}
