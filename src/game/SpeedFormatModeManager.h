#pragma once
// What the speed mode and mode B share on top of the room: the speed-format round's
// set-up (fields sized from each category's first word, first letters, the keyboard,
// the given letters placed across the fields and locked), the solved-field lock and
// the back-key flag.
#include <string>

#include "game/CategoryDataSpeedMode.h"
#include "game/ModeManager.h"
#include "game/input/SelfCheckingInput.h"

namespace Manager::Game {

class SpeedFormatModeManager : public ModeManager, public ILockInput {
  public:
    Categories::CategoryDataSpeedMode CategoryData;
    bool haveRound = false;
    bool backButtonEnable = false;

    const Categories::CategoryData* GetCategoryData() const override {
        return haveRound ? &CategoryData : nullptr;
    }
    void GameData(const std::string& s) override;
    // Locks the focused field (its answer is right).
    void LockInput() override;

    // Puts each help into the field whose letter positions, laid end to end, hold it;
    // returns (field, cell) per help, (-1, -1) for one past the last cell.
    static std::vector<std::pair<int, int>> PlaceHelps(
        const std::vector<int>& lengths, const std::vector<Categories::HelpData>& helps);

  protected:
    double CloseRoomWait(int waitForEachUser) const override { return waitForEachUser; }
    bool BackButtonEnabled() const override { return backButtonEnable; }
};

}  // namespace Manager::Game
