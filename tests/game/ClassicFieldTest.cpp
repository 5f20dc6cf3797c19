// The classic answer rows: what each key sends, how a field grows, hints, taps, and
// the classic-32 check of the field left.
#include <gtest/gtest.h>

#include "../input/FieldFixture.h"

namespace {

using UI::Input::ToUtf16;
using UI::Text::Mode;
// A letter's position in this string is the index of its key, because the rounds below pass it as
// the key list: ا is key 0, ر is key 11 and ی is key 31.
const std::string kPool = "ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی";

struct ClassicField : FieldFixture {
    // Searches in UTF-16 so that one letter counts as one key; in UTF-8 each of these letters
    // takes two bytes. A letter missing from the pool turns npos into -1, so callers must keep to
    // kPool.
    int KeyOf(char16_t c) { return static_cast<int>(ToUtf16(kPool).find(c)); }
    // Assigns the index directly instead of calling GetFocus, then presses one key per letter. A
    // second call for the same field goes on after the letters already there.
    void Type(int f, const std::u16string& s) {
        manager->SelectedInputIndex = f;
        for (char16_t c : s) Press(KeyOf(c));
    }
};

TEST_F(ClassicField, EveryKeySendsTheWholeAnswerSoFar) {
    Build(7, 16);
    Round({"سیمرغ", "سارا", "سمنان", "سوریه", "سگ", "سیب", "سوپ"}, kPool);
    Type(0, u"یمرغ");
    auto sentAnswers = Sent("UpdateAnswer");
    ASSERT_EQ(sentAnswers.size(), 4u);
    EXPECT_EQ(sentAnswers[0], R"({"R":0,"A":"سی"})");
    EXPECT_EQ(sentAnswers[3], R"({"R":0,"A":"سیمرغ"})");
    EXPECT_EQ(sounds.back(), "KeyInputDown_30");
}

// Four cells: س is given, رد and ی fill cells 1 to 3, and ا finds no room. Four presses still make
// four messages, the last two equal.
TEST_F(ClassicField, KeyOnAFullFieldStillSendsTheUnchangedText) {
    Build(1, 4);
    Round({"سرد"}, kPool);
    Type(0, u"رد");
    Type(0, u"ی");  // cell 3 is the last: filled
    Type(0, u"ا");
    auto answers = Sent("UpdateAnswer");
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[2], R"({"R":0,"A":"سردی"})");
    EXPECT_EQ(answers[3], answers[2]);
}

TEST_F(ClassicField, SizesAlignmentAndFontFollowTheLength) {
    Build(1, 16, false, 32, /*oneTime=*/false);  // the classic keyboard: repeated letters
    Round({"سلام"}, kPool);
    EXPECT_EQ(ShownCells(0), 2) << "the first letter and one empty cell";
    struct Case {
        std::u16string typed;  // after the first letter
        float cell;
        bool upper;
        float font;
    };
    // Counting the given letter, the font drops from 56 to 45 at six letters, the cell narrows
    // from seven (112) down to 85 at ten, and the eleventh keeps 85 but takes the top padding to
    // 0.
    const Case cases[] = {
        {u"لام", 115, false, 56},      {u"لاما", 115, false, 56},     {u"لامان", 115, false, 45},
        {u"لامانی", 112, false, 45},   {u"لامانیم", 100, false, 45},  {u"لامانیمک", 90, false, 45},
        {u"لامانیمکی", 85, false, 45}, {u"لامانیمکیا", 85, true, 45},
    };
    for (auto& c : cases) {
        // Brings the field back to its given letter; without this the letters of one case would
        // add to those of the case before.
        fields[0]->HardReset();
        fields[0]->SetFirstLetter(u'س');
        Type(0, c.typed);
        // Letters sit in cells 0 to n - 1 and cell n is the blank one. For لام n is 4, so five
        // cells show and cell 4 has its image off.
        const int n = static_cast<int>(c.typed.size()) + 1;
        SCOPED_TRACE(n);
        EXPECT_EQ(fields[0]->textsGrid->cellSize.x, c.cell);
        EXPECT_EQ(fields[0]->textsGrid->paddingTop == 0, c.upper);
        EXPECT_EQ(fields[0]->letters[1]->text->FontSize(), c.font);
        EXPECT_EQ(ShownCells(0), n + 1);
        EXPECT_FALSE(fields[0]->letters[n]->image->Enabled()) << "the trailing cell is blank";
        EXPECT_TRUE(fields[0]->letters[n - 1]->image->Enabled());
    }
}

