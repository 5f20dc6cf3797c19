#pragma once
// The server events a match screen listens to: a handler's fault is logged instead of
// reaching the pump, and all of them go together with the screen.
#include <functional>
#include <string>
#include <vector>

namespace Manager::Game {

class RoomHandlers {
  public:
    // `logPrefix` starts each fault's log line ("mode A ").
    explicit RoomHandlers(std::string logPrefix = {}) : prefix_(std::move(logPrefix)) {}
    void On(const std::string& name, std::function<void(const std::string&)> handler);
    void RemoveAll();

  private:
    std::string prefix_;
    std::vector<std::string> names_;
};

}  // namespace Manager::Game
