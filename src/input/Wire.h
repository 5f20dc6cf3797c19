#pragma once
// Every match request goes out through here: to the network client, or to the
// recorder a test installs. A send before any connection is logged, not thrown,
// so a tap never takes the screen down.
#include <functional>
#include <string>

namespace Manager::Game {

struct Wire {
    static inline std::function<void(const std::string& name, const std::string& payload)> hook;
    static void Send(const std::string& name, const std::string& payload = {});
};

}  // namespace Manager::Game
