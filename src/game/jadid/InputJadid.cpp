/*
 * Holds the letters of one puzzle row, judges them after an edit and lays out the boxes that show
 * them. Letters come in through Write and go out through BackSpace or a tap handled by EmptyText;
 * these end in CheckAnswer, which asks the table about the word and repaints the cells. A
 * non-empty submitedAnswer doubles as the solved flag. The length marks must be set before Refresh
 * and CheckAnswer, since the longest one decides how many cells show and the shortest how many are
 * judged.
 */
#include "game/jadid/InputJadid.h"

#include "engine/Object.h"
#include "game/jadid/InputRowManager_JadidMode.h"
#include "input/Utf16.h"

namespace UI::Input {

void InputJadid::Awake() {
    for (int i = 0; i < static_cast<int>(textsImage.size()); ++i)
        if (textsImage[i]) textsImage[i]->onClick.Add([this, i] { EmptyText(i); });
}

// The range check keeps a digit such as 8 or 9 from writing past the eight entries of lens.
void InputJadid::SetLen(int n, bool on) {
    if (n >= 2 && n <= 7) lens[n] = on;
}

bool InputJadid::Interactable(int i) const {
    return i >= 0 && i < static_cast<int>(textsImage.size()) && textsImage[i] &&
           textsImage[i]->Interactable();
}

bool InputJadid::Shown(int i) const {
    return i >= 0 && i < static_cast<int>(textsImage.size()) && textsImage[i] &&
           textsImage[i]->gameObject().ActiveSelf();
}

// An empty string or the character 0 leaves a cell free for a letter; a space looks blank but
// counts as taken.
void InputJadid::SetCell(int i, std::u16string value) {
    if (i < 0 || i >= kCells) return;
    cells[i] = std::move(value);
    if (i < static_cast<int>(texts.size()) && texts[i]) {
        // A cleared cell holds the character 0 and shows nothing.
        const bool blank = cells[i].empty() || cells[i] == std::u16string(1, u'\0');
        texts[i]->SetText(blank ? std::string() : ToUtf8(cells[i]));
    }
}

void InputJadid::Paint(int i, const CellPicture& p) {
    if (i < 0 || i >= static_cast<int>(textsImage.size()) || !textsImage[i]) return;
    if (auto* img = textsImage[i]->gameObject().GetComponent<engine::Image>()) {
        img->SetSprite(p.sprite);
        img->SetColor(p.tint);
    }
}

// An empty cell adds nothing, while a cleared one adds its character 0 and so keeps later letters
// at their index.
std::u16string InputJadid::Text() const {
    std::u16string s;
    for (const auto& c : cells) s += c;
    return s;
}

// Closed cells keep their letter but still use up their index in value.
void InputJadid::SetText(const std::u16string& value) {
    for (int i = 0; i < kCells; ++i)
        if (Interactable(i))
            SetCell(i, i < static_cast<int>(value.size()) ? std::u16string(1, value[i]) : u" ");
    Refresh();
}

void InputJadid::Write(char16_t letter) {
    if (Filled()) return;  // a solved row is locked
    // The first free cell on show is taken, so a gap left by a tap is filled before the word
    // grows.
    for (int i = 0; i < kCells; ++i) {
        if (!Shown(i)) continue;
        if (cells[i].empty() || cells[i] == std::u16string(1, u'\0')) {
            SetCell(i, std::u16string(1, letter));
            CheckAnswer();
            return;
        }
    }
}

void InputJadid::CheckAnswer() {
    // The shortest mark wins: marks 3 and 5 give n = 3, and the word tested is the first three
    // units of Text().
    int n = 0;
    for (int k = 2; k <= 7 && !n; ++k)
        if (lens[k]) n = k;
    if (!n) return;
    const std::u16string text = Text();
    // Removes the red of an earlier miss now, because a word that is too short returns before any
    // other painting.
    for (int i = 0; i < n; ++i)
        if (Interactable(i)) Paint(i, blanck);
    if (static_cast<int>(text.size()) < n) return;
    submitedAnswer = ToUtf8(text.substr(0, n));
    if (table && table->CheckAnswer(myIndex, submitedAnswer)) {
        for (int i = 0; i < n; ++i) {
            Paint(i, green);
            if (i < static_cast<int>(textsImage.size()) && textsImage[i])
                textsImage[i]->SetInteractable(false);
        }
    } else {
        // Filled() would read a refused word left here as solved, and Write and BackSpace would
        // then do nothing.
        submitedAnswer.clear();
        // A full word that is not accepted shows red until a letter changes.
        bool full = true;
        for (int i = 0; i < n; ++i) full = full && !cells[i].empty() && cells[i][0] != u'\0';
        if (full)
            for (int i = 0; i < n; ++i) Paint(i, red);
    }
}

void InputJadid::GetFocus() {
    if (table) table->ChangeFocusTo(myIndex);
}

// A tap on a row that is not selected just moves the focus there; clearing the cell takes another
// tap.
void InputJadid::EmptyText(int index) {
    if (!table || table->SelectedRow() != myIndex) {
        GetFocus();
        return;
    }
    if (!Interactable(index)) return;
    SetCell(index, std::u16string(1, u'\0'));
    CheckAnswer();
}

void InputJadid::BackSpace() {
    if (Filled()) return;
    // Closed cells are passed over, so a letter placed by DisableText survives.
    for (int i = kCells - 1; i >= 0; --i)
        if (Shown(i) && Interactable(i) && !cells[i].empty() && cells[i][0] != u'\0' &&
            cells[i] != u" ") {
            SetCell(i, std::u16string(1, u'\0'));
            CheckAnswer();
            return;
        }
}

void InputJadid::DisableText(int index) {
    if (index >= 0 && index < static_cast<int>(textsImage.size()) && textsImage[index])
        textsImage[index]->SetInteractable(false);
}

void InputJadid::DisableText(int index, char16_t letter) {
    DisableText(index);
    SetCell(index, std::u16string(1, letter));
}

// BoxColor::Keyboard matches none of the tests and leaves the cell's picture as it was.
void InputJadid::DisableText(int index, char16_t letter, BoxColor color) {
    DisableText(index, letter);
    if (color == BoxColor::Green) Paint(index, green);
    if (color == BoxColor::Red) Paint(index, red);
    if (color == BoxColor::Blank) Paint(index, blanck);
}

void InputJadid::Reset() {
    submitedAnswer.clear();
    for (int i = 0; i < kCells; ++i) {
        SetCell(i, {});
        Paint(i, blanck);
        if (i < static_cast<int>(textsImage.size()) && textsImage[i])
            textsImage[i]->SetInteractable(true);
    }
}

void InputJadid::SetHighligth(bool on) {
    if (highligthImage) highligthImage->SetColor({1, 1, 1, on ? 1.0f : 0.0f});
}

void InputJadid::Refresh() {
    int longest = 0;
    for (int k = 2; k <= 7; ++k)
        if (lens[k]) longest = k;
    if (longest) {
        maxLength = longest;
        for (auto* b : textsImage)
            if (b) b->gameObject().SetActive(false);
    }
    for (auto* p : PlusImages)
        if (p) p->SetActive(false);
    const float width = me ? me->Size().x : 0;
    // x is the right edge of the space still free. With the default sizes, a width of 700 and
    // marks 3 and 5, it starts at 688: three cells go to 640, 544 and 448, the marker to 380 and
    // the fourth cell to 312.
    float x = width - mainOffset;
    std::size_t plus = 0;
    for (int i = 0; i < maxLength && i < static_cast<int>(textsImage.size()); ++i) {
        auto* b = textsImage[i];
        if (!b) continue;
        engine::Object& cell = b->gameObject();
        cell.SetActive(true);
        cell.SetAnchoredPosition({x - cellWidth / 2, cell.AnchoredPosition().y});
        x -= cellWidth;
        // A marker stands after a length where the word may end, except the longest, which has no
        // cell behind it.
        if (Len(i + 1) && i + 1 != maxLength && plus < PlusImages.size() && PlusImages[plus]) {
            PlusImages[plus]->SetActive(true);
            PlusImages[plus]->SetAnchoredPosition(
                {x + offset - plusWidth / 2, PlusImages[plus]->AnchoredPosition().y});
            ++plus;
            x -= plusWidth;
        }
    }
}

}  // namespace UI::Input
