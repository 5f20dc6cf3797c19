#pragma once
// The classic scenes' animator: plays named states ("Nostalgia Enter", "Scoreboard", ...).
// Here rather than in the classic folder because the shared score table plays its
// "Pop Up End Score".
#include <string>

#include "engine/Animator.h"
#include "engine/Component.h"

namespace Manager::Game {

class EsmFamilAnimationController : public engine::Component {
  public:
    static inline EsmFamilAnimationController* Instance = nullptr;
    engine::Animator* animator = nullptr;

    std::string TypeName() const override { return "EsmFamilAnimationController"; }
    bool WantsUpdate() const override { return false; }
    void ChangeAnimation(const std::string& name) {
        if (animator) animator->Play(name);
    }

  protected:
    void Awake() override {
        if (!Instance) Instance = this;
    }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
};

}  // namespace Manager::Game
