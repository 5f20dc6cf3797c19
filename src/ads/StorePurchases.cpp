/*
 * Turns store purchases into reports that are written to a stored queue first and sent second, so
 * a failed send loses nothing. Live notices and the store query both enter through Succeeded,
 * while the replay and the retry timer send again whatever is still queued. A verdict of "Ok"
 * takes the oldest order in flight out of the queue. The queue is read from the preference on each
 * use rather than cached, whereas the orders in flight and the refused ones live in memory alone.
 * Start has to run before notices arrive, since it subscribes the handlers and launches both
 * routines.
 */
#include "ads/StorePurchases.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "account/DataManager.h"
#include "account/PrefManager.h"
#include "ads/IAP.h"
#include "ads/RewardedSlot.h"
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "net/Client.h"
#include "platform/Billing.h"
#include "platform/Services.h"
#include "ui/PanelManager.h"

namespace Ads {
using engine::Log;
using SerializedData::PurchaseIAP;
using TcpClientKit::Client;

namespace {
// Queue and Succeeded both filter with this, which is why code handling queued reports can
// dereference OrderId without checking it.
bool Sendable(const PurchaseIAP& r) {
    return r.OrderId && !r.OrderId->empty() && r.ProductId && !r.ProductId->empty();
}

constexpr const char* kAwaitingText =
    "پرداخت این سفارش هنوز تأیید نشده است؛ "
    "پس از تأیید، سکه‌ها به حسابت می‌رسند.";

void HideWaitingPanel() {
    if (auto* pm = Tools::PanelManager::Instance) pm->HidePanel("Panel Waiting (Buy)");
}
}  // namespace

// Marks the object dead for a store query still under way, then unsubscribes the handlers that
// captured this.
StorePurchases::~StorePurchases() {
    *alive_ = false;
    Stop();
}

std::vector<PurchaseIAP> StorePurchases::Queue() const {
    Data::PrefManager pm;
    std::string text = pm.Read(Data::PrefManager::Keys::buyCoin, kEmpty);
    std::vector<PurchaseIAP> out;
    if (text == kEmpty) return out;
    auto j = nlohmann::json::parse(text, nullptr, false);
    // An older build kept a single record; this one keeps a list.
    if (j.is_object()) j = nlohmann::json::array({j});
    // Text that is not JSON also ends here: with exceptions off, the parser returns a discarded
    // value, which is neither object nor array.
    if (!j.is_array()) {
        Log::Warning("store purchases: the queue in buyCoin cannot be read and is set aside");
        return out;
    }
    for (const auto& item : j) {
        PurchaseIAP r;
        try {
            SerializedData::Json::ReadObject(item, r);
        } catch (const std::exception& e) {
            Log::Warning(std::string("store purchases: an unreadable queued report dropped: ") +
                         e.what());
            continue;
        }
        if (!Sendable(r)) {
            Log::Warning("store purchases: a queued report without order or product dropped");
            continue;
        }
        // Of two records with the same order, the earlier one stays.
        bool twice = std::any_of(out.begin(), out.end(),
                                 [&](const PurchaseIAP& o) { return o.OrderId == r.OrderId; });
        if (!twice) out.push_back(std::move(r));
    }
    return out;
}

// Replaces the whole stored queue. An empty one deletes the preference, so the next read yields
// the default kEmpty; reports A and B are stored as "[A,B]".
void StorePurchases::Save(const std::vector<PurchaseIAP>& q) const {
    Data::PrefManager pm;
    if (q.empty()) {
        pm.Delete(Data::PrefManager::Keys::buyCoin);
        return;
    }
    std::string text = "[";
    for (size_t i = 0; i < q.size(); ++i) text += (i ? "," : "") + q[i].ToString();
    text += "]";
    pm.Save(text, Data::PrefManager::Keys::buyCoin);
}

void StorePurchases::Send(const PurchaseIAP& r) {
    try {
        Client::Send("PurchaseIAP", r.ToString());
        // Recorded only once the send has returned. An entry for a send that threw would receive
        // the verdict meant for the next report.
        inFlight_.push_back(*r.OrderId);
    } catch (const std::exception& e) {
        Log::Info(std::string("store purchases: report not sent now: ") + e.what());
    }
}

// A second call while started does nothing, so no handler is subscribed twice.
void StorePurchases::Start() {
    if (started_) return;
    started_ = true;
    successToken_ =
        IAP::PurchaseSuccess.Add([this](const platform::PurchaseRecord& r) { Succeeded(r, true); });
    failToken_ = IAP::PurchaseFailed.Add([this](const std::string& e) { Failed(e); });
    // Verdicts answer the sends of the connection they come on.
    connectToken_ =
        Client::ConnectResult().Add([this](TcpClientKit::ConnectingStatus) { inFlight_.clear(); });
    lostToken_ = Client::Disconnected().Add([this] { inFlight_.clear(); });
    host_.StartRoutine(Replay());
    host_.StartRoutine(RetryTimer());
}

void StorePurchases::Stop() {
    if (!started_) return;
    // Also makes a store query that answers after this point return without touching the queue.
    started_ = false;
    IAP::PurchaseSuccess.Remove(successToken_);
    IAP::PurchaseFailed.Remove(failToken_);
    Client::ConnectResult().Remove(connectToken_);
    Client::Disconnected().Remove(lostToken_);
}

void StorePurchases::Succeeded(const platform::PurchaseRecord& p, bool announce) {
    PurchaseIAP r(p.orderId, p.productId, IAP::Store);
    if (!Sendable(r)) {
        Log::Warning("store purchases: a purchase record without order or product ignored");
        return;
    }
    auto q = Queue();
    bool queued = std::any_of(q.begin(), q.end(),
                              [&](const PurchaseIAP& o) { return *o.OrderId == p.orderId; });
    // A notice repeated for the same order is dropped; a new order is never dropped, however
    // soon after the last one it comes.
    if (queued || p.orderId == tempOrderID) {
        Log::Info("store purchases: a repeated notice for one order ignored");
        return;
    }
    tempOrderID = p.orderId;
    q.push_back(r);
    // Saved before sending, so the report survives if the send fails or the app ends in between.
    Save(q);
    Send(r);
    // Purchases found by Recover stop here: they are reported to the server without a message or
    // an analytics event.
    if (!announce) return;
    Notify("پرداخت با موفقیت انجام شد", true);
    if (auto* analytics = platform::Services::Analytics())
        analytics->SendBusinessEvent(
            {"IRI", coinPriceTemp ? *coinPriceTemp : 10, "CoinPack", p.productId, IAP::Store});
    HideWaitingPanel();
}

void StorePurchases::Failed(const std::string& error) {
    if (error == platform::kPurchasesUnavailable) {
        // Said at once for every tap: nothing is pending and nothing is to be picked up.
        Log::Info("store purchases: purchases are not available on this server");
        WaitingToBuyCleared.Invoke();
        Notify("خرید در این سرور در دسترس نیست.", false);
        HideWaitingPanel();
        return;
    }
    const double now = engine::Time::unscaledTime();
    // Only accepted failures move the time forward. With a guard of 5 seconds, failures at 100,
    // 103 and 106 give one handled, one dropped (3 < 5) and one handled (6 seconds after the
    // first).
    if (now - lastPurchaseTime < kGuardSeconds) return;
    lastPurchaseTime = now;
    Log::Info("store purchases: purchase failed: " + error);
    WaitingToBuyCleared.Invoke();
    if (error == platform::kAwaitingPayment)
        Notify(kAwaitingText, false);
    else
        Notify("پرداخت با خطا مواجه شد", true);
    HideWaitingPanel();
    // A payment whose answer was lost is still paid in the store: pick it up.
    Recover();
}

void StorePurchases::Recover() {
    auto* billing = platform::Services::Billing();
    if (!billing) return;
    // The answer may come after this object is gone, so the callback tests the weak pointer before
    // it reads any member.
    std::weak_ptr<bool> alive = alive_;
    billing->QueryPurchases([this, alive](std::vector<platform::PurchaseRecord> list) {
        if (auto a = alive.lock(); !a || !*a || !started_) return;
        for (const auto& p : list) {
            // Read again for each purchase, because Succeeded may have added to the queue in the
            // previous round.
            auto q = Queue();
            bool queued = std::any_of(
                q.begin(), q.end(), [&](const PurchaseIAP& o) { return *o.OrderId == p.orderId; });
            if (!queued) {
                Log::Info("store purchases: a paid purchase not yet reported found");
                // Without this, an order equal to the last one handled would be taken for a
                // repeated notice and not queued.
                tempOrderID.clear();
                Succeeded(p, false);
            }
            // Runs after the report has been queued, so the store's record is not given up before
            // a local one exists.
            if (auto* b = platform::Services::Billing()) b->Consume(p);
        }
    });
}

// Matches the verdict to the oldest send. After sending A, B and A again, three "Ok" verdicts
// remove A, then B, then nothing, as A has already left the queue.
void StorePurchases::IsPurchaseSucceed(const std::string& verdict) {
    std::string order;
    if (!inFlight_.empty()) {
        order = inFlight_.front();
        inFlight_.pop_front();
    }
    if (verdict == "Ok") {
        auto q = Queue();
        std::erase_if(q, [&](const PurchaseIAP& r) { return *r.OrderId == order; });
        Save(q);
        engine::Prefs::SetString("OSIMEI", Data::DataManager::OSImei());
        engine::Prefs::Save();
        WaitingToBuyCleared.Invoke();
        return;
    }
    Log::Warning("store purchases: the server did not take a report: " + verdict);
    // A refused order stays in the stored queue but is skipped by the retry timer; the list is not
    // stored, so the replay of a later run sends it again.
    if (!order.empty()) refused_.push_back(order);
    Notify("پرداخت با خطا مواجه شد، لطفا از طریق اینستاگرام با پشتیبان بازی در ارتباط باشید.",
           false);
}

engine::Routine StorePurchases::Replay() {
    co_await engine::Seconds{kReplayDelay};
    auto q = Queue();
    if (!q.empty()) {
        for (const auto& r : q) Send(r);
        Notify("سکه های خریدت تازه رسیدن، تو ترافیک گیر کرده بودند.", false);
    }
    // Runs even when the queue was empty, to find purchases the store holds but that were never
    // queued here.
    Recover();
}

engine::Routine StorePurchases::RetryTimer() {
    for (;;) {
        co_await engine::RealSeconds{kRetrySeconds};
        // Skips this round only; the loop tries again after the next wait.
        if (Client::ConnectingStat() != TcpClientKit::ConnectingStatus::Connected) continue;
        // Everything unconfirmed goes again, also what waits for a verdict: a verdict may
        // never come, and a repeated report costs nothing.
        for (const auto& r : Queue())
            if (std::find(refused_.begin(), refused_.end(), *r.OrderId) == refused_.end()) Send(r);
    }
}

}  // namespace Ads
