#pragma once
// Starts the analytics service (and its remote values) when the screen starts.
#include "engine/Component.h"

namespace Ads {

class AnalyticsStart : public engine::Component {
  public:
    std::string TypeName() const override { return "AnalyticsStart"; }

  protected:
    void Start() override;
    bool WantsUpdate() const override { return false; }
};

}  // namespace Ads
