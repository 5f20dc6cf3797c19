#pragma once
// Closes the connection after a spell without touch or key input, and offers
// the full restart.
#include "engine/Component.h"
#include "engine/Event.h"
#include "net/TimeSpan.h"

namespace TcpClientKit {

class AutoDisconnect : public engine::Component {
  public:
    float disconnectAfterSecond = 12;
    bool actived = false;
    static inline Tools::DateTime LastActiveTime;

    // Destroys everything tagged "Undestroyable", closes the connection, drops
    // the screens' handlers and loads the first scene.
    void Reconnect();
    // Input runs frames of its own; otherwise the idle spell's end is the next work.
    double UpdateDueIn() const override;

  protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    engine::Event<>::Token disconnectedToken = 0;
};

}  // namespace TcpClientKit
