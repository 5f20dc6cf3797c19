#pragma once
// The seat widgets the match screens drive besides the profile badge: a waiting-screen
// slot and a roulette avatar. The scene adapts the avatar widgets to these, so the room
// logic does not depend on how a seat is drawn.
#include <string>

#include "engine/Graphic.h"

namespace Manager::Game {

class IWaitingSeat {
  public:
    virtual ~IWaitingSeat() = default;
    virtual void Run() = 0;
    virtual void SetAvatar(int avatarId) = 0;
    virtual void ForceSetAvatar(int avatarId) = 0;
    virtual void DisableAnimation() = 0;
    virtual void SetNickName(const std::string& name) = 0;
    virtual void SetReady(bool ready) = 0;
};

class IRouletteSeat {
  public:
    virtual ~IRouletteSeat() = default;
    virtual void SetSelect(bool on) = 0;
    virtual void SetDisable(bool on) = 0;
    virtual void SetAvatarId(int id) = 0;
    virtual void SetNickName(const std::string& name) = 0;
};

}  // namespace Manager::Game
