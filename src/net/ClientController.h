#pragma once
// An alternative starter: connects as soon as it starts.
#include "engine/Component.h"
#include "net/Client.h"
#include "net/ClientListener.h"

namespace TcpClientKit {

class ClientController : public engine::Component {
  public:
    ClientListener* listener = nullptr;

  protected:
    void Start() override {
        Client::ConnectResult().Add([](ConnectingStatus) {});
        if (listener) listener->Init();
        Client::InitServer();
    }
};

}  // namespace TcpClientKit
