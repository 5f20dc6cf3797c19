#pragma once
// The word puzzle's scene controller: asks the server for the player's next table,
// labels the puzzle keyboard with the letter pool, reports every solved row and shows
// the coins the server paid for a finished table.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "game/RoomHandlers.h"
#include "game/jadid/CategoryDataJadidMode.h"

namespace UI::Input {
class InputRowManager_JadidMode;
}

namespace Manager::Game {

class EndLevel;

// Seconds since the table came, a step at once and then one a second.
class ClockTimer_jadid : public engine::Component {
  public:
    engine::Object* seconds = nullptr;
    engine::Text* text = nullptr;
    float TimeSec = 0;

    std::string TypeName() const override { return "ClockTimer_jadid"; }
    bool WantsUpdate() const override { return false; }
    void StartTimer();
    // The time the table took stays on show under the finished table's panel.
    void Stop();

  private:
    engine::Routine Tick();
    engine::RoutineHandle tick;
};

class JadidModeManager : public engine::Component {
  public:
    static constexpr const char* kSolvedBefore = "این جدول رو قبلا حل کرده بودی";
    static constexpr const char* kSolved = "آفرین! جدول رو کامل حل کردی";

    engine::Object* panelFind = nullptr;
    std::vector<engine::Text*> textsKeyboard;
    Categories::CategoryDataJadidMode categoryData;
    UI::Input::InputRowManager_JadidMode* inputRowManager = nullptr;
    ClockTimer_jadid* clock = nullptr;
    EndLevel* endLevel = nullptr;
    engine::Text* levelText = nullptr;
    engine::Object* keyboard = nullptr;  // shown while a table is on
    // The screen's way out: the back key presses it when nothing is open over the table.
    engine::Button* leaveButton = nullptr;

    std::string TypeName() const override { return "JadidModeManager"; }

    void SendRequestJoin();
    void RoundData(const std::string& data);
    void RowSolved(int row, const std::string& answer);
    void JadidComplete(const std::string& data);
    void NextTable();

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void On(const std::string& name, void (JadidModeManager::*handler)(const std::string&));
    RoomHandlers handlers{"jadid "};
};

}  // namespace Manager::Game
