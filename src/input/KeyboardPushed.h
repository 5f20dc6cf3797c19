/*
 * Awake looks up the Image on the same object, and Down and Up then give it one of two picture
 * names; without an Image both do nothing.
 */
#pragma once
// Swaps a keyboard button's picture while it is held.
#include <string>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Object.h"

namespace UI::Input {

class KeyboardPushed : public engine::Component {
  public:
    // An empty name leaves the current picture in place.
    std::string up, down;

    std::string TypeName() const override { return "KeyboardPushed"; }
    bool WantsUpdate() const override { return false; }

    void Down() {
        if (image && !down.empty()) image->SetPicture(down);
    }
    void Up() {
        if (image && !up.empty()) image->SetPicture(up);
    }

  protected:
    void Awake() override { image = gameObject().GetComponent<engine::Image>(); }

  private:
    engine::Image* image = nullptr;
};

}  // namespace UI::Input
