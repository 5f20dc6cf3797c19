#pragma once
// The league's entry in the menu, closed behind a countdown panel until the league
// starts, as two remote values say: "countdown30" before the start, "countdown" for a
// temporary closing. Until the values arrive the entry stays not clickable.
#include <string>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Event.h"
#include "engine/Graphic.h"
#include "net/TimeSpan.h"

namespace Manager::Game {

class VozorozModeCountdown : public engine::Component {
  public:
    engine::Text* DateTextEyd = nullptr;
    engine::Text* DateTextTemp = nullptr;
    engine::Object* panel = nullptr;
    engine::Object* wellBlur = nullptr;
    engine::Object* hadeghTimeText = nullptr;
    engine::Button* wellButton = nullptr;
    std::string modeDate = "03/20/2021 18:00:00";
    Tools::TimeSpan ts1;
    Tools::DateTime dt;

    // 2 until the remote values arrive; 1 closed, 0 open.
    static inline int beforeEyd = 2;
    static inline int temp = 2;

    std::string TypeName() const override { return "VozorozModeCountdown"; }
    bool WantsUpdate() const override { return false; }

    void BeforeEydDisable();
    void TemporaryDisable();
    void EydCheck();
    void TempCheck();
    void GetTime();

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    static int RemoteInt(const char* key);
    void UpdateButton();
    engine::Routine Countdown();
    engine::Event<>::Token eydToken = 0, tempToken = 0;
};

}  // namespace Manager::Game
