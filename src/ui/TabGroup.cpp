/*
 * Links tab buttons to the content they show: a button joins its group at Start, and a click
 * passes it to the group, which switches the content objects.
 */
#include "ui/TabGroup.h"

#include <algorithm>

#include "engine/Log.h"
#include "ui/SoundManager.h"

namespace UI {

void TabGroup::Subscribe(TabButton* button) {
    if (std::find(tabButtons.begin(), tabButtons.end(), button) == tabButtons.end())
        tabButtons.push_back(button);
}

void TabGroup::OnTabSelected(TabButton* button) {
    selectedTab = button;
    // The position comes from the object tree, not from the order of subscribing; a null button
    // gives -1, which hides all content.
    const int index = button ? button->gameObject().SiblingIndex() : -1;
    for (int i = 0; i < static_cast<int>(tabsToSwap.size()); ++i)
        if (tabsToSwap[i]) tabsToSwap[i]->SetActive(i == index);
}

void TabButton::Start() {
    if (tabGroup) tabGroup->Subscribe(this);
    button = gameObject().GetComponent<engine::Button>();
    if (button) click = button->onClick.Add([this] { Click(); });
    RegisterAction("Click", [this] { Click(); });
}

void TabButton::OnDestroy() {
    // The handler captures this, so it must be removed before the component goes.
    if (button && click) button->onClick.Remove(click);
}

void TabButton::Click() {
    if (tabGroup) tabGroup->OnTabSelected(this);
    Manager::SoundManager::PlaySfxIfAny("Blob");
}

}  // namespace UI
