#pragma once
// The mode-B gate of the league in the menu: today's mode-A wins and mode-B plays as
// marks, mode B open after five wins for three plays a day, the time left until the
// day ends, and the day rollover of both counters against the server's clock.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "net/TimeSpan.h"

namespace Manager::Game {

class IsfahanModeLock : public engine::Component {
  public:
    static constexpr const char* kModeAKey = "modeA";
    static constexpr const char* kModeBKey = "modeB";
    static constexpr const char* kDateQuitKey = "dateQuit";
    static constexpr const char* kPlaysUsedUp =
        "حادقسون رو در روز فقط سه بار میتونی بازی کنی :( فردا برگرد تا دوباره شانست رو امتحان "
        "کنی";
    static constexpr const char* kWinFive =
        "برای دسترسی به حادقسون باید 5 بار مسابقه تا به تا ببری. سخته ولی ارزششو داره!";

    int modeA = 5;
    int modeB = 0;
    bool isBOpen = false;
    engine::Color hadeghOff{0.45f, 0.45f, 0.5f, 1};
    engine::Text* timeText = nullptr;
    engine::Button* modeBButton = nullptr;
    engine::Object* cancelButton = nullptr;
    std::vector<engine::Image*> linesA;
    std::vector<engine::Image*> linesB;
    Tools::TimeSpan ts1;
    Tools::DateTime dt;
    Tools::DateTime dateQuit;

    std::string TypeName() const override { return "IsfahanModeLock"; }
    bool WantsUpdate() const override { return false; }

    void AlertUser();
    // Whether the first look at the counters has run.
    bool Ready() const { return ready; }

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    engine::Routine LateStart();
    engine::Routine DayCounter();
    static void WriteDateQuit();
    bool ready = false;
};

}  // namespace Manager::Game
