/*
 * Edits one answer spread over letter cells, whose texts and modes are the word's state;
 * hintInserted holds the opening letters given so far. Write, BackSpace and a successful ShowHint
 * change cells, send the answer through UpdateAnswers and call Refresh. Refresh derives the layout
 * from the cells and puts missing given letters back as faint hints. GetText gives the answer as a
 * word, while CellText keeps one character per cell for edits by position.
 */
#include "game/classic/InputNostalojiMode.h"

#include <algorithm>

#include "engine/Controls.h"
#include "engine/Object.h"
#include "game/MatchRecords.h"
#include "input/CategoryData.h"
#include "input/IModeManager.h"
#include "input/InputsManager.h"
#include "input/KeyInput.h"
#include "input/Utf16.h"
#include "input/Wire.h"

namespace UI::Input {

using UI::Text::Mode;

namespace {
// Also counts the no-break space, the zero-width non-joiner (0x200C) and the ideographic space, so
// GetText trims them from the ends of an answer.
bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' ||
           c == 0x00A0 || c == 0x200C || c == 0x3000;
}
}  // namespace

void InputNostalojiMode::Awake() {
    // A tap on a cell clears it (or focuses this field).
    for (int i = 0; i < static_cast<int>(letters.size()); ++i)
        if (auto* b = letters[i]->gameObject().GetComponent<engine::Button>())
            b->onClick.Add([this, i] { SelectOrClearLetter(i); });
}

void InputNostalojiMode::SetFirstLetter(char16_t c) {
    Input::SetFirstLetter(c);
    // Read back from the cell after the base call has filled it. This starts the given letters
    // over with one, and Refresh needs them up to date.
    hintInserted = letters.empty() ? std::u16string() : std::u16string(1, letters[0]->GetText());
    Refresh();
}

std::u16string InputNostalojiMode::GetText() const {
    std::u16string s;
    if (letters.empty()) return s;
    if (char16_t c = letters[0]->GetText()) s.push_back(c);
    for (std::size_t i = 1; i < letters.size(); ++i) {
        const char16_t c = letters[i]->GetText();
        if (c == 0) continue;
        // A faint hint is not part of the answer, so it counts as a space: a, faint b, c gives "a
        // c". Cells holding 0 are skipped and leave no gap.
        s.push_back(letters[i]->GetMode() == Mode::HintLowOpacity ? u' ' : c);
    }
    std::size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    s = s.substr(b, e - b);
    // The answer is at least as long as the given letters: with two given and just "a" present it
    // is "a" and a space. Refresh sizes the row by this length.
    if (s.size() < hintInserted.size()) s.resize(hintInserted.size(), u' ');
    return s;
}

// Neither trims nor closes gaps, so index i is cell i and the result can be edited and handed back
// to SetText.
std::u16string InputNostalojiMode::CellText() const {
    std::u16string s;
    for (auto* l : letters) {
        const char16_t c = l->GetText();
        s.push_back(c == 0 || l->GetMode() == Mode::HintLowOpacity ? u' ' : c);
    }
    return s;
}

void InputNostalojiMode::SetText(const std::u16string& value) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
        // A locked cell keeps its letter but still uses up its position in `value`.
        if (letters[i]->GetMode() == Mode::Lock) continue;
        letters[i]->SetText(i < value.size() ? value[i] : u' ');
    }
    Refresh();
}

void InputNostalojiMode::HardReset() {
    for (auto* l : letters) {
        // Unlocking comes first, because SetText below passes over locked cells.
        l->SetMode(Mode::Normal);
        l->SetText(0);
    }
    // Must be empty before SetText, whose Refresh would otherwise paint the old given letters back
    // as faint hints.
    hintInserted.clear();
    SetText(u"");
    Refresh();
}

int InputNostalojiMode::Write(char16_t letter) {
    const int written = Input::Write(letter);
    UpdateAnswers();
    Refresh();
    return written;
}

