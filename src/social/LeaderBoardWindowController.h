#pragma once
// Opens and closes the leaderboard and prize windows over the menu; the menu's
// carousel gives up its swipes while one is open.
#include "engine/Component.h"
#include "engine/Object.h"

namespace Social {

class LeaderBoardWindowController : public engine::Component {
  public:
    engine::Object* leaderBoardWindow = nullptr;
    engine::Object* PrizeWindow = nullptr;

    void LeaderBoardOpen();
    void LeaderBoardClose();
    void PrizePanelOpen();
    void PrizePanelClose();

  protected:
    void Awake() override;
    bool WantsUpdate() const override { return false; }
};

}  // namespace Social
