/*
 * Turns an exception from the client's Send into a logged warning and a false result, which
 * callers may test or ignore.
 */
#include "economy/Send.h"

#include "engine/Log.h"
#include "net/Client.h"

namespace Shop {

bool TrySend(const std::string& eventName, const std::string& payload) {
    try {
        TcpClientKit::Client::Send(eventName, payload);
        return true;
    } catch (const std::exception& e) {
        engine::Log::Warning(eventName + " not sent: " + e.what());
        return false;
    }
}

}  // namespace Shop
