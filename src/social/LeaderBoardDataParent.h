#pragma once
// The leaderboard window's refresher: every 5 seconds while the window is open it
// draws the held boards into the two lists and the two own-row views.
#include <array>

#include "engine/Component.h"
#include "engine/Object.h"
#include "social/LeaderBoard.h"

namespace Social {

class LeaderBoardDataParent : public engine::Component {
  public:
    static constexpr double kRefreshSeconds = 5;

    std::array<LeaderBoard*, 2> leaderBoards{};
    engine::Object* UserDataVozoroz = nullptr;
    engine::Object* UserDataABTop = nullptr;

    void Check();
    // Which list (0 or 1) a board is drawn in; -1 for boards that are not drawn.
    static int ListOf(const std::string& boardName);

  protected:
    void OnEnable() override;
    bool WantsUpdate() const override { return false; }

  private:
    engine::Routine Refresh();
};

}  // namespace Social
