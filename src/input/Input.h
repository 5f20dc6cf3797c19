/*
 * Base for the modes' answer fields: they override the virtual text, focus and reset steps, while
 * Clear is final. The caption, image, cells and mode manager are plain pointers that the field
 * uses but does not delete.
 */
#pragma once
// The common answer field: a row of letter cells with a caption and a focus marker.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "input/IInput.h"
#include "input/Letter.h"

namespace Manager::Game {
class IModeManager;
namespace Input {
class InputsManager;
}
}  // namespace Manager::Game

namespace UI::Input {

class Input : public engine::Component, public IInput {
  public:
    // Must equal the field's position in the manager's inputs: Selected() looks fields up by it,
    // and the history is keyed by it.
    std::uint8_t index = 0;
    engine::Text* caption = nullptr;
    engine::Image* highLightImage = nullptr;
    std::vector<UI::Text::Letter*> letters;
    // May be null: the field then has no manager and never counts as focused.
    Manager::Game::IModeManager* modeManager = nullptr;

    std::string TypeName() const override { return "Input"; }
    bool WantsUpdate() const override { return false; }

    void SetCaption(const std::string& text);
    virtual void SetFirstLetter(char16_t c);
    virtual std::u16string RealText() const;
    virtual std::u16string GetText() const;
    virtual void SetText(const std::u16string& value);

    void Clear() final;
    // Returns the cell written, or -1 when none could take the letter.
    int Write(char16_t letter) override;
    bool ShowHint() override { return false; }
    void GetFocus() override;
    void LostFocus() override;
    void Refresh() override {}
    void SelectOrClearLetter(int letterIndex) override {}
    void HardReset() override;
    virtual void SoftReset();
    void Remove(int i);

    bool Focused() const;

  protected:
    Manager::Game::Input::InputsManager* Manager() const;
    // The index is not range-checked here or in Free; callers pass a valid cell.
    bool Shown(int i) const;
    // Cell i holds no letter or a space.
    bool Free(int i) const;
};

}  // namespace UI::Input