// The word has three letters and the first is given, so two hints succeed and the third is
// refused. The first hint also turns the given letter's mode to Hint.
TEST_F(ClassicField, HintsRevealTheWordThenStop) {
    Build(1, 16);
    Round({"سیب"}, kPool);
    EXPECT_TRUE(fields[0]->ShowHint());
    EXPECT_EQ(Answer(0), "سی");
    EXPECT_EQ(fields[0]->letters[0]->GetMode(), Mode::Hint);
    EXPECT_EQ(fields[0]->letters[1]->GetMode(), Mode::Hint);
    EXPECT_TRUE(fields[0]->ShowHint());
    EXPECT_EQ(fields[0]->hintInserted, u"سیب");
    EXPECT_FALSE(fields[0]->ShowHint());
    EXPECT_EQ(Sent("UpdateAnswer").size(), 2u) << "the refused hint sends nothing";
    EXPECT_EQ(Sent("UpdateAnswer").back(), R"({"R":0,"A":"سیب"})");
}

TEST_F(ClassicField, HintReplacesTypedLettersAndBackspaceSkipsHints) {
    Build(1, 16);
    Round({"سیب"}, kPool);
    Type(0, u"ا");
    EXPECT_TRUE(fields[0]->ShowHint());
    EXPECT_EQ(Answer(0), "سی") << "the typed letter gave way to the hint";
    sent.clear();
    manager->BackSpace();
    EXPECT_TRUE(Sent("UpdateAnswer").empty()) << "nothing erasable: nothing sent";
    EXPECT_EQ(Answer(0), "سی");
    // Typing goes on after the hinted سی and gives سیبر. Backspace then takes the typed ر, which
    // shows that hints block erasing just for their own cells.
    Type(0, u"بر");
    manager->BackSpace();
    EXPECT_EQ(Answer(0), "سیب");
    EXPECT_EQ(Sent("UpdateAnswer").back(), R"({"R":0,"A":"سیب"})");
}

TEST_F(ClassicField, FaintHintLetterIsTypedOver) {
    Build(1, 16);
    Round({"سیب"}, kPool);
    // Sets the hint text ahead of what the cells hold, so that Refresh draws the two letters still
    // to be typed as faint ones. In the answer they count as spaces.
    fields[0]->hintInserted = u"سیب";
    fields[0]->Refresh();
    EXPECT_EQ(fields[0]->letters[1]->GetMode(), Mode::HintLowOpacity);
    EXPECT_EQ(fields[0]->letters[1]->GetText(), u'ی');
    EXPECT_EQ(Answer(0), "س  ") << "faint letters are not part of the answer";
    Type(0, u"ا");
    EXPECT_EQ(fields[0]->letters[1]->GetText(), u'ا');
    EXPECT_EQ(fields[0]->letters[1]->GetMode(), Mode::Normal) << "a wrong letter ends the hint";
    // Four bytes are two letters in UTF-8; the comparison leaves out whatever the third cell adds.
    EXPECT_EQ(Answer(0).substr(0, 4), "سا");
}

