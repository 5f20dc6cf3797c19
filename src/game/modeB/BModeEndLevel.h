#pragma once
// Mode B's end panel: the score page and the right-words page on the two sides of
// a card that turns ("turn1" to the words, "turn 2" back), and its animation states.
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Graphic.h"

namespace UI::Scoreboard {
class ScoreboardItem;
}

namespace Manager::Game {

class BModeEndLevel : public engine::Component {
  public:
    static inline BModeEndLevel* instance = nullptr;
    std::vector<UI::Scoreboard::ScoreboardItem*> items;
    std::vector<engine::Text*> questions, answers;
    bool answersAreSet = false;
    engine::Animator* animator = nullptr;

    std::string TypeName() const override { return "BModeEndLevel"; }
    bool WantsUpdate() const override { return false; }
    void ChangeToAnswers() { ChangedAnim("turn1"); }
    void ChangeToScore() { ChangedAnim("turn 2"); }
    void ChangedAnim(const std::string& anim) {
        if (animator) animator->Play(anim);
    }
    // Copies the rows' two cells into the question and answer texts, the first time only.
    void SetAnswers();

  protected:
    void Awake() override;
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

// The right-words page: each category's caption and its expected word.
class BModeAnswers : public engine::Component {
  public:
    std::vector<engine::Text*> answers, questions;

    std::string TypeName() const override { return "BModeAnswers"; }
    bool WantsUpdate() const override { return false; }

  protected:
    void Awake() override;
};

// Mode B's main animator ("Enter Lvl 2nd Canvas", "keyboard out").
class BModeAnimations : public engine::Component {
  public:
    static inline BModeAnimations* Instance = nullptr;
    engine::Animator* animator = nullptr;

    std::string TypeName() const override { return "BModeAnimations"; }
    bool WantsUpdate() const override { return false; }
    void ChangeAnimation(const std::string& name) {
        if (animator) animator->Play(name);
    }
    // Plays the state from its beginning, even when it is the current one.
    void MenuAnimation(const std::string& anim) { ChangeAnimation(anim); }

  protected:
    void Start() override {
        if (!Instance) Instance = this;
    }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
};

}  // namespace Manager::Game
