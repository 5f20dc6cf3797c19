/*
 * Maps state names to optional clips and trigger names to states; SetTrigger is a lookup that ends
 * in Play. Bools and integers are plain stored values here and start no state by themselves.
 */
#include "engine/Animator.h"

#include "engine/Log.h"
#include "engine/Object.h"

namespace engine {

void Animator::AddState(const std::string& state, Clip clip) {
    states_[state] = std::move(clip);
}

void Animator::AddTrigger(const std::string& trigger, const std::string& state) {
    triggerTo_[trigger] = state;
}

void Animator::Play(const std::string& state) {
    auto it = states_.find(state);
    if (it == states_.end()) {
        Log::Warning("animator of '" + gameObject().Name() + "' has no state " + state);
        return;
    }
    current_ = state;
    // Recorded before the clip runs, so a clip that calls Play itself still leaves the history in
    // order of entry.
    history_.push_back(state);
    if (it->second) it->second(gameObject());
}

void Animator::SetTrigger(const std::string& trigger) {
    // Kept even when no state is tied to the trigger.
    triggers_.push_back(trigger);
    auto it = triggerTo_.find(trigger);
    if (it != triggerTo_.end()) Play(it->second);
}

bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

int Animator::GetInteger(const std::string& name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}

}  // namespace engine
