#pragma once
// Owns the two connection-problem panels: connection lost, and no network or
// a failed attempt. Every scene has them; a loss shown in one scene shows again
// in the next until a new connection attempt starts.
#include "engine/Component.h"
#include "engine/Object.h"

namespace TcpClientKit {

class DisConnected : public engine::Component {
  public:
    static inline DisConnected* Instance = nullptr;
    engine::Object* panel = nullptr;
    engine::Object* panelNoInternet = nullptr;
    // A live connection was lost and no new attempt has started since.
    static inline bool connectionLost = false;

    void ShowHide(bool v) {
        connectionLost = v;
        if (panel) panel->SetActive(v);
    }
    void ShowHideNoInternet(bool v) {
        if (panelNoInternet) panelNoInternet->SetActive(v);
    }

  protected:
    void Awake() override {
        Instance = this;
        RegisterAction("ShowHide", std::function<void(int)>([this](int v) { ShowHide(v != 0); }));
        RegisterAction("ShowHideNoInternet",
                       std::function<void(int)>([this](int v) { ShowHideNoInternet(v != 0); }));
    }
    void Start() override {
        // The loss may have happened in the scene before, which then loaded this one.
        if (connectionLost && panel) panel->SetActive(true);
    }
    bool WantsUpdate() const override { return false; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
};

}  // namespace TcpClientKit
