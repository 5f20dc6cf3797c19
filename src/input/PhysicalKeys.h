#pragma once
// On the desktop, typing a letter the round's pool holds taps the first key with
// that letter, Backspace taps the backspace key and Enter the next-field arrow. Active
// with the answer screen.
#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Input.h"

namespace UI::Input {

class PhysicalKeys : public engine::Component, public engine::KeyboardTarget {
  public:
    // Focus changes only in frames that run.
    double UpdateDueIn() const override { return kOnOtherFrames; }
    engine::Button* backspace = nullptr;
    engine::Button* next = nullptr;

    std::string TypeName() const override { return "PhysicalKeys"; }
    void OnText(const std::string& utf8) override;
    void OnBackspace() override;
    void OnEnter() override;

  protected:
    // Takes the keyboard focus back whenever nothing else holds it (a tap clears it).
    void Update() override;
    void OnDisable() override;
};

}  // namespace UI::Input
