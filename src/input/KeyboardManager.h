#pragma once
// Picks the keyboard skin of the player's selected keyboard item and shows only it.
#include <vector>

#include "engine/Component.h"

namespace UI::Input {
class InputKeyboard;
}

namespace Manager::Game {

template <class K, class V>
struct MyDictionary {
    K key;
    V Value;
};

class KeyboardManager : public engine::Component {
  public:
    static inline KeyboardManager* Instance = nullptr;

    std::vector<MyDictionary<int, UI::Input::InputKeyboard*>> keyboards;
    bool parentTheme = false;

    std::string TypeName() const override { return "KeyboardManager"; }
    bool WantsUpdate() const override { return false; }

    // The skin for the selected item. Keys ask on every tick, so the visibility walk
    // runs only when the selected item changed since the last call.
    UI::Input::InputKeyboard* GetSelected();

  protected:
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

  private:
    int cachedId = -1;
    std::size_t cachedCount = 0;
    UI::Input::InputKeyboard* cached = nullptr;
};

}  // namespace Manager::Game
