#pragma once
// The unread badge of the chat tab: counts messages that arrive while the player
// is not looking at the newest ones, and shows at most 99.
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Graphic.h"

namespace Social {

class NotificationCounter : public engine::Component {
  public:
    static inline NotificationCounter* instance = nullptr;

    engine::Text* text = nullptr;
    engine::Animator* animator = nullptr;  // states include "Hide"; triggers "Show", "Hide"
    int count = 0;

    void Increase();
    void HideAndReset();

  protected:
    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
};

}  // namespace Social
