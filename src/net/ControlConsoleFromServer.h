#pragma once
// Opens the hidden debug console when the server sends "ShowConsole".
#include "engine/Component.h"
#include "engine/Object.h"

namespace TcpClientKit {

class ControlConsoleFromServer : public engine::Component {
  public:
    static inline ControlConsoleFromServer* instance = nullptr;
    engine::Object* console = nullptr;

  protected:
    void Awake() override { instance = this; }
    void Start() override;
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

}  // namespace TcpClientKit
