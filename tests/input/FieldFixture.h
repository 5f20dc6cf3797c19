/*
 * Builds a small answer-field scene by code and drives it the way a player would. Build creates
 * the fields, cells, keys and managers and wires their pointers to each other; Round then hands
 * over words and a letter pool, and Press pushes keys. What the input code asks of the server or
 * the sound player lands in two lists for the test to read. Build has to run before Round, since
 * Round uses the manager, fields and keyboard it creates. Several hooks and the key history are
 * static, so they are set up in Build and released in TearDown.
 */
#pragma once
// A headless scene with classic answer fields, a keyboard and a stand-in mode
// manager whose round data the test sets; requests are recorded, not sent.
#include <string>
#include <utility>
#include <vector>

#include "../engine/EngineFixture.h"
#include "engine/Controls.h"
#include "engine/Layout.h"
#include "game/classic/CategoryDataNostalojiMode.h"
#include "game/classic/InputNostaloji32Mode.h"
#include "game/classic/NostalojiModeInputsManager.h"
#include "input/GameUi.h"
#include "input/IModeManager.h"
#include "input/InputKeyboard.h"
#include "input/KeyInput.h"
#include "input/KeyboardManager.h"
#include "input/Utf16.h"
#include "input/Wire.h"

// Server events are ignored here; the state that matters is the inputs pointer, set by Build, and
// the round, set by Round.
struct StandInModeManager : Manager::Game::IModeManager {
    Manager::Game::Input::InputsManager* inputs = nullptr;
    Categories::CategoryDataNostalojiMode round;
    bool haveRound = false;
    void UseHint() override {}
    void GameData(const std::string&) override {}
    void RoomReady(const std::string&) override {}
    void NewUserJoined(const std::string&) override {}
    void ScoreResult(const std::string&) override {}
    void Scoreboard(const std::string&) override {}
    Manager::Game::Input::InputsManager* GetInputsManager() const override { return inputs; }
    // Returns null until Round has run, so the input code meets the no-round case between Build
    // and Round.
    const Categories::CategoryData* GetCategoryData() const override {
        return haveRound ? &round : nullptr;
    }
};

struct FieldFixture : EngineFixture {
    using Mode = UI::Text::Mode;
    StandInModeManager mode;
    Manager::Game::Input::NostalojiModeInputsManager* manager = nullptr;
    std::vector<UI::Input::InputNostalojiMode*> fields;
    UI::Input::InputKeyboardNostalojiMode* keyboard = nullptr;
    std::vector<UI::Input::KeyInput*> keys;
    // Name and payload of each request, in the order made since the last Round.
    std::vector<std::pair<std::string, std::string>> sent;
    std::vector<std::string> sounds;

