/*
 * Wraps each room handler in a logging guard before handing it to the client, and keeps its name
 * so the whole set can be removed later.
 */
#include "game/RoomHandlers.h"

#include "engine/Log.h"
#include "net/Client.h"

namespace Manager::Game {

void RoomHandlers::On(const std::string& name, std::function<void(const std::string&)> handler) {
    // The closure owns its log line and handler and keeps no pointer to this object.
    TcpClientKit::Client::On(
        name,
        [line = prefix_ + name, handler = std::move(handler)](const std::string& s) {
            try {
                handler(s);
            } catch (const std::exception& e) {
                engine::Log::Warning(line + ": " + e.what());
            }
        },
        true);
    names_.push_back(name);
}

void RoomHandlers::RemoveAll() {
    for (auto& name : names_) TcpClientKit::Client::RemoveEvent(name);
    names_.clear();
}

}  // namespace Manager::Game
