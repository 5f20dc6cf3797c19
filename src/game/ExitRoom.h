#pragma once
// Tells the server the player has left, the first time its screen opens.
#include "engine/Component.h"

namespace Manager::Game {

class ExitRoom : public engine::Component {
  public:
    std::string TypeName() const override { return "ExitRoom"; }
    bool WantsUpdate() const override { return false; }

  protected:
    void Awake() override;
};

}  // namespace Manager::Game
