#pragma once
// A list area that opens to fit its items and closes back to its first height.
#include <string>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Object.h"

namespace UI {

class ExpandPanel : public engine::Component {
  public:
    // Follows the items shown.
    double UpdateDueIn() const override { return kOnOtherFrames; }
    float minHeight = 0, maxHeight = 0;
    engine::Object* root = nullptr;
    engine::Object* rect = nullptr;  // the area resized
    engine::Image* imageMore = nullptr;
    std::string more, less;  // pictures of imageMore
    int itemHiedht = 100;
    bool expand = true;  // the next toggle expands

    void ChangeExpand(float scrollValue = 0);

  protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

  private:
    std::uint64_t tween = 0;
};

}  // namespace UI
