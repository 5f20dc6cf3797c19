#pragma once
// The comment panel's two server events: accepted for the whole process, with no effect.
#include "engine/Component.h"

class Comment : public engine::Component {
  public:
    void Rate() {}

  protected:
    void Start() override;
    bool WantsUpdate() const override { return false; }
};
