/*
 * Connects the game to the device's billing service and turns its callbacks into two static
 * events. Starting the component opens the connection, enabling it installs the purchase
 * callbacks, and every purchase request goes through one static method, also reachable as a UI
 * action. The state is static, so it is shared by all instances.
 */
#include "ads/IAP.h"

#include "ads/AdSettings.h"
#include "engine/Log.h"
#include "platform/Services.h"

namespace Ads {
using engine::Log;

void IAP::Awake() {
    RegisterAction("Purchase", [](const std::string& id) { Purchase(id); });
}

// Leaves init false when there is no billing service or the key is not a store key, so a later
// call can try again.
void IAP::InitIAP() {
    if (init) {
        Log::Info("IAP was inited!");
        return;
    }
    auto* billing = platform::Services::Billing();
    if (!billing) return;
    const auto& key = AdSettings::Current().storeKey;
    if (!AdSettings::IsStoreKey(key)) return;  // logged at start
    billing->Connect(key, [](bool ok, const std::string& error) {
        if (!ok) Log::Warning("billing: " + error);
    });
    // Set once Connect has been called, whatever result its callback reports.
    init = true;
}

void IAP::OnEnable() {
    auto* billing = platform::Services::Billing();
    if (!billing) return;
    billing->onPurchaseSucceeded = [billing](const platform::PurchaseRecord& r) {
        // The coordinator queues the report before the purchase is consumed: a purchase
        // consumed but not queued would be lost if the app died between the two.
        PurchaseSuccess.Invoke(r);
        billing->Consume(r);
    };
    billing->onPurchaseFailed = [](const std::string& error) {
        Log::Info("billing: purchase failed: " + error);
        PurchaseFailed.Invoke(error);
    };
}

void IAP::OnDisable() {
    if (auto* billing = platform::Services::Billing()) {
        billing->onPurchaseSucceeded = nullptr;
        billing->onPurchaseFailed = nullptr;
    }
}

// The outcome arrives through PurchaseSuccess or PurchaseFailed. A device without billing raises
// PurchaseFailed too, so listeners need only one failure path.
void IAP::Purchase(const std::string& productId) {
    selectedItemId = productId;
    auto* billing = platform::Services::Billing();
    if (!billing) {
        PurchaseFailed.Invoke("no store on this device");
        return;
    }
    billing->Purchase(productId);
}

void IAP::Reset() {
    selectedItemId.clear();
    init = false;
    PurchaseSuccess.Clear();
    PurchaseFailed.Clear();
}

}  // namespace Ads
