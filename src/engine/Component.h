#pragma once
// Components: behaviour attached to an object, called by the engine in a fixed order:
// Awake (first activation), OnEnable, Start (before the first Update), Update,
// LateUpdate, FixedUpdate (fixed rate), OnDisable, OnDestroy, and the application's
// pause, focus and quit notifications.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "engine/Routine.h"

namespace engine {

class Object;

// The argument of an operation bound to controls: none, a number or a text.
using ActionArg = std::variant<std::monostate, int, std::string>;

class Component {
  public:
    virtual ~Component();
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& gameObject() const { return *object_; }
    Object* object() const { return object_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool IsActiveAndEnabled() const;

    // The class name controls and the driver address it by ("LoadSceneManager").
    virtual std::string TypeName() const;

    RoutineHandle StartRoutine(Routine r);
    void StopRoutine(RoutineHandle h);
    void StopAllRoutines();

    // Operations bound to controls, by name. The driver and buttons call the same table.
    void RegisterAction(const std::string& name, std::function<void()> f);
    void RegisterAction(const std::string& name, std::function<void(int)> f);
    void RegisterAction(const std::string& name, std::function<void(const std::string&)> f);
    // Calls an operation; false with a reason when there is none or the argument does not fit.
    bool CallAction(const std::string& name, const ActionArg& arg, std::string* error = nullptr);
    bool HasAction(const std::string& name) const { return actions_.count(name) > 0; }

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The empty hooks note that a class has none of its own, so the engine stops calling them.
    virtual void Update() { hooks_ &= ~kUpdateHook; }
    virtual void LateUpdate() { hooks_ &= ~kLateUpdateHook; }
    virtual void FixedUpdate() { hooks_ &= ~kFixedUpdateHook; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  public:
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}

    // Whether Update-family hooks are worth calling (saves walking idle widgets).
    virtual bool WantsUpdate() const { return true; }
    // Real seconds until Update (or FixedUpdate) next needs a frame of its own, so that an
    // idle client sleeps: 0 (the default) every frame; kOnOtherFrames for one that only
    // follows what runs frames anyway (input, server messages, other components' changes).
    // Its hooks still run in every frame that runs.
    static constexpr double kOnOtherFrames = std::numeric_limits<double>::infinity();
    virtual double UpdateDueIn() const { return 0; }

  private:
    friend class Object;
    friend class Engine;
    void DoEnable();
    void DoDisable();

    Object* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroyed_ = false;
    enum : std::uint8_t { kUpdateHook = 1, kLateUpdateHook = 2, kFixedUpdateHook = 4 };
    std::uint8_t hooks_ = kUpdateHook | kLateUpdateHook | kFixedUpdateHook;
    using Action = std::variant<std::function<void()>, std::function<void(int)>,
                                std::function<void(const std::string&)>>;
    std::map<std::string, Action> actions_;
};

}  // namespace engine
