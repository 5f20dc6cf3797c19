#pragma once
// The contact and help screens: links opened with the system (only web, mail and
// store addresses), and the help screen's tabs.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Object.h"

class ContactUsUI : public engine::Component {
  public:
    void OpenUrl(const std::string& url);
    // A new mail to the support address, subject and body left empty.
    void OpenEmail();
    static std::string EmailLink();

  protected:
    void Awake() override;
    bool WantsUpdate() const override { return false; }
};

class CuHCUI : public engine::Component {
  public:
    std::vector<engine::Image*> panels;  // one per tab; their objects are shown and hidden
    engine::Object* inviteHelp = nullptr;
    // Told the index of every tab opened (the screen marks its tab button).
    std::function<void(int)> onOpen;

    void OpenTab(int index);
    void ShowHideInviteCodeHelp(bool value);
    // The tab shown, or -1 when none is.
    int OpenIndex() const;

  protected:
    void Awake() override;
    bool WantsUpdate() const override { return false; }
};
