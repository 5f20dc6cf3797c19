#pragma once
// The phone services the game uses, one of each, installed by the app (desktop stand-ins)
// or by tests (scripted ones). Game code asks here and copes with a service missing.
#include <memory>

#include "platform/AdNetworkA.h"
#include "platform/AdNetworkB.h"
#include "platform/Analytics.h"
#include "platform/Billing.h"
#include "platform/LocalNotifications.h"

namespace platform {

class Services {
  public:
    static IAdNetworkA* AdNetworkA() { return S().a.get(); }
    static IAdNetworkB* AdNetworkB() { return S().b.get(); }
    static IAnalytics* Analytics() { return S().analytics.get(); }
    static IBilling* Billing() { return S().billing.get(); }
    static ILocalNotifications* Notifications() { return S().notifications.get(); }

    static void Install(std::unique_ptr<IAdNetworkA> s) { S().a = std::move(s); }
    static void Install(std::unique_ptr<IAdNetworkB> s) { S().b = std::move(s); }
    static void Install(std::unique_ptr<IAnalytics> s) { S().analytics = std::move(s); }
    static void Install(std::unique_ptr<IBilling> s) { S().billing = std::move(s); }
    static void Install(std::unique_ptr<ILocalNotifications> s) {
        S().notifications = std::move(s);
    }
    static void Reset() { S() = {}; }

  private:
    struct Set {
        std::unique_ptr<IAdNetworkA> a;
        std::unique_ptr<IAdNetworkB> b;
        std::unique_ptr<IAnalytics> analytics;
        std::unique_ptr<IBilling> billing;
        std::unique_ptr<ILocalNotifications> notifications;
    };
    static Set& S() {
        static Set s;
        return s;
    }
};

}  // namespace platform
