#pragma once
// The loading screen's small parts: a random one of two animations, the
// error-report button that appears when the loading takes too long.
#include <array>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace Initialize {

class LoadingControls : public engine::Component {
  public:
    int aniamtionNumber = 2;
    std::array<engine::Animator*, 2> animators{};
    std::array<engine::Object*, 2> pens{};
    // The pick, for tests; -1 to draw a random one.
    static inline int forcedPick = -1;
    int Picked() const { return picked; }

  protected:
    void Start() override;
    bool WantsUpdate() const override { return false; }

  private:
    int picked = -1;
};

class LoadingHandler : public engine::Component {
  public:
    static constexpr double kDelaySeconds = 15;
    engine::Object* ErrorReportButton = nullptr;

    // The button: reports where the loading stopped.
    void SendErrorReport();

  protected:
    void Awake() override;
    void Start() override;
    bool WantsUpdate() const override { return false; }

  private:
    engine::Routine ShowLater();
};

}  // namespace Initialize
