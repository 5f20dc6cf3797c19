#pragma once
// Shows the server's online-players text, refreshed whenever it changes.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Graphic.h"

namespace TcpClientKit {

class ShowClientsCount : public engine::Component {
  public:
    engine::Text* text = nullptr;
    void ClientsCount();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Event<>::Token token = 0;
};

}  // namespace TcpClientKit
