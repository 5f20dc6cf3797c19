#pragma once
// The coin balance of the menu. A balance that grew while the box is on screen
// is brought in by coins flying onto it and a count-up; the first balance shown
// and a balance that went down are drawn at once.
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Graphic.h"
#include "engine/Object.h"

namespace Shop {

class CoinBox : public engine::Component {
  public:
    engine::Object* parent = nullptr;
    engine::Object* coinCollectPosition = nullptr;
    engine::Text* text = nullptr;
    std::vector<engine::Image*> animatedCoins;
    std::vector<engine::Vec2> animatedCoinsFirstPosition;
    float duration = 1.2f;
    bool firstTime = true;

    void CoinUpdate();
    int Shown() const { return shown; }
    bool Animating() const { return static_cast<bool>(animation); }

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }

  private:
    engine::Routine Animate();
    void StopAnimation();
    void ResetCoins();
    void Show(int value);
    bool LandingVisible() const;
    engine::Event<>::Token coinToken = 0;
    engine::RoutineHandle animation;
    engine::Vec2 parentScale{1, 1};
    bool started = false;
    int shown = 0;
};

}  // namespace Shop
