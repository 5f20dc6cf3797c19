// Keys of the on-screen keyboard: one-time keys, labels, arrows, skins, sounds.
#include <gtest/gtest.h>

#include <functional>

#include "FieldFixture.h"
#include "input/PhysicalKeys.h"

namespace {

using State = UI::Input::KeyInput::ButtonState;
// The order matters, because the tests press keys by position: key 0 is ا, key 1 is ب, key 2 is پ
// and key 3 is ت.
const std::string kPool = "ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی";

struct Keyboard : FieldFixture {};

TEST_F(Keyboard, OneTimeKeyPressedTwiceTakesItsLetterBack) {
    Build(2, 16);
    Round({"سیب", "سرو"}, kPool);
    Press(1);  // ب
    EXPECT_EQ(Answer(0), "سب");
    // The key remembers the cell it wrote to. Cell 0 holds the given س, so the first press lands
    // in cell 1; -1 stands for no cell.
    EXPECT_EQ(keys[1]->writtenLetterIndex, 1);
    EXPECT_EQ(keys[1]->State(), State::Up) << "the state follows on the next tick";
    Frames(2);
    EXPECT_EQ(keys[1]->State(), State::Down);
    EXPECT_EQ(keys[1]->buttonImage->Picture(), "down.png");
    // The key's letter is in the focused field, so this press empties the cell instead of writing
    // a second ب, and plays the up sound. The number at the end of the sound name is the id of the
    // selected keyboard.
    Press(1);
    EXPECT_EQ(fields[0]->letters[1]->GetText(), 0);
    EXPECT_EQ(sounds.back(), "KeyInputUp_30");
    EXPECT_EQ(keys[1]->writtenLetterIndex, -1);
    Frames(2);
    EXPECT_EQ(keys[1]->State(), State::Up);
    EXPECT_EQ(keys[1]->buttonImage->Picture(), "up.png");
}

TEST_F(Keyboard, OneTimeKeyIsFreeAgainInAnotherField) {
    Build(2, 16);
    Round({"سیب", "سرو"}, kPool);
    Press(1);
    Frames(2);
    ASSERT_EQ(keys[1]->State(), State::Down);
    // A key's state is judged against the focused field. Field 1 has no letter from key 1, so the
    // key comes up although its ب is still in field 0.
    manager->HighLightNextInput();
    Frames(2);
    EXPECT_EQ(keys[1]->State(), State::Up);
    Press(1);
    EXPECT_EQ(Answer(1), "سب");
    manager->HighLightPrevInput();
    Frames(2);
    EXPECT_EQ(keys[1]->State(), State::Down) << "its letter is still in field 0";
}

TEST_F(Keyboard, TakingBackEmptiesTheCellOfTheFocusedFieldOnly) {
    Build(2, 16);
    Round({"سیب", "سرو"}, kPool);
    Press(1);  // field 0, cell 1
    manager->HighLightNextInput();
    // Key 3 takes cell 1 here, which pushes key 1 on to cell 2. The same key then sits in
    // different cells of the two fields, so a key that went by its latest cell alone would empty
    // the wrong one in field 0.
    Press(3);
    Press(1);  // field 1, cell 2
    manager->HighLightPrevInput();
    Frames(2);
    Press(1);  // back in field 0: takes back cell 1 there, not cell 2
    EXPECT_EQ(fields[0]->letters[1]->GetText(), 0);
    EXPECT_EQ(Answer(1), "ستب");
    manager->HighLightNextInput();
    Frames(2);
    EXPECT_EQ(keys[1]->State(), State::Down) << "field 1 still holds its letter";
}

TEST_F(Keyboard, KeyShownAsUsedWithoutItsLetterInTheFieldWrites) {
    Build(1, 16);
    Round({"سیب"}, kPool);
    // Sets the used look by hand, with no matching entry in the history, so that picture and
    // history disagree.
    keys[2]->SetState(State::Down);
    Press(2);
    EXPECT_EQ(Answer(0), "سپ") << "the history, not the picture, decides";
    EXPECT_EQ(sounds.back(), "KeyInputDown_30");
}

// A new round empties the history; last round's pressed keys must not stay pressed.
TEST_F(Keyboard, NewRoundFreesEveryKeyUsedInTheLastFocusedField) {
    Build(2, 16);
    Round({"سیب", "سرو"}, kPool);
    manager->HighLightNextInput();
    Press(1);
    Press(3);
    Frames(2);
    ASSERT_EQ(keys[1]->State(), State::Down);
    Round({"بید", "برف"}, kPool);
    // A round starts with the focus on field 0, so one step leads back to field 1, the index under
    // which keys 1 and 3 were used before. Entries left over from the last round would show up
    // here.
    manager->HighLightNextInput();
    Frames(2);
    EXPECT_EQ(keys[1]->State(), State::Up);
    EXPECT_EQ(keys[3]->State(), State::Up);
    // Last round this key wrote to cell 2 of this field. Now only the given ب is there, so its
    // letter goes to cell 1.
    Press(3);
    EXPECT_EQ(Answer(1), "بت") << "the key writes instead of taking back last round's cell";
    Frames(2);
    EXPECT_EQ(keys[3]->State(), State::Down);
}

TEST_F(Keyboard, PlainKeyWritesOnEveryPress) {
    // The last argument makes these plain keys: a second press writes another ب into the next
    // cell, and the key does not stay down.
    Build(1, 16, false, 32, false);
    Round({"سیب"}, kPool);
    Press(1);
    Frames(2);
    Press(1);
    Frames(2);
    EXPECT_EQ(Answer(0), "سبب");
    EXPECT_EQ(keys[1]->State(), State::Up);
}

TEST_F(Keyboard, FullFieldKeyRemembersNothingButStillClicks) {
    // Of the three cells the first is given and keys 0 and 2 fill the others, so key 1 finds no
    // room. It must keep -1, or its next press would try to take back a letter it never wrote.
    Build(1, 3);
    Round({"سیب"}, kPool);
    Press(0);
    Press(2);
    Press(1);
    EXPECT_EQ(Answer(0), "ساپ");
    EXPECT_EQ(keys[1]->writtenLetterIndex, -1);
    EXPECT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds.back(), "KeyInputDown_30");
}

