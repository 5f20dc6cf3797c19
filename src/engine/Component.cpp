/*
 * Drives a component's lifecycle hooks, its routines and its table of named operations. The flags
 * awoken_ and enabledCalled_ make Awake run once and keep OnEnable and OnDisable paired, however
 * often DoEnable and DoDisable are called. Work that needs the engine is skipped when there is no
 * current one.
 */
#include "engine/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace engine {

Component::~Component() {
    Engine::NoteTreeChange();
    // A routine left running would resume on a component that no longer exists.
    if (auto* e = Engine::Current()) e->Routines().StopAll(this);
}

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> d(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && d ? d.get() : mangled;
    // Keeps what follows the last "::", so engine::Button becomes Button.
    auto pos = full.rfind("::");
    return pos == std::string::npos ? full : full.substr(pos + 2);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->Live() && object_->ActiveInHierarchy();
}

namespace {
template <typename F>
void Guarded(Component* c, const char* hook, F&& f) {
    // A hook that throws a standard exception is logged and the caller goes on. The flags are set
    // before the hook runs, so a failed Awake is not tried again.
    try {
        f();
    } catch (const std::exception& e) {
        Log::Exception(c->TypeName() + "." + hook + " failed: " + e.what());
    }
}
}  // namespace

void Component::DoEnable() {
    if (destroyed_ || !object_) return;
    // Awake does not depend on enabled_: a disabled component is still awoken.
    if (!awoken_) {
        awoken_ = true;
        Guarded(this, "Awake", [&] { Awake(); });
    }
    // Tested after Awake, which may itself have disabled the component, deactivated its object or
    // destroyed it.
    if (enabled_ && !enabledCalled_ && object_->ActiveInHierarchy() && !destroyed_) {
        enabledCalled_ = true;
        Guarded(this, "OnEnable", [&] { OnEnable(); });
    }
}

void Component::DoDisable() {
    if (enabledCalled_) {
        enabledCalled_ = false;
        Guarded(this, "OnDisable", [&] { OnDisable(); });
    }
    // Outside the test above, so routines stop even when OnEnable never ran.
    StopAllRoutines();
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    Engine::NoteTreeChange();
    // On an inactive object only the flag changes; DoEnable reads it when it next runs.
    if (object_ && object_->Live() && object_->ActiveInHierarchy()) {
        if (on)
            DoEnable();
        else
            DoDisable();
    }
    if (auto* e = Engine::Current()) e->MarkDirty();
}

RoutineHandle Component::StartRoutine(Routine r) {
    auto* e = Engine::Current();
    if (!e) return {};
    if (!IsActiveAndEnabled()) {
        Log::Error("cannot start a routine on " + TypeName() + " of '" +
                   (object_ ? object_->Name() : std::string("?")) + "': it is not active");
        return {};
    }
    return e->Routines().Start(this, std::move(r));
}

void Component::StopRoutine(RoutineHandle h) {
    if (auto* e = Engine::Current()) e->Routines().Stop(h);
}

void Component::StopAllRoutines() {
    if (auto* e = Engine::Current()) e->Routines().StopAll(this);
}

void Component::RegisterAction(const std::string& name, std::function<void()> f) {
    // A name holds one operation: registering it again replaces the old one, even if that took
    // another kind of argument.
    actions_[name] = std::move(f);
}
void Component::RegisterAction(const std::string& name, std::function<void(int)> f) {
    actions_[name] = std::move(f);
}
void Component::RegisterAction(const std::string& name, std::function<void(const std::string&)> f) {
    actions_[name] = std::move(f);
}

bool Component::CallAction(const std::string& name, const ActionArg& arg, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    auto it = actions_.find(name);
    if (it == actions_.end()) return fail("no operation " + name + " on " + TypeName());
    auto& a = it->second;
    // An operation without a parameter accepts and ignores whatever argument was bound.
    if (auto* f0 = std::get_if<std::function<void()>>(&a)) {
        (*f0)();
        return true;
    }
    if (auto* fi = std::get_if<std::function<void(int)>>(&a)) {
        if (auto* i = std::get_if<int>(&arg)) {
            (*fi)(*i);
            return true;
        }
        if (auto* s = std::get_if<std::string>(&arg)) {
            char* end = nullptr;
            long v = std::strtol(s->c_str(), &end, 10);
            // The whole text must be the number: "42" passes, "42a" and an empty text do not. The
            // range test comes before the cast, which could otherwise change a larger long.
            if (!s->empty() && end && *end == 0 && v >= INT32_MIN && v <= INT32_MAX) {
                (*fi)(static_cast<int>(v));
                return true;
            }
        }
        return fail(name + " takes a whole number");
    }
    auto& fs = std::get<std::function<void(const std::string&)>>(a);
    if (auto* s = std::get_if<std::string>(&arg)) {
        fs(*s);
        return true;
    }
    if (auto* i = std::get_if<int>(&arg)) {
        fs(std::to_string(*i));
        return true;
    }
    // No argument reaches a text operation as an empty string.
    fs("");
    return true;
}

}  // namespace engine
