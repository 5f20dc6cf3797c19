#pragma once
// The hint button's label with the mode's hint price.
#include "engine/Component.h"
#include "engine/Graphic.h"
#include "game/MatchRecords.h"

namespace UI::Hint {

class UpdateHintText : public engine::Component {
  public:
    SerializedData::GameMode gameMode = SerializedData::GameMode::Nostaloji;
    // The classic-32 screen shows its own price (its mode has no number of its own).
    bool classic32 = false;
    engine::Text* text = nullptr;

    std::string TypeName() const override { return "UpdateHintText"; }
    bool WantsUpdate() const override { return false; }

  protected:
    void Start() override;
};

}  // namespace UI::Hint
