// The shared field contract on a seven-cell base field.
#include <gtest/gtest.h>

#include "FieldFixture.h"

namespace {

using UI::Text::Mode;

// A plain field of the base class with seven cells, no manager.
struct BaseField : EngineFixture {
    // Adds nothing of its own, so the tests see only what the base class does.
    struct Plain : UI::Input::Input {};
    Plain* field = nullptr;
    void SetUp() override {
        StartEmptyScene();
        // The history is static and outlives a test, so entries from an earlier one would upset
        // the size checks below.
        UI::Input::KeyInput::InputHistory.clear();
        auto* row = engine.CreateObject("Field");
        field = row->AddComponent<Plain>();
        // The index is the key under which this field's writes are recorded, hence InputHistory[2]
        // in the tests.
        field->index = 2;
        for (int c = 0; c < 7; ++c) {
            auto* cell = row->AddChild("Cell " + std::to_string(c));
            auto* l = cell->AddComponent<UI::Text::Letter>();
            l->text = cell->AddComponent<engine::RtlText>();
            l->image = cell->AddComponent<engine::Image>();
            field->letters.push_back(l);
        }
        Frames(1);
    }
    void TearDown() override { UI::Input::KeyInput::InputHistory.clear(); }
};

TEST_F(BaseField, CellTextReadsOneCharacterAndLockIgnoresWrites) {
    auto* cell = field->letters[0];
    cell->text->SetText("ab");
    // A cell stands for exactly one character; two of them read as 0, the same as an empty cell.
    EXPECT_EQ(cell->GetText(), 0);
    cell->SetText(u'س');
    EXPECT_EQ(cell->GetText(), u'س');
    cell->SetMode(Mode::Lock);
    EXPECT_EQ(cell->image->SpriteId(), 1001);
    cell->SetText(u'ب');
    cell->SetText(0);
    EXPECT_EQ(cell->GetText(), u'س');
}

TEST_F(BaseField, WriteSkipsLockedAndFilledCellsButTypesOverFaintHints) {
    field->SetFirstLetter(u'س');
    UI::Input::KeyInput::SelectedIndex = 7;
    EXPECT_EQ(field->Write(u'ا'), 1);
    ASSERT_EQ(UI::Input::KeyInput::InputHistory[2].size(), 1u);
    // Each record is a pair of cell and selected key: cell 1 was the first free one, and
    // SelectedIndex was 7.
    EXPECT_EQ(UI::Input::KeyInput::InputHistory[2][0], std::make_pair(1, 7));
    field->letters[2]->SetText(u'ر');
    // A letter in this mode counts as free, so the next write replaces ر instead of moving on to
    // cell 3.
    field->letters[2]->SetMode(Mode::HintLowOpacity);
    EXPECT_EQ(field->Write(u'ب'), 2);
    EXPECT_EQ(field->letters[2]->GetText(), u'ب');
    field->letters[2]->SetMode(Mode::Normal);
    // Cells 5 and 6 stay active and empty, yet the write after cell 3 fails: the search stops at
    // the inactive cell instead of stepping over it.
    field->letters[4]->gameObject().SetActive(false);
    EXPECT_EQ(field->Write(u'ت'), 3);
    EXPECT_EQ(field->Write(u'ث'), -1) << "an inactive cell ends the field";
    EXPECT_EQ(UI::Input::KeyInput::InputHistory[2].size(), 3u);
}

TEST_F(BaseField, FullFieldWritesNothingAndRecordsNothing) {
    for (auto* l : field->letters) l->SetText(u'م');
    EXPECT_EQ(field->Write(u'ا'), -1);
    EXPECT_TRUE(UI::Input::KeyInput::InputHistory.empty());
}

TEST_F(BaseField, TextAfterRemoveSoftResetAndHardReset) {
    field->SetFirstLetter(u'س');
    for (char16_t c : std::u16string(u"لام")) field->Write(c);
    for (int i = 1; i <= 3; ++i) field->Remove(i);
    // A removed cell reads as a zero character, so GetText keeps its length of seven while
    // RealText leaves the empty cells out.
    EXPECT_EQ(field->GetText(), std::u16string(u"س") + std::u16string(6, u'\0'));
    EXPECT_EQ(field->RealText(), u"س");
    field->SoftReset();
    EXPECT_EQ(field->GetText(), u"س      ");
    // The count comes before operator[], which would itself create an empty list for index 2 and
    // hide a missing one.
    ASSERT_TRUE(UI::Input::KeyInput::InputHistory.count(2));
    EXPECT_TRUE(UI::Input::KeyInput::InputHistory[2].empty());
    field->HardReset();
    EXPECT_EQ(field->GetText(), u"       ");
    EXPECT_EQ(field->RealText(), u" ");
    EXPECT_FALSE(UI::Input::KeyInput::InputHistory.count(2));
}

TEST_F(BaseField, TextWriteKeepsLockedFirstCell) {
    field->SetFirstLetter(u'س');
    // Letters go in by position: ا falls on locked cell 0 and is lost, ب lands in cell 1 and the
    // rest become spaces.
    field->SetText(u"اب");
    EXPECT_EQ(field->GetText(), u"سب     ");
}

TEST_F(BaseField, GetFocusWithoutModeManagerChangesNothing) {
    field->highLightImage = field->gameObject().AddChild("H")->AddComponent<engine::Image>();
    field->highLightImage->SetAlpha(0);
    field->GetFocus();
    EXPECT_EQ(field->highLightImage->Alpha(), 0);
}

TEST(InputsManagerReset, EmptyListStillEmptiesHistory) {
    // The manager has no field with index 4, so the entry goes only if the whole map is cleared.
    UI::Input::KeyInput::InputHistory[4].push_back({1, 1});
    Manager::Game::Input::NostalojiModeInputsManager m;
    m.ResetValues();
    EXPECT_TRUE(UI::Input::KeyInput::InputHistory.empty());
}

}  // namespace
