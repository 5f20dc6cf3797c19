#pragma once
// The thin wrapper over the store's billing: initialised once with the store's public
// key, purchases by product id, and two events for the coordinator.
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "platform/Billing.h"

namespace Ads {

enum class TargetMarkets { Bazaar = 0, Myket = 1, GooglePlay = 2 };

class IAP : public engine::Component {
  public:
    static inline const std::string Store = "bazaar";
    static inline std::string selectedItemId;
    static inline bool init = false;
    static inline engine::Event<const platform::PurchaseRecord&> PurchaseSuccess;
    static inline engine::Event<const std::string&> PurchaseFailed;
    std::string TypeName() const override { return "IAP"; }

    static void InitIAP();
    static void Purchase(const std::string& productId);
    // Tests and a full restart.
    static void Reset();

  protected:
    void Awake() override;
    void Start() override { InitIAP(); }
    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }
};

}  // namespace Ads
