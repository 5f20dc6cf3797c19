#pragma once
// The keep-alive: a "Ping" every five seconds of game time once connected.
#include "engine/Component.h"

namespace TcpClientKit {

class PingPong : public engine::Component {
  public:
    static constexpr double Interval = 5.0;

  protected:
    void Start() override;

  private:
    engine::Routine KeepAlive();
};

}  // namespace TcpClientKit
