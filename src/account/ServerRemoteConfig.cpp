/*
 * Holds named text values received from the game server, with the caller's default used for any
 * key it lacks. Fetch registers the reply handler before sending the request, Receive turns the
 * reply into a new map, and GetString reads from that map. The handler goes through Shared(), so a
 * reply lands in the shared instance whichever object called Fetch.
 */
#include "account/ServerRemoteConfig.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "net/Client.h"

namespace TcpClientKit {

ServerRemoteConfig& ServerRemoteConfig::Shared() {
    static ServerRemoteConfig shared;
    return shared;
}

std::string ServerRemoteConfig::GetString(const std::string& key,
                                          const std::string& defaultValue) const {
    auto it = values.find(key);
    return it == values.end() ? defaultValue : it->second;
}

void ServerRemoteConfig::Fetch() {
    // Process-wide: the answer may come after the screen that asked has gone.
    Client::On(
        "RemoteConfig", [](const std::string& s) { Shared().Receive(s); }, false);
    try {
        Client::Send("GetRemoteConfig", "");
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("remote values not asked for: ") + e.what());
    }
}

void ServerRemoteConfig::Receive(const std::string& payload) {
    // With exceptions turned off, broken text parses to a discarded value, which fails the object
    // test, so the old values stay.
    const auto j = nlohmann::json::parse(payload, nullptr, false);
    if (!j.is_object()) {
        engine::Log::Warning("RemoteConfig is not a JSON object; ignored");
        return;
    }
    // Built aside and swapped in whole: a key absent from the new reply is dropped, and an empty
    // object clears the map.
    std::map<std::string, std::string> next;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it->is_string())
            next[it.key()] = it->get<std::string>();
        else if (it->is_number_integer())
            next[it.key()] = std::to_string(it->get<long long>());
        else
            engine::Log::Warning("RemoteConfig value of \"" + it.key() + "\" ignored");
    }
    values = std::move(next);
    ValuesUpdated.Invoke();
}

}  // namespace TcpClientKit
