#pragma once
// The analytics service: business and ad events, and remote configuration values that
// may change while the app runs.
#include <string>

#include "engine/Event.h"

namespace platform {

struct BusinessEvent {
    std::string currency;
    int amount = 0;
    std::string itemType, itemId, cartType;
};

struct AdEvent {
    std::string action, type, network, placement;
};

class IAnalytics {
  public:
    virtual ~IAnalytics() = default;
    virtual void Initialize() = 0;
    virtual void SendBusinessEvent(const BusinessEvent& e) = 0;
    virtual void SendAdEvent(const AdEvent& e) = 0;
    virtual std::string RemoteValue(const std::string& key, const std::string& def) const = 0;
    // Raised whenever new remote values arrived.
    engine::Event<> RemoteValuesChanged;
};

}  // namespace platform
