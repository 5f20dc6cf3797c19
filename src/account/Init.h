#pragma once
// The start scene's components: keep the screen awake and go to the loading
// scene; and the marker that keeps an object over scene changes.
#include "engine/Component.h"

namespace Initialize {

class Init : public engine::Component {
  protected:
    void Start() override;
    bool WantsUpdate() const override { return false; }
};

class DontDestroy : public engine::Component {
  protected:
    void Awake() override;
    bool WantsUpdate() const override { return false; }
};

}  // namespace Initialize