void InputNostalojiMode::UpdateAnswers() {
    const SerializedData::AnswerData data(index, ToUtf8(GetText()));
    Manager::Game::Wire::Send("UpdateAnswer", data.ToString());
}

void InputNostalojiMode::BackSpace() {
    int cell = -1;
    // Searches from the end for the last letter that may go. Hints are passed over, and cell 0 is
    // outside the loop, so the first letter stays.
    for (int i = static_cast<int>(letters.size()) - 1; i >= 1; --i) {
        const Mode m = letters[i]->GetMode();
        if (!Shown(i) || m == Mode::Hint || m == Mode::HintLowOpacity || Free(i)) continue;
        cell = i;
        break;
    }
    if (cell < 0) return;
    std::u16string t = CellText();
    // Blanked, not erased, so a hint cell after it keeps its position.
    t[cell] = u' ';
    SetText(t);
    // History entries carry their cell number first; the one for the emptied cell must go with its
    // letter.
    if (auto it = KeyInput::InputHistory.find(index); it != KeyInput::InputHistory.end())
        std::erase_if(it->second, [&](auto& p) { return p.first == cell; });
    UpdateAnswers();
    Refresh();
}

bool InputNostalojiMode::ShowHint() {
    int cell = -1;
    for (int i = 0; i < static_cast<int>(letters.size()); ++i)
        if (letters[i]->GetMode() == Mode::Normal && Free(i)) {
            cell = i;
            break;
        }
    if (cell < 0) return false;
    letters[cell]->SetMode(Mode::Hint);
    const Categories::CategoryData* round = modeManager ? modeManager->GetCategoryData() : nullptr;
    std::u16string word;
    if (round && index < round->Count() && !(*round)[index].WordsList().empty())
        word = ToUtf16((*round)[index].WordsList()[0]);
    // Nothing can be given when the category has no word, the word is fully given or the cells
    // have run out. The mode set above is then put back and the caller gets false.
    if (word == hintInserted || word.size() <= hintInserted.size() ||
        hintInserted.size() >= letters.size()) {
        letters[cell]->SetMode(Mode::Normal);
        return false;
    }
    // The next letter follows the given ones, wherever the free cell was: with "abcd" and "ab"
    // given, "c" is added. The loop then writes "abc" from cell 0, over wrong letters typed there.
    hintInserted.push_back(word[hintInserted.size()]);
    for (std::size_t p = 0; p < hintInserted.size(); ++p) {
        letters[p]->SetMode(Mode::Hint);
        letters[p]->SetText(hintInserted[p]);
    }
    Refresh();
    UpdateAnswers();
    return true;
}

void InputNostalojiMode::SelectOrClearLetter(int letterIndex) {
    auto* manager = Manager();
    // The first tap on another field just selects it; its letters stay untouched.
    if (manager && manager->SelectedInputIndex != index) {
        manager->SelectedInputIndex = index;
        GetFocus();
        return;
    }
    if (letterIndex < 0 || letterIndex >= static_cast<int>(letters.size())) return;
    const Mode m = letters[letterIndex]->GetMode();
    if (m == Mode::Lock || m == Mode::Hint) return;
    if (Free(letterIndex)) return;
    // The letters after it move up one cell: a hole would take the next letter typed
    // into the middle of the word.
    std::u16string t = CellText();
    // Clearing cell 1 of a, b, c, d gives a, c, d and a space, still one character per cell.
    t.erase(static_cast<std::size_t>(letterIndex), 1);
    t.push_back(u' ');
    SetText(t);
    if (auto it = KeyInput::InputHistory.find(index); it != KeyInput::InputHistory.end()) {
        // Erase before shifting: otherwise the entry of the next cell would move onto this number
        // and be removed too.
        std::erase_if(it->second, [&](auto& p) { return p.first == letterIndex; });
        for (auto& p : it->second)
            if (p.first > letterIndex) --p.first;
    }
}

