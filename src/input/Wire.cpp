/*
 * Hands a request to the hook if one is set, otherwise to the client, whose standard exceptions
 * end as a logged warning.
 */
#include "input/Wire.h"

#include "engine/Log.h"
#include "net/Client.h"

namespace Manager::Game {

void Wire::Send(const std::string& name, const std::string& payload) {
    if (hook) {
        hook(name, payload);
        return;
    }
    try {
        TcpClientKit::Client::Send(name, payload);
    } catch (const std::exception& e) {
        engine::Log::Warning("send " + name + ": " + e.what());
    }
}

}  // namespace Manager::Game
