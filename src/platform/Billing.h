#pragma once
// The app store's in-app billing: connect with the store's public key, purchase a
// product, consume it, and list purchases made but not yet consumed (a purchase whose
// app was killed before it consumed it is still there at the next start).
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Failure texts with a meaning of their own: the store takes no orders here at all, or it
// took the order but its payment side has not confirmed the payment yet (it may later).
inline constexpr const char* kPurchasesUnavailable = "unavailable";
inline constexpr const char* kAwaitingPayment = "awaiting payment";

struct PurchaseRecord {
    std::string orderId, productId, purchaseToken;
};

class IBilling {
  public:
    virtual ~IBilling() = default;
    virtual void Connect(const std::string& publicKey,
                         std::function<void(bool ok, const std::string& error)> done) = 0;
    // Ends in exactly one of onPurchaseSucceeded or onPurchaseFailed; after a failure of
    // kAwaitingPayment the order may still succeed once its payment is confirmed.
    virtual void Purchase(const std::string& productId) = 0;
    virtual void Consume(const PurchaseRecord& purchase) = 0;
    virtual void QueryPurchases(std::function<void(std::vector<PurchaseRecord>)> done) = 0;

    std::function<void(const PurchaseRecord&)> onPurchaseSucceeded;
    std::function<void(const std::string& error)> onPurchaseFailed;
};

}  // namespace platform
