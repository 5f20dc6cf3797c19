#pragma once
// The answer field of the speed-format rounds (speed mode and mode B): exactly as many
// cells as the expected word has letters, the first letter and given letters locked,
// and a check against the category's accepted words after every letter. A right
// answer locks the field, goes to the server once and moves the focus on.
#include <array>
#include <string>
#include <vector>

#include "engine/Graphic.h"
#include "input/Input.h"
#include "input/InputsManager.h"

namespace Manager::Game {
// The mode manager's side of a solved field.
class ILockInput {
  public:
    virtual ~ILockInput() = default;
    virtual void LockInput() = 0;
};
}  // namespace Manager::Game

namespace UI::Input {

class SelfCheckingInput : public Input {
  public:
    std::vector<engine::Image*> plusImages;
    // The row's background, tinted once the field is solved (may be absent).
    engine::Image* background = nullptr;

    bool Len(int n) const { return n >= 2 && n <= 7 && lens[n - 2]; }
    void SetLen(int n, bool on) {
        if (n >= 2 && n <= 7) lens[n - 2] = on;
    }
    bool Locked() const { return locked; }
    int MaxLength() const { return maxLength; }

    // Shows and empties cells 0 to value - 1; positions past the cells are logged.
    void SetLength(int value);
    int Write(char16_t letter) override;
    void CheckAnswer();
    bool ShowHint() override;
    void GetFocus() override;
    void SelectOrClearLetter(int letterIndex) override;
    void Refresh() override;
    void RefreshMaxLength();
    int GetLengths() const;
    virtual void LockLetter();

  protected:
    void Awake() override;
    // The "UpdateAnswer" payload of a right answer.
    virtual std::string AnswerPayload() const = 0;
    // Speed fields ignore taps once solved; mode-B fields still take the focus index.
    virtual bool TapsIgnoredWhenLocked() const = 0;
    void ClearCell(int letterIndex);

  private:
    std::array<bool, 6> lens{};
    bool locked = false;
    int maxLength = 0;
};

}  // namespace UI::Input

namespace Manager::Game::Input {

// Focus moves with wrap-around, stepping over solved fields; the field left behind
// loses what the player typed unless it was solved.
class SelfCheckingInputsManager : public InputsManager {
  public:
    void HighLightPrevInput() override { Move(-1); }
    void HighLightNextInput() override { Move(1); }
    void CheckUnCompletedInput(int i);

  protected:
    void Awake() override;

  private:
    void Move(int step);
};

}  // namespace Manager::Game::Input
