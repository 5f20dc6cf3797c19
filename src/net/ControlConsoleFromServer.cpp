#include "net/ControlConsoleFromServer.h"

#include "net/Client.h"

namespace TcpClientKit {

void ControlConsoleFromServer::Start() {
    // The handler outlives screens; it reaches the console through the instance.
    Client::On(
        "ShowConsole",
        [](const std::string&) {
            if (instance && instance->console) instance->console->SetActive(true);
        },
        false);
}

}  // namespace TcpClientKit
