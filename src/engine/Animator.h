#pragma once
// Named animation states and triggers. A scene attaches what a state looks like
// (a clip: usually tweens on the object); the animator records what it played.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

class Animator : public Component {
  public:
    using Clip = std::function<void(Object&)>;
    void AddState(const std::string& state, Clip clip = nullptr);
    // A trigger that moves to a state from whatever state is current.
    void AddTrigger(const std::string& trigger, const std::string& state);
    bool HasState(const std::string& state) const { return states_.count(state) > 0; }

    void Play(const std::string& state);
    void SetTrigger(const std::string& trigger);
    void SetBool(const std::string& name, bool v) { bools_[name] = v; }
    bool GetBool(const std::string& name) const;
    void SetInteger(const std::string& name, int v) { ints_[name] = v; }
    int GetInteger(const std::string& name) const;

    const std::string& CurrentState() const { return current_; }
    const std::vector<std::string>& History() const { return history_; }  // states entered
    const std::vector<std::string>& Triggers() const { return triggers_; }
    bool WantsUpdate() const override { return false; }

  private:
    std::map<std::string, Clip> states_;
    std::map<std::string, std::string> triggerTo_;
    std::map<std::string, bool> bools_;
    std::map<std::string, int> ints_;
    std::string current_;
    std::vector<std::string> history_, triggers_;
};

}  // namespace engine
