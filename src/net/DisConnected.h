#pragma once
// Owns the two connection-problem panels: connection lost, and no network or
// a failed attempt.
#include "engine/Component.h"
#include "engine/Object.h"

namespace TcpClientKit {

class DisConnected : public engine::Component {
  public:
    static inline DisConnected* Instance = nullptr;
    engine::Object* panel = nullptr;
    engine::Object* panelNoInternet = nullptr;

    void ShowHide(bool v) {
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
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
};

}  // namespace TcpClientKit
