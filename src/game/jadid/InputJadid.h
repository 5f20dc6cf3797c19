#pragma once
// One row's answer box of the word puzzle: up to seven letter cells laid out right to
// left, plus markers between the lengths the row shows, and the row rule: once the
// first cells spell an accepted word of the shortest marked length, they turn green
// and lock.
#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"

namespace UI::Input {

class InputRowManager_JadidMode;

class InputJadid : public engine::Component {
  public:
    enum class BoxColor { Blank = 0, Red = 1, Green = 2, Keyboard = 3 };
    // A cell picture: a sprite id and its tint.
    struct CellPicture {
        int sprite = 1000;
        engine::Color tint{1, 1, 1, 1};
    };
    static constexpr int kCells = 7;

    std::uint8_t myIndex = 0;
    std::vector<engine::Text*> texts;
    std::vector<engine::Object*> PlusImages;
    std::vector<engine::Button*> textsImage;
    CellPicture green{1004, {1, 1, 1, 1}};
    CellPicture red{1000, {1, 0.55f, 0.55f, 1}};
    CellPicture blanck{1000, {1, 1, 1, 1}};
    engine::Object* me = nullptr;
    engine::Image* highligthImage = nullptr;
    std::string submitedAnswer;
    float offset = 0, mainOffset = 12;
    float cellWidth = 96, plusWidth = 40;
    InputRowManager_JadidMode* table = nullptr;

    std::string TypeName() const override { return "InputJadid"; }
    bool WantsUpdate() const override { return false; }

    bool Len(int n) const { return n >= 2 && n <= 7 && lens[n]; }
    void SetLen(int n, bool on);
    int MaxLength() const { return maxLength; }

    // The cells' texts as shown, one UTF-16 unit each.
    std::u16string Text() const;
    void SetText(const std::u16string& value);
    void Write(char16_t letter);
    void CheckAnswer();
    bool Filled() const { return !submitedAnswer.empty(); }
    void GetFocus();
    void EmptyText(int index);
    // Clears the last letter the player wrote (nothing in a locked row).
    void BackSpace();
    void DisableText(int index);
    void DisableText(int index, char16_t letter);
    void DisableText(int index, char16_t letter, BoxColor color);
    void SetHighligth(bool on);
    // Every cell free, blank and open again; no answer submitted.
    void Reset();
    void Refresh();

  protected:
    void Awake() override;

  private:
    bool Interactable(int i) const;
    bool Shown(int i) const;
    void SetCell(int i, std::u16string value);
    void Paint(int i, const CellPicture& p);
    std::array<bool, 8> lens{};
    int maxLength = 0;
    std::array<std::u16string, kCells> cells;
};

}  // namespace UI::Input
