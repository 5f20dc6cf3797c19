#pragma once
// The countdown to the next free spin of the fortune wheel, on the menu's wheel
// button and on the wheel page; when it runs out the free spin is available.
#include <functional>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "net/TimeSpan.h"

namespace Shop {

class WheelBtnText : public engine::Component {
  public:
    static constexpr const char* kSpin = "بچرخون";
    static constexpr const char* kUntilNextFree = "تا چرخش رایگان بعدی: ";
    static inline WheelBtnText* instanse = nullptr;

    struct Hms {
        int hours = 0, minutes = 0, seconds = 0;
    };

    engine::Text* TimeText = nullptr;
    engine::Text* TimeTextWheelPage = nullptr;
    Tools::TimeSpan WheelTime;
    Hms TimeConverted;
    // Told whenever the free spin comes or goes (the wheel repaints its button).
    std::function<void()> onChanged;

    // Takes WheelTime: the free spin now when it is negative, else the countdown.
    void WheelTimeSeter();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

  private:
    engine::Routine TurnTimeReminder();
    void ShowSpin();
    engine::RoutineHandle countdown;
};

}  // namespace Shop
