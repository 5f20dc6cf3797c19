#pragma once
// The event pump: one per process, it reports each connection attempt's
// outcome, hands one queued message per frame to its handler on the main
// thread, and announces a lost connection.
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "net/Client.h"
#include "net/NetSettings.h"

namespace TcpClientKit {

class ClientListener : public engine::Component, public IClientListener {
  public:
    std::string ip = NetSettings::Current().host;
    std::int32_t port = NetSettings::Current().port;

    // True once Connected was reported for the current connection.
    static std::atomic<bool>& SuccessInvoke() { return Client::SuccessInvoke; }

    // Clears the report flag, copies the address into the client and starts the pump anew.
    void Init() override;
    engine::Routine CheckEvents();
    bool Pumping() const { return pump.Running(); }
    // Hands one message to its handler as the pump does: a failing handler is logged.
    static void Deliver(const std::string& message);

    void OnApplicationQuit() override;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    engine::RoutineHandle pump;
};

}  // namespace TcpClientKit