void InputNostalojiMode::Refresh() {
    const int L = static_cast<int>(letters.size());
    if (L == 0) return;
    // Faint hints at the end do not count here, since GetText trims them, beyond the padding for
    // given letters.
    const int n = static_cast<int>(GetText().size());
    float size = 115;
    bool upper = false;
    if (n == 7)
        size = 112;
    else if (n == 8)
        size = 100;
    else if (n == 9)
        size = 90;
    else if (n == 10)
        size = 85;
    else if (n >= 11) {
        size = 85;
        upper = true;
    }
    if (textsGrid) {
        textsGrid->cellSize = {size, size};
        textsGrid->startCorner = engine::Corner::UpperRight;
        const float step = size + textsGrid->spacing.x;
        // A row of k cells has k - 1 gaps, so one gap is added to the width before dividing. With
        // a width of 1000, a gap of 10 and cells of 90, 1010 / 100 gives 10 columns.
        textsGrid->columns =
            std::max(1, static_cast<int>((gridWidth + textsGrid->spacing.x) / step));
        if (upper) {
            textsGrid->paddingTop = 0;
        } else {
            const float h = textsGrid->gameObject().Size().y;
            // Centres a single row in the grid's height; cells taller than the grid get no
            // padding.
            textsGrid->paddingTop = std::max(0.0f, (h - size) / 2);
        }
    }
    const float font = n <= 5 ? 56 : 45;
    for (auto* l : letters) l->SetFontSize(font);

    // One empty cell after the text; a letter left behind a cleared cell stays shown.
    int used = n;
    for (int i = L - 1; i >= 1; --i)
        if (!Free(i)) {
            used = std::max(used, i + 1);
            break;
        }
    // Of 12 cells, 0 used shows 2, 5 used shows 6 and 12 used shows 12.
    const int s = std::min(std::max(used, 1), L - 1) + 1;
    for (int i = 0; i < L; ++i) letters[i]->gameObject().SetActive(i < s);

    const int t = s - 1;
    if (t == L - 1) {
        for (int i = 1; i < L; ++i) letters[i]->SetHide(false);
        // With the whole row shown the last cell may hold a letter, so the hide flag goes to the
        // last free cell, if there is one.
        for (int i = L - 1; i >= 2; --i)
            if (Free(i)) {
                letters[i]->SetHide(true);
                break;
            }
    } else {
        for (int i = 1; i < t; ++i) letters[i]->SetHide(false);
        if (t >= 1) letters[t]->SetHide(true);
    }

    bool mismatch = false, faintSeen = false;
    // Compares the cells with the given letters from the start. After the first wrong letter the
    // rest become plain cells, and those equal to their given letter are blanked: a, x, c against
    // "abc" leaves a, x and a space.
    for (std::size_t p = 0; p < hintInserted.size() && p < letters.size(); ++p) {
        auto* cell = letters[p];
        const Mode m = cell->GetMode();
        if (m == Mode::Lock) continue;
        const char16_t c = cell->GetText();
        const char16_t h = hintInserted[p];
        if (mismatch) {
            cell->SetMode(Mode::Normal);
            if (c == h) cell->SetText(u' ');
        } else if (c == h) {
            // One faint cell turns solid per pass; a second faint one stays as it is until a later
            // Refresh.
            if (m == Mode::HintLowOpacity && faintSeen) {
            } else if (m == Mode::Hint || m == Mode::HintLowOpacity) {
                if (m == Mode::HintLowOpacity) faintSeen = true;
                cell->SetMode(Mode::Hint);
            }
        } else if (c != 0 && c != u' ') {
            cell->SetMode(Mode::Normal);
            mismatch = true;
        } else {
            // An empty cell shows its given letter faintly; GetText and CellText still read it as
            // a space, except that GetText takes cell 0 as it is.
            cell->SetText(h);
            cell->SetMode(Mode::HintLowOpacity);
        }
    }
}

}  // namespace UI::Input
