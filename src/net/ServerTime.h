#pragma once
// The server's clock: set from the tick count the server sends and advanced by
// one second every real second until the next update.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "net/TimeSpan.h"

namespace TcpClientKit {

class ServerTime : public engine::Component {
  public:
    static inline ServerTime* instance = nullptr;
    static ServerTime* Instance() { return instance; }

    // Shows a parse failure to the player; the message boxes install it.
    // Until then the failure goes to the log.
    static inline std::function<void(const std::string&)> showError;

    Tools::DateTime Time() const { return time; }
    void SetTime(Tools::DateTime t) { time = t; }

    void UpdateServerTime(const std::string& data);

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    engine::Routine Clock();
    Tools::DateTime time;
    engine::RoutineHandle clock;
};

}  // namespace TcpClientKit
