#pragma once
// The loading screen's bar: six steps fill it in tenths; when it is full the
// menu loads in the background and replaces this screen two seconds later.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Engine.h"

namespace Initialize {

class TakeScreenShot;

class Loading : public engine::Component {
  public:
    static inline Loading* Instance = nullptr;
    static inline TakeScreenShot* takeScreenShot = nullptr;
    static constexpr double kHoldSeconds = 2;
    // The loading screen animates at 20 frames a second, not the display's rate: every
    // frame shown costs a whole present however little moved.
    static constexpr double kAnimationStep = 1.0 / 20;

    engine::Slider* slider = nullptr;
    float loadingProgress = 0.1f;
    std::shared_ptr<engine::AsyncOperation> operation;
    engine::Object* updatePanel = nullptr;
    // A broken reply already offered the player a retry on this screen.
    bool retryOffered = false;
    // The product web site (a deployment setting).
    static inline std::string siteUrl = "https://example.org/";

    void ResetLoadbar();
    void Add(float t);
    // The bar counts in tenths so that six steps add up to exactly full.
    int Tenths() const { return tenths; }
    int MenuLoadsStarted() const { return menuLoads; }
    void LoadMenuScene();
    void OpenParvokSite();
    void Exit();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

  private:
    engine::Routine Check();
    engine::Routine LoadAsyncLevel();
    engine::Routine Hold();
    void BarFull();
    engine::RoutineHandle check;
    void Animate(float to, double seconds);
    int tenths = 1;
    int menuLoads = 0;
    std::uint64_t barTween = 0;
};

}  // namespace Initialize
