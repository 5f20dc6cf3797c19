#pragma once
// Remembers its direct children, for the tab strip that lines them up.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace UI {

class VelCustomLayout : public engine::Component {
  public:
    float speed = 0.1f;
    const std::vector<engine::Object*>& Childs() const { return childs; }
    float Speed() const { return speed; }

  protected:
    void Start() override;
    bool WantsUpdate() const override { return false; }

  private:
    std::vector<engine::Object*> childs;
};

}  // namespace UI