TEST_F(Keyboard, ShortPoolRelabelsOnlyItsKeys) {
    Build(1, 16, false, 16);
    // Twelve letters for sixteen keys: keys 0 to 11 get a label, and keys 12 to 15 keep the
    // question mark and write nothing when pressed.
    Round({"سیب"}, "ابپتثجچحخدذر");
    EXPECT_EQ(keyboard->Label(0), "ا");
    EXPECT_EQ(keyboard->Label(11), "ر");
    EXPECT_EQ(keyboard->Label(12), "?");
    EXPECT_EQ(keyboard->Label(15), "?");
    Press(13);
    EXPECT_EQ(Answer(0), "س") << "a key beyond the pool has no letter";
}

TEST_F(Keyboard, ArrowsWrapAroundAndClick) {
    Build(7, 16);
    Round({"سیب", "سرو", "سار", "سوریه", "سگ", "سیر", "سوپ"}, kPool);
    // The focus starts at 0, so one step up wraps to 6, the last of seven fields, and one step
    // down from there wraps back to 0.
    keyboard->up->Click();
    EXPECT_EQ(manager->SelectedInputIndex, 6);
    EXPECT_EQ(fields[6]->highLightImage->Alpha(), 1);
    keyboard->down->Click();
    EXPECT_EQ(manager->SelectedInputIndex, 0);
    EXPECT_EQ(sounds, (std::vector<std::string>{"KeyInputDown_30", "KeyInputDown_30"}));
}

TEST_F(Keyboard, SelectedItemPicksTheSkinAndItsSounds) {
    Build(1, 16);
    auto* other = engine.Find("Canvas")->AddChild("Keyboard 31");
    auto* second = other->AddComponent<UI::Input::InputKeyboardNostalojiMode>();
    second->Id = 31;
    auto* km = Manager::Game::KeyboardManager::Instance;
    km->keyboards.push_back({31, second});
    int selected = 30;
    // The lambda holds a reference, so assigning to selected below is enough to change the answer
    // at the next GetSelected.
    Manager::Game::GameUi::selectedKeyboardId = [&] { return selected; };
    // GetSelected does more than look up: it also shows the chosen keyboard and hides the other
    // one, which the ActiveSelf checks rely on.
    EXPECT_EQ(km->GetSelected(), keyboard);
    EXPECT_TRUE(keyboard->gameObject().ActiveSelf());
    EXPECT_FALSE(other->ActiveSelf());
    selected = 31;
    EXPECT_EQ(km->GetSelected(), second);
    EXPECT_FALSE(keyboard->gameObject().ActiveSelf());
    EXPECT_TRUE(other->ActiveSelf());
    EXPECT_EQ(Manager::Game::GameUi::KeyDownSound(), "KeyInputDown_31");
}