    // Builds `count` fields of `cells` cells (classic-32 fields when asked) and a
    // keyboard of `keyCount` one-time keys.
    void Build(int count, int cells, bool classic32 = false, int keyCount = 32,
               bool oneTime = true) {
        StartEmptyScene();
        // The history and the selected index are static and would otherwise carry over from an
        // earlier test in the same process.
        UI::Input::KeyInput::InputHistory.clear();
        UI::Input::KeyInput::SelectedIndex = -1;
        // The hook captures this fixture, which is why TearDown has to clear it before the fixture
        // is destroyed.
        Manager::Game::Wire::hook = [this](const std::string& n, const std::string& p) {
            sent.emplace_back(n, p);
        };
        // Reset comes before the sound recorder is assigned, so that it cannot undo the
        // assignment.
        Manager::Game::GameUi::Reset();
        Manager::Game::GameUi::playSfx = [this](const std::string& s) { sounds.push_back(s); };
        auto* root = engine.CreateObject("Canvas");
        auto* list = root->AddChild("Inputs");
        manager = list->AddComponent<Manager::Game::Input::NostalojiModeInputsManager>();
        // The manager and the mode refer to each other, so both directions are set before any
        // field is used.
        manager->modeManager = &mode;
        mode.inputs = manager;
        for (int f = 0; f < count; ++f) {
            auto* row = list->AddChild("Input " + std::to_string(f));
            // Rows are 200 apart: field 0 sits at 0, field 2 at 400.
            row->Place({0.5f, 0}, {1000, 200}, {0, 200.0f * f});
            UI::Input::InputNostalojiMode* field =
                classic32 ? row->AddComponent<UI::Input::InputNostaloji32Mode>()
                          : row->AddComponent<UI::Input::InputNostalojiMode>();
            // The index equals the field's position in both fields and manager->inputs; being one
            // byte, it limits count to 256.
            field->index = static_cast<std::uint8_t>(f);
            field->modeManager = &mode;
            field->caption = row->AddChild("Caption")->AddComponent<engine::RtlText>();
            field->highLightImage = row->AddChild("Highlight")->AddComponent<engine::Image>();
            auto* grid = row->AddChild("Cells");
            grid->Place({0.5f, 1}, {1000, 175}, {0, -90});
            field->textsGrid = grid->AddComponent<engine::GridLayout>();
            for (int c = 0; c < cells; ++c) {
                auto* cell = grid->AddChild("Cell " + std::to_string(c));
                auto* letter = cell->AddComponent<UI::Text::Letter>();
                letter->image = cell->AddComponent<engine::Image>();
                letter->text = cell->AddChild("Text")->AddComponent<engine::RtlText>();
                cell->AddComponent<engine::Button>();
                field->letters.push_back(letter);
            }
            manager->inputs.push_back(field);
            fields.push_back(field);
        }
        auto* kbObject = root->AddChild("Keyboard");
        keyboard = kbObject->AddComponent<UI::Input::InputKeyboardNostalojiMode>();
        // The same id has to appear in the KeyboardManager entry below.
        keyboard->Id = 30;
        keyboard->inputsManager = manager;
        keyboard->ButtonUp = "up.png";
        keyboard->ButtonDown = "down.png";
        keyboard->ButtonDisable = "disable.png";
        for (int k = 0; k < keyCount; ++k) {
            auto* key = kbObject->AddChild("Key " + std::to_string(k));
            auto* b = key->AddComponent<engine::Button>();
            key->AddChild("Label")->AddComponent<engine::RtlText>()->SetText("?");
            auto* ki = key->AddComponent<UI::Input::KeyInput>();
            ki->buttonImage = key->AddComponent<engine::Image>();
            // The key's index matches its place in keys and in keyboard->buttons, so Press(3)
            // pushes "Key 3".
            ki->index = k;
            ki->inputKeyboard = keyboard;
            ki->oneTimeKey = oneTime;
            keyboard->buttons.push_back(b);
            keys.push_back(ki);
        }
        auto* up = kbObject->AddChild("Up");
        keyboard->up = up->AddComponent<engine::Button>();
        auto* down = kbObject->AddChild("Down");
        keyboard->down = down->AddComponent<engine::Button>();
        auto* km = root->AddChild("Keyboards")->AddComponent<Manager::Game::KeyboardManager>();
        km->keyboards.push_back({30, keyboard});
        // The frame runs last, so whatever the components do in it already sees the references set
        // above.
        Frames(1);
    }
    void TearDown() override {
        Manager::Game::Wire::hook = nullptr;
        Manager::Game::GameUi::Reset();
        UI::Input::KeyInput::InputHistory.clear();
    }

    // A round as the server sends it: the words start every field.
    void Round(std::vector<std::string> words, const std::string& pool) {
        // Captions are made up from the position: two words give "c0" and "c1".
        std::vector<std::string> captions;
        for (std::size_t i = 0; i < words.size(); ++i) captions.push_back("c" + std::to_string(i));
        mode.round = Categories::CategoryDataNostalojiMode(
            SerializedData::CategoryMiniDataNostaloji(captions, words, pool, {}));
        // Set before the manager and fields are touched, so a query to the mode from there finds
        // the new round.
        mode.haveRound = true;
        manager->ResetValues();
        // Extra words without a field, or fields without a word, are skipped. Only the first
        // UTF-16 unit of a word goes into its field.
        for (std::size_t i = 0; i < words.size() && i < fields.size(); ++i)
            fields[i]->SetFirstLetter(UI::Input::ToUtf16(words[i])[0]);
        keyboard->LoadKeyboardLetters(pool);
        // Needs at least one field, so Build must have been given a count above zero.
        fields[0]->GetFocus();
        // Setting up the round may itself send or play something; clearing last leaves the test
        // only what its own actions cause.
        sent.clear();
        sounds.clear();
    }
    // Presses the key that carries `letter` in the pool.
    void Press(int key) { keys[key]->Push(); }

    static std::string U8(const std::u16string& s) { return UI::Input::ToUtf8(s); }
    std::string Answer(int f) { return U8(fields[f]->GetText()); }
    int ShownCells(int f) {
        int n = 0;
        // ActiveSelf is the cell's own flag, so a hidden parent does not lower the count.
        for (auto* l : fields[f]->letters) n += l->gameObject().ActiveSelf() ? 1 : 0;
        return n;
    }
    // Keeps the order and drops the names: after ("X","1"), ("Y","2"), ("X","3"), Sent("X") gives
    // "1", "3".
    std::vector<std::string> Sent(const std::string& name) const {
        std::vector<std::string> out;
        for (auto& [n, p] : sent)
            if (n == name) out.push_back(p);
        return out;
    }
};
