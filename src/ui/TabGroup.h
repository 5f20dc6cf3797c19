#pragma once
// Buttons that switch content objects: a group and its tab buttons.
#include <vector>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Object.h"

namespace UI {

class TabButton;

class TabGroup : public engine::Component {
  public:
    std::vector<TabButton*> tabButtons;
    TabButton* selectedTab = nullptr;
    std::vector<engine::Object*> tabsToSwap;  // one per button position

    void Subscribe(TabButton* button);
    void OnTabEnter(TabButton*) { ResetTabs(); }
    void OnTabExit(TabButton*) { ResetTabs(); }
    // Shows content object i exactly when i is the button's position among its siblings.
    void OnTabSelected(TabButton* button);
    void ResetTabs() {}

  protected:
    bool WantsUpdate() const override { return false; }
};

class TabButton : public engine::Component {
  public:
    TabGroup* tabGroup = nullptr;
    void Click();

  protected:
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

  private:
    engine::Event<>::Token click = 0;
    engine::Button* button = nullptr;
};

}  // namespace UI
