/*
 * Start fills seat 0 from the local player's profile and sets the other seats running;
 * SetOpponentAvatar later puts an avatar and name on one seat.
 */
#include "game/FindOpponent.h"

#include "input/GameUi.h"

namespace Manager::Game {

void FindOpponent::Start() {
    for (std::size_t i = 0; i < userAnimatedAvatar.size(); ++i) {
        auto* seat = userAnimatedAvatar[i];
        if (!seat) continue;
        if (i == 0) {
            seat->DisableAnimation();
            seat->ForceSetAvatar(GameUi::SelectedAvatarId());
            seat->SetNickName(GameUi::NickName());
            seat->SetReady(true);
        } else {
            seat->Run();
        }
    }
}

void FindOpponent::SetOpponentAvatar(int id, int avatarId, const std::string& opponentName) {
    // The range checks must precede the null check, which already indexes the list with id.
    if (id < 0 || id >= static_cast<int>(userAnimatedAvatar.size()) || !userAnimatedAvatar[id])
        return;
    userAnimatedAvatar[id]->SetAvatar(avatarId);
    userAnimatedAvatar[id]->SetNickName(opponentName);
}

}  // namespace Manager::Game
