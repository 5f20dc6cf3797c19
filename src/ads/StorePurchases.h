#pragma once
// The store-purchase coordinator: a successful store purchase becomes a "PurchaseIAP"
// report kept in the protected preference buyCoin until the server answers "Ok" to it,
// re-sent at start and on a timer. The server credits each order once however often it
// is reported; the queue never holds one order twice.
//
// The server's verdict names no order. Reports and verdicts travel in order on one
// connection, so the n-th verdict since the connection opened answers a report that was
// not sent later than the n-th report: the coordinator takes the verdicts in the order of
// its sends. A lost verdict can only make it keep (and re-send) a report that the server
// already has, never drop one it has not seen.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "account/SerializedData.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "platform/Billing.h"

namespace engine {
class Component;
}

namespace Ads {

class StorePurchases {
  public:
    static constexpr double kReplayDelay = 2;
    static constexpr double kRetrySeconds = 10;
    static constexpr double kGuardSeconds = 5;
    // The value of buyCoin that means an empty queue (its read default).
    static inline const std::string kEmpty = "nu";

    explicit StorePurchases(engine::Component& host) : host_(host) {}
    ~StorePurchases();

    // Cleared whenever the shop's pending purchase is over (its waitingToBuyOrChange := -1).
    static inline engine::Event<> WaitingToBuyCleared;

    void Start();  // subscribes to billing, schedules the replay and the retry timer
    void Stop();
    void IsPurchaseSucceed(const std::string& verdict);

    // The queue as stored; records that cannot be read are logged and left out.
    std::vector<SerializedData::PurchaseIAP> Queue() const;
    std::string tempOrderID;
    double lastPurchaseTime = -1e9;  // of the last accepted failure notice
    int* coinPriceTemp = nullptr;    // the host's CoinPriceTemp

  private:
    void Succeeded(const platform::PurchaseRecord& r, bool announce);
    void Failed(const std::string& error);
    void Save(const std::vector<SerializedData::PurchaseIAP>& q) const;
    void Send(const SerializedData::PurchaseIAP& r);
    void Recover();
    engine::Routine Replay();
    engine::Routine RetryTimer();

    engine::Component& host_;
    std::size_t successToken_ = 0, failToken_ = 0, connectToken_ = 0, lostToken_ = 0;
    bool started_ = false;
    std::deque<std::string> inFlight_;  // order ids, in the order sent
    std::vector<std::string> refused_;  // orders the server refused this run
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Ads
