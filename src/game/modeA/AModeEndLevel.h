#pragma once
// The animator of mode A's end panel: the entry, the pop-up and the flips between the
// score page and the list of pairs.
#include "engine/Animator.h"
#include "engine/Component.h"

namespace Manager::Game {

class AModeEndLevel : public engine::Component {
  public:
    static inline AModeEndLevel* instance = nullptr;
    engine::Animator* animator = nullptr;

    std::string TypeName() const override { return "AModeEndLevel"; }
    bool WantsUpdate() const override { return false; }

    void StartAnimation() { Play("Enter Game"); }
    void ChangeAnimation() { Play("Panel End PopUp"); }
    void ChangeToAnswers() { Play("PageFlipScoreToQA"); }
    void ChangeToScore() { Play("PageFlipQAToScore"); }

  protected:
    void Awake() override {
        instance = this;
        RegisterAction("ChangeToAnswers", std::function<void()>([this] { ChangeToAnswers(); }));
        RegisterAction("ChangeToScore", std::function<void()>([this] { ChangeToScore(); }));
    }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

  private:
    void Play(const char* state) {
        if (animator) animator->Play(state);
    }
};

}  // namespace Manager::Game
