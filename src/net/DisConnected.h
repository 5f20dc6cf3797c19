#pragma once
// Owns the connection-problem panels: connection lost, no network or a failed
// attempt, the small reconnecting strip and the idle-close notice. Every scene has
// them; what one scene shows, the next shows again until it changes.
#include "engine/Component.h"
#include "engine/Object.h"

namespace TcpClientKit {

class DisConnected : public engine::Component {
  public:
    static inline DisConnected* Instance = nullptr;
    engine::Object* panel = nullptr;
    engine::Object* panelNoInternet = nullptr;
    // The strip over the top of the screen while the link is being brought back; it
    // leaves the screen under it usable.
    engine::Object* panelReconnecting = nullptr;
    // The link was closed for inactivity; a touch or key brings it back.
    engine::Object* panelIdle = nullptr;
    // A line on the lost-connection panel: what the player did meanwhile did not arrive.
    engine::Object* undeliveredNote = nullptr;
    // A live connection was lost and no new attempt has started since.
    static inline bool connectionLost = false;
    static inline bool reconnecting = false;
    static inline bool idleClosed = false;

    void ShowHide(bool v) {
        connectionLost = v;
        if (panel) panel->SetActive(v);
    }
    void ShowHideNoInternet(bool v) {
        if (panelNoInternet) panelNoInternet->SetActive(v);
    }
    void ShowUndelivered(bool v) {
        if (undeliveredNote) undeliveredNote->SetActive(v);
    }
    void ShowHideReconnecting(bool v) {
        reconnecting = v;
        if (panelReconnecting) panelReconnecting->SetActive(v);
    }
    void ShowHideIdle(bool v) {
        idleClosed = v;
        if (panelIdle) panelIdle->SetActive(v);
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
        if (reconnecting && panelReconnecting) panelReconnecting->SetActive(true);
        if (idleClosed && panelIdle) panelIdle->SetActive(true);
    }
    bool WantsUpdate() const override { return false; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
};

}  // namespace TcpClientKit
