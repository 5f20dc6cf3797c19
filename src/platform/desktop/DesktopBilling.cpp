/*
 * Runs one store purchase at a time over ServiceLink messages: Idle, Ordering while the server
 * creates the order, Dialog while the player decides, Paying until the confirmation comes, then
 * Idle again. Purchase sends the request, the reply handlers set up in Hook move the steps on, and
 * Answer sends the player's choice. The fields step_, orderRequest_ and order_ decide which
 * replies still count. Late confirmations of orders kept in awaiting_, and purchase queries, run
 * beside this sequence without changing its step.
 */
#include "platform/desktop/DesktopBilling.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "platform/desktop/Host.h"

namespace platform::desktop {
using namespace engine;
using nlohmann::json;

namespace {
// A payload that fails to parse is not an object, so it reads as empty text here, just like a
// missing or non-string field. The contains test must come first: operator[] on a const json needs
// the key to exist.
std::string TextOf(const json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>()
                                                                  : std::string();
}

// Checks the alphabet only, not the padding; an empty string passes, so Connect tests the length
// as well. The cast keeps std::isalnum defined for bytes above 127.
bool IsBase64(const std::string& s) {
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '='))
            return false;
    return true;
}

// Looks the dialog up by path instead of keeping a pointer, since a full restart can destroy the
// host with the dialog on it.
void CloseDialog() {
    if (auto* e = Engine::Current())
        if (auto* o = e->Find("Desktop Services/Store Dialog")) e->Destroy(o);
}
}  // namespace

// The hook's callbacks capture this, so they must stop before the object goes.
DesktopBilling::~DesktopBilling() {
    StopEveryFrame(frameHook_);
}

DesktopBilling::DesktopBilling(ServiceLink& link) : link_(link) {
    frameHook_ = OnEveryFrame([this] { Expire(); },
                              [this] {
                                  // Seconds left until the time-out: with since_ at 100 and the
                                  // clock at 104, 100 + 15 - 104 = 11. Idle and Dialog have no
                                  // deadline, so the player may take any time to decide.
                                  return step_ == Step::Ordering || step_ == Step::Paying
                                             ? since_ + kTimeout - Time::unscaledTime()
                                             : std::numeric_limits<double>::infinity();
                              });
}

void DesktopBilling::Connect(const std::string& publicKey,
                             std::function<void(bool, const std::string&)> done) {
    connected_ = publicKey.size() == 216 && IsBase64(publicKey);
    if (done) done(connected_, connected_ ? "" : "the store's public key is not valid");
}

void DesktopBilling::Hook() {
    link_.On("DeskStoreOrder", [this](const std::string& payload) {
        auto j = json::parse(payload, nullptr, false);
        long long q = j.is_object() ? j.value("q", 0LL) : 0;
        // Drops an answer to an earlier request: if request 1 timed out and request 2 is running,
        // q = 1 no longer matches. A missing q reads as 0, which no request uses because next_
        // starts at 1.
        if (step_ != Step::Ordering || q != orderRequest_) return;
        std::string order = TextOf(j, "o"), error = TextOf(j, "e");
        if (order.empty()) return Fail(error.empty() ? "malformed order" : error);
        OpenDialog(order, TextOf(j, "title"), j.value("price", 0LL), j.value("coins", 0LL));
    });
    link_.On("DeskStoreConfirm", [this](const std::string& payload) {
        auto j = json::parse(payload, nullptr, false);
        std::string order = TextOf(j, "o"), error = TextOf(j, "e");
        // A late confirmation of a parked order succeeds whatever step the current purchase is in,
        // and leaves that step alone. Erasing the entry first means a repeated confirmation is not
        // reported twice from here.
        if (auto it = std::find(awaiting_.begin(), awaiting_.end(), order);
            it != awaiting_.end() && error.empty() && !order.empty() && order != order_) {
            awaiting_.erase(it);
            if (onPurchaseSucceeded) onPurchaseSucceeded({order, TextOf(j, "p"), TextOf(j, "t")});
            return;
        }
        if (step_ != Step::Paying || order != order_) return;
        if (error == kAwaitingPayment) {
            // Parked before Fail clears order_. For now the purchase is reported as failed, and a
            // later confirmation can still complete it. An eleventh entry pushes out the oldest.
            awaiting_.push_back(order_);
            if (awaiting_.size() > kMaxAwaiting) awaiting_.pop_front();
        }
        if (!error.empty()) return Fail(error);
        PurchaseRecord r{order_, TextOf(j, "p"), TextOf(j, "t")};
        // Back to Idle before the callback, so that a listener may start the next purchase from
        // it; r already holds the order id.
        step_ = Step::Idle;
        order_.clear();
        if (onPurchaseSucceeded) onPurchaseSucceeded(r);
    });
    link_.On("DeskStorePending", [this](const std::string& payload) {
        auto j = json::parse(payload, nullptr, false);
        std::vector<PurchaseRecord> list;
        if (j.is_object() && j.contains("list") && j["list"].is_array())
            for (const auto& o : j["list"])
                if (!TextOf(o, "o").empty())
                    list.push_back({TextOf(o, "o"), TextOf(o, "p"), TextOf(o, "t")});
        // One reply answers all the waiting queries. They are moved out first, so a callback that
        // queries again adds to the emptied queue and not to the list being walked.
        auto waiting = std::move(queries_);
        queries_.clear();
        for (auto& done : waiting) done(list);
    });
    link_.On("DeskStoreConsume", [](const std::string& payload) {
        auto j = json::parse(payload, nullptr, false);
        if (!TextOf(j, "e").empty()) Log::Warning("store: consume refused: " + TextOf(j, "e"));
    });
}