TEST_F(ClassicField, TapRemovesALetterAndTheRestMovesUp) {
    Build(2, 16);
    Round({"سیب", "سرو"}, kPool);
    Type(0, u"یبا");
    const int key = KeyOf(u'ی');
    Frames(2);
    EXPECT_EQ(keys[key]->State(), UI::Input::KeyInput::ButtonState::Down);
    // Cells hold س ی ب ا. Removing cell 1 shifts ب and ا up by one, frees the key of ی and keeps
    // the key of ا down, although its letter has moved from cell 3 to cell 2.
    fields[0]->SelectOrClearLetter(1);
    EXPECT_EQ(Answer(0), "سبا") << "no hole is left behind";
    Frames(2);
    EXPECT_EQ(keys[key]->State(), UI::Input::KeyInput::ButtonState::Up);
    EXPECT_EQ(keys[KeyOf(u'ا')]->State(), UI::Input::KeyInput::ButtonState::Down);
    sent.clear();
    fields[0]->SelectOrClearLetter(0);
    EXPECT_EQ(Answer(0), "سبا") << "the locked first letter stays";
    EXPECT_TRUE(sent.empty()) << "a tap sends nothing";
    Type(0, u"ر");
    EXPECT_EQ(Answer(0), "سبار") << "the next letter goes to the end";
    // The moved letter's key still takes back the cell it now sits in.
    Press(KeyOf(u'ا'));
    // Unlike a tap, a second press of the key empties the cell in place: ر stays in cell 3 and
    // does not close the gap.
    EXPECT_EQ(fields[0]->letters[2]->GetText(), 0);
    EXPECT_EQ(fields[0]->letters[3]->GetText(), u'ر');
}

TEST_F(ClassicField, TapOnAnUnfocusedFieldOnlyMovesTheFocus) {
    Build(2, 16);
    Round({"سیب", "سرو"}, kPool);
    Type(1, u"ر");
    // Takes the focus from field 1, so the tap that follows is the first on an unfocused field and
    // must leave its ر alone.
    fields[0]->GetFocus();
    fields[1]->SelectOrClearLetter(1);
    EXPECT_EQ(manager->SelectedInputIndex, 1);
    EXPECT_EQ(Answer(1), "سر");
    EXPECT_EQ(fields[1]->highLightImage->Alpha(), 1);
    EXPECT_EQ(fields[0]->highLightImage->Alpha(), 0);
}

TEST_F(ClassicField, HardResetClearsHintsAndNewFirstLetterLocks) {
    Build(1, 16);
    Round({"سیب"}, kPool);
    fields[0]->ShowHint();
    Round({"بام"}, kPool);
    EXPECT_EQ(Answer(0), "ب");
    EXPECT_EQ(fields[0]->hintInserted, u"ب");
    EXPECT_EQ(fields[0]->letters[0]->GetMode(), Mode::Lock);
    EXPECT_EQ(fields[0]->letters[1]->GetMode(), Mode::Normal);
}

TEST_F(ClassicField, Classic32ValidatesTheFieldLeftAndColoursOnReply) {
    Build(7, 16, true);
    Round({"سیب", "سرو", "ساری", "سوریه", "سگ", "سیر", "سوپ"}, kPool);
    manager->HighLightNextInput();
    manager->HighLightNextInput();
    // Leaving fields 0 and 1 has already sent requests; clearing them isolates the one for field
    // 2.
    sent.clear();
    manager->HighLightNextInput();
    EXPECT_EQ(Sent("ValidateAnswer"), std::vector<std::string>{"2"});
    Type(3, u"ور");
    auto* f3 = static_cast<UI::Input::InputNostaloji32Mode*>(fields[3]);
    f3->AnswerValidated();
    EXPECT_EQ(f3->letters[0]->GetMode(), Mode::Lock);
    EXPECT_EQ(f3->letters[1]->GetMode(), Mode::Correct);
    EXPECT_EQ(f3->letters[1]->image->SpriteId(), 1004);
    EXPECT_EQ(f3->letters[2]->GetMode(), Mode::Correct);
    Type(3, u"ی");
    EXPECT_EQ(f3->letters[1]->GetMode(), Mode::Normal) << "the colour lasts until a change";
    manager->HighLightNextInput();
    sent.clear();
    Round({"سیب", "سرو", "ساری", "سوریه", "سگ", "سیر", "سوپ"}, kPool);
    // Round() focuses field 0 and clears what was sent; do it again to see the message.
    manager->SelectedInputIndex = 4;
    // Both indices must name field 4, so that GetFocus on field 0 treats 4 as the field being left
    // and asks about it.
    manager->PreviousSelectedInputIndex = 4;
    fields[0]->GetFocus();
    EXPECT_EQ(Sent("ValidateAnswer"), std::vector<std::string>{"4"});
}

}  // namespace
