/*
 * Routes key presses to the selected row and decides whether a row's word is accepted. PrepairGame
 * must run first, as it fills the captions, the letter pool and each used row's link back to this
 * table. A key then goes through Input to the row's Write, the row calls CheckAnswer here, and an
 * accepted word is reported to the mode manager before the focus moves on.
 */
#include "game/jadid/InputRowManager_JadidMode.h"

#include "engine/Object.h"
#include "game/jadid/InputJadid.h"
#include "game/jadid/JadidModeManager.h"
#include "input/Utf16.h"

namespace UI::Input {

void InputRowManager_JadidMode::Awake() {
    RegisterAction("Input", std::function<void(int)>([this](int i) { Input(i); }));
    RegisterAction("ChangeFocus", std::function<void(int)>([this](int d) { ChangeFocus(d); }));
    RegisterAction("BackSpace", std::function<void()>([this] { BackSpace(); }));
}

void InputRowManager_JadidMode::PrepairGame(const Categories::CategoryDataJadidMode& data) {
    categoryData = data;
    captions = data.Captions;
    letters = ToUtf16(data.WordsList);
    for (std::size_t i = 0; i < textCaptions.size(); ++i)
        if (textCaptions[i]) textCaptions[i]->SetText(i < captions.size() ? captions[i] : "");
    for (std::size_t i = 0; i < inputRows.size(); ++i) {
        auto* row = inputRows[i];
        if (!row) continue;
        row->myIndex = static_cast<std::uint8_t>(i);
        row->table = this;
        // Rows are reused from table to table, so the old marks go first; otherwise lengths of the
        // last table would remain beside the new ones.
        for (int n = 2; n <= 7; ++n) row->SetLen(n, false);
        const bool used = i < data.Count();
        // Rows the table does not have stay out of sight.
        row->gameObject().SetActive(used);
        if (!used) continue;
        // Each decimal digit from 2 to 7 marks a length; 0, 1, 8 and 9 mark nothing.
        for (int digits = data[i].Lengths(); digits > 0; digits /= 10)
            row->SetLen(digits % 10, true);
        // Free cells, not spaces: a cell holding a space takes no letter.
        row->Reset();
        // Comes after the marks are set, because the number of cells and their places are worked
        // out from them.
        row->Refresh();
    }
    ChangeFocusTo(0);
}

// The index counts UTF-16 units of the pool, and a letter is not used up by writing it.
void InputRowManager_JadidMode::Input(int letterIndex) {
    if (letterIndex < 0 || letterIndex >= static_cast<int>(letters.size())) return;
    if (selectedRow < 0 || selectedRow >= static_cast<int>(inputRows.size())) return;
    if (auto* row = inputRows[selectedRow]) row->Write(letters[letterIndex]);
}

void InputRowManager_JadidMode::BackSpace() {
    if (selectedRow < 0 || selectedRow >= static_cast<int>(inputRows.size())) return;
    if (auto* row = inputRows[selectedRow]) row->BackSpace();
}

void InputRowManager_JadidMode::ChangeFocus(int direction) {
    // Bounded by the table's rows as well as the boxes: 8 boxes and 5 rows give last = 4, so the
    // focus cannot step onto a hidden row. It stops at both ends and does not skip solved rows.
    const int last = static_cast<int>(std::min(inputRows.size(), categoryData.Count())) - 1;
    if (direction < 0 && selectedRow > 0) --selectedRow;
    if (direction > 0 && selectedRow < last) ++selectedRow;
    HighligthRow();
}

void InputRowManager_JadidMode::ChangeFocusTo(int index) {
    if (index < 0 || index >= static_cast<int>(inputRows.size())) return;
    selectedRow = index;
    HighligthRow();
}

void InputRowManager_JadidMode::HighligthRow() {
    for (std::size_t i = 0; i < inputRows.size(); ++i)
        if (inputRows[i]) inputRows[i]->SetHighligth(static_cast<int>(i) == selectedRow);
}

// Runs inside the row's own CheckAnswer, so the selected row may already have changed when that
// call goes on to paint its cells green.
bool InputRowManager_JadidMode::CheckAnswer(int captionIndex, const std::string& answer) {
    if (captionIndex < 0 || captionIndex >= static_cast<int>(captions.size())) return false;
    if (!categoryData.Contain(captions[captionIndex], answer)) return false;
    if (modeManager) modeManager->RowSolved(captionIndex, answer);
    ChangeFocus(1);
    return true;
}

// A missing row still gets its comma, so positions match row numbers: a null second row of three
// gives "a,,c".
std::string InputRowManager_JadidMode::Answers() const {
    std::string s;
    for (std::size_t i = 0; i < inputRows.size(); ++i)
        s += (i ? "," : "") + (inputRows[i] ? ToUtf8(inputRows[i]->Text()) : std::string());
    return s;
}

bool InputRowManager_JadidMode::Complete() const {
    const std::size_t n = std::min(inputRows.size(), categoryData.Count());
    // Without this an empty table would pass the loop and count as solved.
    if (n == 0) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!inputRows[i] || !inputRows[i]->Filled()) return false;
    return true;
}

}  // namespace UI::Input
