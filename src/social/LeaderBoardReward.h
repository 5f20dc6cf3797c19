#pragma once
// The prize texts of the running competitions, as the server last sent them.
#include "engine/Component.h"
#include "engine/Graphic.h"

namespace Social {

class LeaderBoardReward : public engine::Component {
  public:
    engine::Text* textSpeedReward = nullptr;
    engine::Text* textNostalojiReward = nullptr;

    void Show();

  protected:
    void Start() override { Show(); }
    void OnEnable() override { Show(); }
    bool WantsUpdate() const override { return false; }
};

}  // namespace Social