// The physical keyboard beside the on-screen one: keys and backspace laid out where a
// finger could press them.
struct PhysicalKeyboard : Keyboard {
    UI::Input::PhysicalKeys* physical = nullptr;
    // Places everything by hand because typing works through taps: a typed letter reaches its key
    // only where a finger could, so keys that overlapped or lay off the screen would not answer.
    // Call it before Round, which needs the fields and keys built here.
    void SetUpKeys(int fields = 1) {
        Build(fields, 16);
        engine.Find("Canvas")->Stretch();
        engine.Find("Canvas/Keyboard")->Place({0, 1}, {1080, 400}, {540, -200});
        // Sixteen keys to a row, 66 apart and 60 wide, so that none overlaps its neighbour. Key 17
        // is in column 1 of row 1, at 40 + 66 = 106 across and 40 + 80 = 120 up.
        for (std::size_t k = 0; k < keys.size(); ++k)
            keys[k]->gameObject().Place({0, 0}, {60, 60},
                                        {40.0f + 66.0f * static_cast<float>(k % 16),
                                         40.0f + 80.0f * static_cast<float>(k / 16)});
        physical =
            engine.Find("Canvas")->AddChild("Physical")->AddComponent<UI::Input::PhysicalKeys>();
        // The two bar buttons typing reaches, where a tap reaches them too.
        auto button = [this](const char* name, float x, std::function<void()> act) {
            auto* o = engine.Find("Canvas")->AddChild(name);
            o->Place({1, 1}, {100, 100}, {x, -60});
            o->AddComponent<engine::Image>();
            auto* b = o->AddComponent<engine::Button>();
            b->onClick.Add(std::move(act));
            return b;
        };
        // The two buttons are 100 wide with centres 120 apart, so neither covers the other and
        // each can be tapped.
        physical->backspace = button("Backspace", -60, [this] { manager->BackSpace(); });
        physical->next = button("Next", -180, [this] { manager->HighLightNextInput(); });
    }
};

TEST_F(PhysicalKeyboard, PhysicalLetterTapsTheFirstKeyWithItAndBackspaceErases) {
    SetUpKeys();
    Round({"سیب"}, "یبیب");
    Frames(1);
    backend.Inject({engine::InputKind::Text, 0, 0, "یب"});
    // No key carries x, so it must leave no trace: the answer below holds only the two Persian
    // letters.
    backend.Inject({engine::InputKind::Text, 0, 0, "x"});
    Frames(2);
    EXPECT_EQ(Answer(0), "سیب");
    // ی is on keys 0 and 2 of this pool; the second number of the record tells which one was
    // tapped.
    EXPECT_EQ(UI::Input::KeyInput::InputHistory[0][0].second, 0) << "the first key with ی";
    backend.Inject({engine::InputKind::Backspace});
    Frames(1);
    EXPECT_EQ(Answer(0), "سی");
}

TEST_F(PhysicalKeyboard, EnterMovesToTheNextFieldUnlessSomethingCoversTheArrow) {
    SetUpKeys(2);
    Round({"سیب", "سرو"}, "یبرو");
    Frames(1);
    backend.Inject({engine::InputKind::Text, 0, 0, "یب"});
    Frames(1);
    // Enter acts through the next button and moves the focus from field 0 to field 1, so the
    // letters typed after it complete the second word.
    backend.Inject({engine::InputKind::Enter});
    Frames(1);
    backend.Inject({engine::InputKind::Text, 0, 0, "رو"});
    Frames(2);
    EXPECT_EQ(Answer(0), "سیب");
    EXPECT_EQ(Answer(1), "سرو");
    auto* cover = engine.Find("Canvas")->AddChild("Cover");
    cover->Stretch();
    cover->AddComponent<engine::Image>();
    Frames(1);
    // With two fields a working Enter would wrap the focus to field 0, and the backspace further
    // down would then shorten سیب instead of سرو.
    backend.Inject({engine::InputKind::Enter});
    Frames(1);
    // The cover has to go before the backspace, which is a tap too and would be blocked in the
    // same way.
    cover->SetActive(false);
    Frames(1);
    backend.Inject({engine::InputKind::Backspace});
    Frames(1);
    EXPECT_EQ(Answer(1), "سر") << "the covered Enter left the focus where it was";
}

