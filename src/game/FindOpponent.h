#pragma once
// The waiting screen's seats: the player's own at once, the others spinning until
// someone takes them.
#include <vector>

#include "engine/Component.h"
#include "game/Seats.h"

namespace Manager::Game {

class FindOpponent : public engine::Component {
  public:
    std::vector<IWaitingSeat*> userAnimatedAvatar;

    std::string TypeName() const override { return "FindOpponent"; }
    bool WantsUpdate() const override { return false; }
    // Seats outside the slots are ignored.
    void SetOpponentAvatar(int id, int avatarId, const std::string& opponentName);

  protected:
    void Start() override;
};

}  // namespace Manager::Game
