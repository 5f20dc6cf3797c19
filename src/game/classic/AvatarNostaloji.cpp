/*
 * Passes a seat's state on to its widgets, skipping a widget that is not set; Disable asks the
 * cover itself, so the class keeps no flag that could disagree with it.
 */
#include "game/classic/AvatarNostaloji.h"

#include "engine/Object.h"

namespace UI {

void AvatarNostaloji::SetSelect(bool on) {
    if (selectImage) selectImage->SetActive(on);
}

bool AvatarNostaloji::Disable() const {
    return disableImage && disableImage->ActiveSelf();
}

void AvatarNostaloji::SetDisable(bool on) {
    if (disableImage) disableImage->SetActive(on);
}

void AvatarNostaloji::SetAvatarId(int id) {
    if (avatarImage) avatarImage->SetSprite(id);
}

void AvatarNostaloji::SetNickName(const std::string& name) {
    if (text) text->SetText(name);
}

}  // namespace UI
