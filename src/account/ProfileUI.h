#pragma once
// The profile sheet of the menu with its tab pages, and the small player card
// that the match screens reuse.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Object.h"

class ProfileUI : public engine::Component {
  public:
    static inline ProfileUI* instance = nullptr;
    std::vector<engine::Object*> tabs;
    std::vector<engine::Image*> panels;  // their objects are the tab pages
    engine::Object* Profile = nullptr;

    void OpenTab(int index);
    void OpenProfile();
    void CloseProfile();
    void ShowHelp();
    void HideHelp();
    void ChangeName(const std::string&) {}

  protected:
    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
};

namespace UI::User {

class UserDetail : public engine::Component {
  public:
    engine::Image* image = nullptr;
    engine::Text* nickName = nullptr;
    engine::Text* score = nullptr;  // may be absent

    void SetAvatarId(int id);
    void SetNickName(const std::string& n);
    void SetScore(int s);

  protected:
    bool WantsUpdate() const override { return false; }
};

}  // namespace UI::User
