/*
 * Finds the keyboard registered under the selected id, shows it, hides the others, and keeps the
 * answer until the id or the number of entries changes.
 */
#include "input/KeyboardManager.h"

#include "engine/Object.h"
#include "input/GameUi.h"
#include "input/InputKeyboard.h"

namespace Manager::Game {

UI::Input::InputKeyboard* KeyboardManager::GetSelected() {
    const int id = GameUi::SelectedKeyboardId();
    if (id == cachedId && cached && keyboards.size() == cachedCount) return cached;
    cached = nullptr;
    for (auto& pair : keyboards) {
        if (!pair.Value) continue;
        engine::Object* shown = &pair.Value->gameObject();
        if (parentTheme && shown->Parent()) shown = shown->Parent();
        shown->SetActive(pair.Value->Id == id);
    }
    for (auto& pair : keyboards)
        if (pair.key == id) {
            cached = pair.Value;
            break;
        }
    // A miss is stored as null, which the test at the top rejects, so an unknown id repeats the
    // walk on each call.
    cachedId = id;
    cachedCount = keyboards.size();
    return cached;
}

}  // namespace Manager::Game
