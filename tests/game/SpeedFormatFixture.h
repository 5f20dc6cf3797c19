#pragma once
// The speed and mode-B scenes on the headless engine with a scripted server: a
// five-category speed-format round and helpers to press keys and read cells.
#include <string>

#include "MatchFixture.h"
#include "game/SpeedFormatModeManager.h"
#include "game/input/SelfCheckingInput.h"

struct SpeedFormatFixture : MatchFixture {
    // Lengths 4, 5, 3, 3, 5; one help inside field 1 (position 6 = its cell 2) and one
    // past the last letter.
    static std::string Round(const std::string& helps =
                                 R"({"helpDataLetters 0":{"letter":1606,"indexOf":6},)"
                                 R"("helpDataLetters 1":{"letter":1575,"indexOf":40}})",
                             const std::string& time = "00:01:00") {
        return R"({"header":{"keyboardLetters":"ارسینمانبوهیگ","level":1,"roundTime":")" + time +
               R"("},"helps":)" + helps +
               R"(,"rows":{"row 0":{"caption":"اسم","words":["سارا","سینا"]},)"
               R"("row 1":{"caption":"شهر","words":["سمنان"]},)"
               R"("row 2":{"caption":"حیوان","words":["سار"]},)"
               R"("row 3":{"caption":"میوه","words":["سیب"]},)"
               R"("row 4":{"caption":"کشور","words":["سوریه"]}}})";
    }
    // Keys of the round's pool: 0 ا, 1 ر, 2 س, 3 ی, 4 ن, 5 م, 6 ا, 7 ن, 8 ب, 9 و, 10 ه, 11 ی, 12 گ.
    void Key(int k) {
        engine.Find("Canvas/Panel Game/Keyboard/Keyboard 30/Key " + std::to_string(k))
            ->GetComponent<engine::Button>()
            ->Click();
        Frames(2);  // the one-time keys follow the history on the fixed tick
    }
    void Tap(const std::string& path) {
        engine.Find(path)->GetComponent<engine::Button>()->Click();
        Frames(1);
    }
    UI::Input::KeyInput* KeyAt(int k) {
        return engine.Find("Canvas/Panel Game/Keyboard/Keyboard 30/Key " + std::to_string(k))
            ->GetComponent<UI::Input::KeyInput>();
    }
    Manager::Game::SpeedFormatModeManager* Mode() {
        return engine.Find("Canvas/Managers")
            ->GetComponent<Manager::Game::SpeedFormatModeManager>();
    }
    Manager::Game::Input::InputsManager* Inputs() { return Mode()->inputsManager; }
    UI::Input::SelfCheckingInput* Field(int f) {
        return dynamic_cast<UI::Input::SelfCheckingInput*>(Inputs()->inputs[f]);
    }
    std::string Cell(int f, int c) {
        return TextAt("Canvas/Panel Game/Answers/Input " + std::to_string(f) + "/Cells/Cell " +
                      std::to_string(c) + "/Text");
    }
    std::string CellPath(int f, int c) {
        return "Canvas/Panel Game/Answers/Input " + std::to_string(f) + "/Cells/Cell " +
               std::to_string(c);
    }
    int ShownCells(int f) {
        int n = 0;
        for (int c = 0; c < 7; ++c) n += Shown(CellPath(f, c));
        return n;
    }
    std::string Real(int f) { return UI::Input::ToUtf8(Field(f)->RealText()); }
};
