/*
 * Polls the owned items through a replaceable callback and shows the selected avatar, for as long
 * as the object is active.
 */
#include "ui/UpdateAvatar.h"

#include "engine/Object.h"

namespace UI {

int UpdateAvatar::SelectedAvatarId(const std::vector<OwnedItem>& items) {
    for (auto& i : items)
        if (i.isAvatar && i.selected) return i.id;
    return 0;
}

void UpdateAvatar::Awake() {
    if (!image) image = gameObject().GetComponent<engine::Image>();
}

void UpdateAvatar::OnEnable() {
    // Routines stop with the object; coming back starts the loop afresh.
    StartRoutine(Loop());
}

engine::Routine UpdateAvatar::Loop() {
    while (true) {
        std::optional<std::vector<OwnedItem>> items;
        while (true) {
            // Yields once per try, so waiting for a callback or a non-empty list does not block
            // the frame.
            co_await engine::NextFrame{};
            if (OwnedItems) items = OwnedItems();
            if (items && !items->empty()) break;
        }
        if (!image) image = gameObject().GetComponent<engine::Image>();
        // With no avatar selected this passes id 0, so the picture is still set.
        if (image) image->SetSprite(SelectedAvatarId(*items));
        co_await engine::Seconds{delay};
    }
}

}  // namespace UI
