/*
 * After a pause, lowers the scrollbar in equal steps until it is near the bottom; ResetScroll puts
 * it back at the top and has to come before StartLerp.
 */
#pragma once
// The score table's slow scroll from the top to the bottom.
#include "engine/Component.h"
#include "engine/Controls.h"

namespace UI::Scoreboard {

class LerpScroll : public engine::Component {
  public:
    static inline LerpScroll* Instance = nullptr;
    float delay = 1;
    // Seconds between two steps, so a larger value scrolls slower.
    float speed = 0.1f;
    float step = 0.2f;
    engine::Scrollbar* scrollbar = nullptr;

    std::string TypeName() const override { return "LerpScroll"; }
    bool WantsUpdate() const override { return false; }
    void ResetScroll() {
        if (scrollbar) scrollbar->SetValue(1);
    }
    void StartLerp() { StartRoutine(Lerp()); }

  protected:
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

  private:
    engine::Routine Lerp() {
        co_await engine::Seconds{delay};
        // From 1 in steps of 0.2 it takes five; the margin absorbs the float remainder left near
        // 0.
        while (scrollbar && scrollbar->Value() > 0.01f) {
            scrollbar->SetValue(scrollbar->Value() - step);
            co_await engine::Seconds{speed};
        }
    }
};

}  // namespace UI::Scoreboard
