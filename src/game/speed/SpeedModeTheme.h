/*
 * Passes animation names on to the scene's animator; Instance stays null until Start has run, so
 * SpeedModeManager tests it before each call.
 */
#pragma once
// The speed scene's background theme animator ("New Canvas", "New Canvas Out").
#include <string>

#include "engine/Animator.h"
#include "engine/Component.h"

namespace Manager::Game {

class SpeedModeTheme : public engine::Component {
  public:
    static inline SpeedModeTheme* Instance = nullptr;
    engine::Animator* animator = nullptr;

    std::string TypeName() const override { return "SpeedModeTheme"; }
    bool WantsUpdate() const override { return false; }
    void ChangeAnimation(const std::string& name) {
        if (animator) animator->Play(name);
    }

  protected:
    void Start() override {
        // The first theme started keeps the slot; a later one leaves it alone.
        if (!Instance) Instance = this;
    }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
};

}  // namespace Manager::Game
