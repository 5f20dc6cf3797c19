#pragma once
// A button target that writes a fixed line to the log.
#include "engine/Component.h"
#include "engine/Log.h"

namespace TcpClientKit {

class Logger : public engine::Component {
  public:
    void ClickedBtn() { engine::Log::Info("Clicked!"); }

  protected:
    void Awake() override {
        RegisterAction("ClickedBtn", [this] { ClickedBtn(); });
    }
};

}  // namespace TcpClientKit
