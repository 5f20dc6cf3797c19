#pragma once
// Keeps a picture showing the signed-in player's selected avatar, re-reading it
// every `delay` seconds while the object is active.
#include <functional>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphic.h"

namespace UI {

class UpdateAvatar : public engine::Component {
  public:
    // An owned item as far as this component cares.
    struct OwnedItem {
        int id = 0;
        bool isAvatar = false;
        bool selected = false;
    };
    // The signed-in player's owned items; nothing while no profile exists. The
    // profile layer installs it (the profile does not carry its items yet).
    static inline std::function<std::optional<std::vector<OwnedItem>>()> OwnedItems;

    float delay = 2;
    engine::Image* image = nullptr;

    // The selected avatar of a list of items: 0 when none is selected.
    static int SelectedAvatarId(const std::vector<OwnedItem>& items);

  protected:
    void Awake() override;
    void OnEnable() override;
    bool WantsUpdate() const override { return false; }

  private:
    engine::Routine Loop();
};

}  // namespace UI
