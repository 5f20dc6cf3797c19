#pragma once
// The app store's billing on the desktop: a purchase dialog in the window; its
// confirmation pays an order that the reference server's store service created for this
// account, and the paid order is the purchase record. Nothing here can make an order
// paid by itself: the store service decides.
#include <deque>
#include <map>
#include <string>

#include "platform/Billing.h"
#include "platform/ServiceLink.h"

namespace platform::desktop {

class DesktopBilling : public IBilling {
  public:
    explicit DesktopBilling(ServiceLink& link);
    ~DesktopBilling();
    void Connect(const std::string& publicKey,
                 std::function<void(bool, const std::string&)> done) override;
    void Purchase(const std::string& productId) override;
    void Consume(const PurchaseRecord& purchase) override;
    void QueryPurchases(std::function<void(std::vector<PurchaseRecord>)> done) override;
    static constexpr double kTimeout = 15;

  private:
    size_t frameHook_ = 0;
    enum class Step { Idle, Ordering, Dialog, Paying };
    void Hook();
    void Fail(const std::string& error);
    void OpenDialog(const std::string& order, const std::string& title, long long price,
                    long long coins);
    void Answer(bool pay);
    void Expire();
    ServiceLink& link_;
    bool connected_ = false;
    Step step_ = Step::Idle;
    double since_ = 0;
    long long next_ = 1, orderRequest_ = 0;
    std::string order_;
    // Orders the store took but whose payment it has not seen yet: their confirmation may
    // come later, when the host's payment side vouches for them.
    std::deque<std::string> awaiting_;
    static constexpr size_t kMaxAwaiting = 10;
    std::vector<std::function<void(std::vector<PurchaseRecord>)>> queries_;
};

}  // namespace platform::desktop
