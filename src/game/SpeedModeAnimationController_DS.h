#pragma once
// The speed scene's animator ("Enter", "Exit", "End_Level"). Here rather than in the
// speed folder because the shared score table plays its "End_Level".
#include <string>

#include "engine/Animator.h"
#include "engine/Component.h"

namespace Manager::Game {

class SpeedModeAnimationController_DS : public engine::Component {
  public:
    static inline SpeedModeAnimationController_DS* Instance = nullptr;
    engine::Animator* animator = nullptr;

    std::string TypeName() const override { return "SpeedModeAnimationController_DS"; }
    bool WantsUpdate() const override { return false; }
    void ChangeAnimation(const std::string& name) {
        if (animator) animator->Play(name);
    }
    void ChangeAnimation() { ChangeAnimation("Enter"); }

  protected:
    void Start() override {
        if (!Instance) Instance = this;
    }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
};

}  // namespace Manager::Game
