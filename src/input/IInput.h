#pragma once
// The operations every answer field offers, whatever its mode.
namespace UI::Input {

class IInput {
  public:
    virtual ~IInput() = default;
    virtual void Clear() = 0;
    virtual int Write(char16_t letter) = 0;
    virtual bool ShowHint() = 0;
    virtual void GetFocus() = 0;
    virtual void LostFocus() = 0;
    virtual void Refresh() = 0;
    virtual void SelectOrClearLetter(int letterIndex) = 0;
    virtual void HardReset() = 0;
};

}  // namespace UI::Input
