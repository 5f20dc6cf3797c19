#pragma once
// Remote configuration values: texts by key that a service delivers some time after
// start, with a notice whenever new values arrive. A full analytics service can take
// the place of the desktop source behind the same interface.
#include <string>

#include "engine/Event.h"

namespace Platform {

class RemoteConfig {
  public:
    virtual ~RemoteConfig() = default;
    // The value of `key`, or `defaultValue` when the service has none.
    virtual std::string GetString(const std::string& key,
                                  const std::string& defaultValue) const = 0;
    // Asks for fresh values; ValuesUpdated fires when they arrive.
    virtual void Fetch() = 0;
    engine::Event<> ValuesUpdated;

    // The source the screens read; none until one is installed.
    static RemoteConfig* Current() { return current; }
    static void Install(RemoteConfig* source) { current = source; }

  private:
    static inline RemoteConfig* current = nullptr;
};

}  // namespace Platform
