#pragma once
// One top-20 list of the leaderboard window, and what it shows: six parallel arrays
// of 20 entries. Also the drawing of one row view, shared with the own-row views.
#include <array>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "social/LeaderboardManager.h"

namespace Social {

struct LeaderBoardDataClass {
    static constexpr int kRows = 20;
    std::array<bool, kRows> existance{};
    std::array<std::string, kRows> namesOfTop20;
    std::array<int, kRows> scoresOfTop20{};
    std::array<int, kRows> countOfWinsTop20{};
    std::array<int, kRows> positionsofTop20{};
    std::array<int, kRows> avatarIDsofTop20{};

    // Rows 1 to 20 of a board's data (row 0 is the player's own).
    static LeaderBoardDataClass From(const LeaderboardContainer& board);
};

// A row view's five parts, in child order: 0 the avatar holder (its first child is
// the picture), 1 rank, 2 nickname, 3 wins, 4 score.
struct RowTexts {
    std::string rank, nickname, wins, score;
    int avatarId = 0;
};
void DrawRow(engine::Object* row, const RowTexts& texts);
// The player's own row of a board: "??" for missing values, "(999" when unranked.
RowTexts OwnRowTexts(const UserLeaderboardData& row);

class LeaderBoard : public engine::Component {
  public:
    LeaderBoardDataClass dataClass;
    std::array<engine::Object*, LeaderBoardDataClass::kRows> PlaceHolders{};

    void SetData(const LeaderBoardDataClass& data);

  protected:
    bool WantsUpdate() const override { return false; }
};

}  // namespace Social
