#pragma once
// One seat of the classic letter-choice roulette: picture, nickname, the roulette's
// highlight and the cover of a player who has already chosen.
#include <string>

#include "engine/Component.h"
#include "engine/Graphic.h"

namespace UI {

class AvatarNostaloji : public engine::Component {
  public:
    engine::Image* avatarImage = nullptr;
    engine::Object* disableImage = nullptr;
    engine::Object* selectImage = nullptr;
    engine::Text* text = nullptr;

    void SetSelect(bool on);
    bool Disable() const;
    void SetDisable(bool on);
    void SetAvatarId(int id);
    void SetNickName(const std::string& name);

  protected:
    bool WantsUpdate() const override { return false; }
};

}  // namespace UI
