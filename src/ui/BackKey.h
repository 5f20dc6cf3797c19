#pragma once
// The device back key closes what is open on top before a screen's own back rule (the
// leave question) runs. Each overlay names the button that closes it; the back key
// presses that button of the topmost open overlay, as a tap would.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Object.h"

namespace UI {

class BackCloses : public engine::Component {
  public:
    engine::Button* button = nullptr;

    BackCloses() = default;
    ~BackCloses() override;
    // Presses the close button of the topmost open overlay. True when an overlay was
    // open: the key is then used up, also when its button cannot be pressed now (a
    // message held for a moment, or one without a button, keeps its box).
    static bool CloseTopmost();

  protected:
    void Awake() override;
    void OnEnable() override;
    bool WantsUpdate() const override { return false; }

  private:
    // Overlays drawn later are on top: a higher sorting order of the root, then the one
    // opened last.
    std::uint64_t openedAt_ = 0;
    static inline std::uint64_t opened_ = 0;
    // Never destroyed: an overlay may outlive the statics at process exit.
    static std::vector<BackCloses*>& All();
};

// Marks `overlay` as closed by `button` when the back key goes down over it.
BackCloses* CloseOnBack(engine::Object* overlay, engine::Button* button);

}  // namespace UI
