#pragma once
// The review prompt: asked for by the server at any moment, shown only once the
// menu scene is up; its button opens the store's review page.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

class IntentManager : public engine::Component {
  public:
    static constexpr int kMenuBuildIndex = 2;
    static inline IntentManager* Instance = nullptr;

    engine::Object* reviewPanel = nullptr;

    // Handler of "ShowReviewPanel" (the payload is ignored).
    void OpenReviewPanel(const std::string& data);
    void OpenMarketReview();
    void CloseReviewPanel();

  protected:
    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

  private:
    engine::Routine WaitForMenu();
    engine::RoutineHandle waiting;
};
