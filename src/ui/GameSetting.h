#pragma once
// The menu's music on/off button: its picture is half transparent while music is muted.
#include "engine/Component.h"
#include "engine/Graphic.h"

namespace Manager {

class GameSetting : public engine::Component {
  public:
    engine::Image* music = nullptr;

    void CheckSettings();
    void DisableEnableMusic();

  protected:
    void Awake() override;
    void Start() override { CheckSettings(); }
    bool WantsUpdate() const override { return false; }
};

}  // namespace Manager