// Layouts that type Arabic yeh and kaf (or alef with madda, which no key carries) reach
// the keys with the Persian letters; a letter the pool itself holds stays as it is.
TEST_F(PhysicalKeyboard, ArabicFormsTypeTheirPersianKeys) {
    SetUpKeys();
    Round({"کیا"}, "کیاآ");
    Frames(1);
    backend.Inject({engine::InputKind::Text, 0, 0, "\u064A\u0622"});  // ي آ
    Frames(2);
    EXPECT_EQ(Answer(0), "کیآ") << "آ has a key of its own here";
    // This pool has no آ, so that letter falls back to ا, while ي becomes ی and ك becomes ک. After
    // the given ک they fill cells 1 to 3.
    Round({"کیا"}, "کیا");
    Frames(1);
    backend.Inject({engine::InputKind::Text, 0, 0, "\u064A\u0622\u0643"});  // ي آ ك
    Frames(2);
    EXPECT_EQ(Answer(0), "کیاک");
}

TEST_F(PhysicalKeyboard, TypingReachesNothingWhileAPanelCoversTheKeys) {
    SetUpKeys();
    Round({"سیب"}, "یبیب");
    Frames(1);
    // A dialog (or the score table) drawn over the whole screen.
    auto* cover = engine.Find("Canvas")->AddChild("Cover");
    cover->Stretch();
    cover->AddComponent<engine::Image>();
    Frames(1);
    backend.Inject({engine::InputKind::Text, 0, 0, "یب"});
    Frames(2);
    EXPECT_EQ(Answer(0), "س");
    EXPECT_TRUE(Sent("UpdateAnswer").empty()) << "nothing is sent for a covered key";
    // Writes straight to the field, past the covered keys, so that the backspace has a letter it
    // could wrongly erase.
    fields[0]->Write(u'ی');
    sent.clear();
    backend.Inject({engine::InputKind::Backspace});
    Frames(1);
    EXPECT_EQ(Answer(0), "سی") << "backspace is covered too";
    cover->SetActive(false);
    Frames(1);
    backend.Inject({engine::InputKind::Text, 0, 0, "ب"});
    Frames(2);
    EXPECT_EQ(Answer(0), "سیب") << "the keys answer again once the cover is gone";
}

}  // namespace

namespace {

TEST_F(Keyboard, SkinsSharingTheArrowsMoveTheFocusOncePerClick) {
    Build(7, 16);
    auto* canvas = engine.Find("Canvas");
    auto* up = canvas->AddChild("Shared Up")->AddComponent<engine::Button>();
    auto* down = canvas->AddChild("Shared Down")->AddComponent<engine::Button>();
    // Both skins get the same two arrow buttons, so each skin that has started has its own handler
    // on them.
    for (int id : {31, 32}) {
        auto* o = canvas->AddChild("Keyboard " + std::to_string(id));
        auto* kb = o->AddComponent<UI::Input::InputKeyboardNostalojiMode>();
        kb->Id = id;
        kb->inputsManager = manager;
        kb->up = up;
        kb->down = down;
        Manager::Game::KeyboardManager::Instance->keyboards.push_back({id, kb});
    }
    // A skin starts (and connects the arrows) when first shown: show 31, then 32.
    int selected = 31;
    Manager::Game::GameUi::selectedKeyboardId = [&] { return selected; };
    auto* km = Manager::Game::KeyboardManager::Instance;
    km->GetSelected();
    // The frames let skin 31 start and connect to the arrows before skin 32 takes its place.
    Frames(2);
    selected = 32;
    km->GetSelected();
    Frames(2);
    Round({"سیب", "سرو", "سار", "سوریه", "سگ", "سیر", "سوپ"}, "ابپ");
    ASSERT_FALSE(engine.Find("Canvas/Keyboard 31")->ActiveSelf());
    // Skin 31 is hidden but was connected earlier. If its handler acted as well, this one click
    // would move the focus to 2 and play two sounds.
    down->Click();
    EXPECT_EQ(manager->SelectedInputIndex, 1);
    EXPECT_EQ(sounds.size(), 1u);
    up->Click();
    EXPECT_EQ(manager->SelectedInputIndex, 0);
}

}  // namespace
