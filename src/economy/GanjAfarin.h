#pragma once
// The treasure button of the menu: a tease of a feature still to come.
#include "engine/Component.h"

namespace Shop {

class GanjAfarin : public engine::Component {
  public:
    static constexpr const char* kTease =
        "گنج آفرین قراره پر از جایزه خاص و خفن باشه، اما هنوز آماده نشده  و در آینده بیشتر ازش "
        "میگیم";

    void Ganj();

  protected:
    void Awake() override;
    bool WantsUpdate() const override { return false; }
};

}  // namespace Shop