// Resets the state before telling the listener, which can therefore call Purchase again at once.
// Harmless when no dialog is open.
void DesktopBilling::Fail(const std::string& error) {
    step_ = Step::Idle;
    order_.clear();
    CloseDialog();
    if (onPurchaseFailed) onPurchaseFailed(error);
}

void DesktopBilling::Purchase(const std::string& productId) {
    if (!connected_) {
        if (onPurchaseFailed) onPurchaseFailed("the store is not connected");
        return;
    }
    if (step_ != Step::Idle) {
        if (onPurchaseFailed) onPurchaseFailed("another purchase is in progress");
        return;
    }
    // The frame hook runs only while the host exists, so the host is made now for the time-out to
    // work before any dialog opens.
    Host();
    Hook();
    orderRequest_ = next_++;
    // The step is still Idle here, so a failed send has nothing to undo.
    if (!link_.Send("DeskStoreOrder", json{{"q", orderRequest_}, {"p", productId}}.dump())) {
        if (onPurchaseFailed) onPurchaseFailed("no connection to the store");
        return;
    }
    step_ = Step::Ordering;
    since_ = Time::unscaledTime();
}

void DesktopBilling::OpenDialog(const std::string& order, const std::string& title, long long price,
                                long long coins) {
    order_ = order;
    step_ = Step::Dialog;
    Object* host = Host();
    if (!host) return Fail("no screen for the store dialog");
    // CloseDialog finds the dialog by this name; change both together.
    auto* root = host->AddChild("Store Dialog");
    root->Stretch();
    root->AddComponent<Image>()->SetColor({0.02f, 0.02f, 0.06f, 0.7f});
    auto* card = Panel(root, "Card", {0.5f, 1}, {1000, 900}, {0, -490}, {1, 1, 1, 1}, 48);
    Object* c = &card->gameObject();
    const Color ink{0.16f, 0.18f, 0.25f, 1}, soft{0.40f, 0.42f, 0.50f, 1};
    Panel(c, "Bar", {0.5f, 0}, {1000, 150}, {0, 75}, {0.13f, 0.55f, 0.35f, 1}, 48);
    Label(c, "Store", "فروشگاه — پرداخت درون‌برنامه‌ای", 46,
          {1, 1, 1, 1}, {0.5f, 0}, {900, 120}, {0, 75})
        ->SetBold(true);
    Picture(c, "Icon", "icon_coin", {1, 0}, {180, 180}, {-150, 300});
    auto* name = Label(c, "Title", title, 58, ink, {1, 0}, {640, 100}, {-580, 270});
    name->SetBold(true);
    name->SetAlignment(HAlign::Right);
    auto* what =
        Label(c, "Coins", PersianNumber(coins) + " سکه", 46, soft, {1, 0}, {640, 80}, {-580, 360});
    what->SetAlignment(HAlign::Right);
    auto* cost = Label(c, "Price", "مبلغ قابل پرداخت: " + PersianNumber(price) + " ریال", 48, ink,
                       {0.5f, 0}, {900, 100}, {0, 500});
    cost->SetBold(true);
    Label(c, "Note", "پرداخت آزمایشی فروشگاه رومیزی", 34, soft, {0.5f, 0}, {900, 70}, {0, 590});
    auto* pay =
        Button(c, "Pay", "پرداخت", {0.20f, 0.66f, 0.42f, 1}, {1, 1}, {400, 130}, {-250, -110});
    pay->onClick.Add([this] { Answer(true); });
    auto* cancel =
        Button(c, "Cancel", "انصراف", {0.88f, 0.30f, 0.28f, 1}, {0, 1}, {400, 130}, {250, -110});
    cancel->onClick.Add([this] { Answer(false); });
    if (CloseOnBack) CloseOnBack(root, cancel);  // back cancels, as on the phone's store
}

void DesktopBilling::Answer(bool pay) {
    // Ignores a second press once the first has moved the step on.
    if (step_ != Step::Dialog) return;
    CloseDialog();
    if (!link_.Send("DeskStoreConfirm", json{{"o", order_}, {"ok", pay}}.dump()))
        return Fail("no connection to the store");
    // A cancellation is also sent, with ok false, but its reply is not awaited: Fail clears
    // order_, so that reply matches nothing.
    if (!pay) {
        // The store takes the cancellation; the purchase ends here.
        return Fail("cancelled by the player");
    }
    step_ = Step::Paying;
    since_ = Time::unscaledTime();
}

void DesktopBilling::Consume(const PurchaseRecord& purchase) {
    Hook();
    link_.Send("DeskStoreConsume", json{{"o", purchase.orderId}}.dump());
}

void DesktopBilling::QueryPurchases(std::function<void(std::vector<PurchaseRecord>)> done) {
    Hook();
    // A failed send gives the caller an empty list, the same as having no pending purchases.
    if (!link_.Send("DeskStorePending", "")) {
        done({});
        return;
    }
    queries_.push_back(std::move(done));
}

void DesktopBilling::Expire() {
    // The test is strict: with since_ at 100, 115 still waits and anything later fails.
    if ((step_ == Step::Ordering || step_ == Step::Paying) &&
        Time::unscaledTime() - since_ > kTimeout)
        Fail(step_ == Step::Paying ? "the store did not answer the payment"
                                   : "the store did not answer");
}

}  // namespace platform::desktop
