/*
 * Writes a name, avatar and score to whichever of the seat's widgets exist, preferring the GameUi
 * avatar hook to setting the sprite by id.
 */
#include "game/Seats.h"

#include "input/GameUi.h"

namespace Manager::Game {

void UserDetail::Set(const std::string& name, int avatarId, int scoreValue) const {
    if (nickName) nickName->SetText(name);
    if (avatar) {
        if (GameUi::setAvatar)
            GameUi::setAvatar(avatar, avatarId);
        else
            avatar->SetSprite(avatarId);
    }
    if (score) score->SetText(std::to_string(scoreValue));
}

}  // namespace Manager::Game
