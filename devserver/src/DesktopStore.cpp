/*
 * Runs the desktop store's orders as rows of desk_orders, each moving from 'created' to 'paid' to
 * 'consumed', or from 'created' to 'cancelled'. Signed-in clients drive this through the four hub
 * messages bound in Register, and the host through two console commands. An order becomes paid
 * only in MarkPaid, reached by the development dialog, by a receipt signed with the payment key,
 * or by the console. Order ids and purchase tokens are HMACs under receiptKey, so they are
 * recomputed for checking and the row alone holds the state.
 */
#include "DesktopStore.h"

#include "Log.h"
#include "Quotas.h"
#include "Text.h"

namespace devserver {

namespace {
// ORs the XOR of every byte pair into diff, so the time taken does not tell where the texts part:
// 'a' (0x61) against 'c' (0x63) leaves 0x02 set whatever follows. Unequal lengths return at once,
// which reveals only the length.
bool ConstantTimeEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= unsigned(uint8_t(a[i]) ^ uint8_t(b[i]));
    return diff == 0;
}

// In milliseconds, 3,600,000, the unit of the clock values it is subtracted from.
constexpr int64_t kOpenOrderMs = 3600 * 1000;  // an unconfirmed order lapses after an hour
}  // namespace

std::string MakeDesktopOrderId(std::string_view key, int64_t user, std::string_view nonce,
                               std::string_view productId) {
    // The user is a number and the nonce is alphanumeric, so the first two colons always end those
    // fields and a product id containing a colon cannot be read as another combination.
    std::string message =
        std::to_string(user) + ":" + std::string(nonce) + ":" + std::string(productId);
    // Half of the 64 hex digits are kept. A 16-character nonce gives an id of 5 + 16 + 1 + 32 = 54
    // characters.
    return "DESK-" + std::string(nonce) + "-" + HmacSha256Hex(key, message).substr(0, 32);
}

// Takes the nonce out of the id, rebuilds the whole id from it with the given user and product,
// and compares. An id made for another account or product therefore fails without any database
// lookup.
bool VerifyDesktopReceipt(std::string_view key, int64_t user, std::string_view orderId,
                          std::string_view productId) {
    constexpr std::string_view kPrefix = "DESK-";
    // The longest valid id has 5 + 64 + 1 + 32 = 102 characters, so the bound of 128 only stops
    // oversized input early.
    if (orderId.size() > 128 || orderId.substr(0, kPrefix.size()) != kPrefix) return false;
    std::string_view rest = orderId.substr(kPrefix.size());
    // The first dash after the prefix ends the nonce: "DESK-abcd1234-..." yields "abcd1234". This
    // works because a nonce may not contain a dash itself.
    size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return false;
    std::string_view nonce = rest.substr(0, dash);
    if (nonce.size() < 8 || nonce.size() > 64) return false;
    for (char c : nonce)
        if (!std::isalnum(uint8_t(c))) return false;
    return ConstantTimeEqual(MakeDesktopOrderId(key, user, nonce, productId), orderId);
}

// The exact text both sides sign. Order 'O', product 'P', user 7 and amount 5000 end it with
// "|O|P|7|5000"; any change to order, separator or number format makes the payment side's receipts
// fail.
std::string PaymentReceiptMessage(std::string_view orderId, std::string_view productId,
                                  int64_t user, int64_t amount) {
    return "esmfamil-receipt-v1|" + std::string(orderId) + "|" + std::string(productId) + "|" +
           std::to_string(user) + "|" + std::to_string(amount);
}

std::string MakePaymentReceipt(std::string_view key, std::string_view orderId,
                               std::string_view productId, int64_t user, int64_t amount) {
    return HmacSha256Hex(key, PaymentReceiptMessage(orderId, productId, user, amount));
}

bool VerifyPaymentReceipt(std::string_view key, std::string_view receipt, std::string_view orderId,
                          std::string_view productId, int64_t user, int64_t amount) {
    // Without a configured key no receipt can verify; an HMAC under an empty key could be computed
    // by anyone.
    if (key.empty() || receipt.size() != 64) return false;
    std::string lower(receipt);
    // Accepts upper-case hex digits too, since the computed receipt is in lower case.
    for (char& c : lower) c = char(std::tolower(uint8_t(c)));
    return ConstantTimeEqual(MakePaymentReceipt(key, orderId, productId, user, amount), lower);
}

std::string PaymentSettingsProblem(const Settings& s) {
    // No key is a valid setting: it means receipts are not used. A key of 31 characters is
    // reported, one of 32 passes.
    if (s.paymentKey.empty()) return {};
    if (s.paymentKey.size() < DesktopStore::kMinPaymentKey)
        return "paymentReceiptKey is shorter than " + std::to_string(DesktopStore::kMinPaymentKey) +
               " characters";
    if (s.paymentKey == s.receiptKey || s.paymentKey == DesktopStore::kExampleKey)
        return "paymentReceiptKey must differ from desktopStoreReceiptKey";
    return {};
}

DesktopStore::DesktopStore(Context& ctx) : ctx_(ctx) {}

void DesktopStore::Register(Hub& hub) {
    using A = Hub::Access;
    // The handlers capture this, so the store must outlive their use by the hub. SignedIn access
    // is what lets them take p.userId as the owner in every query.
    hub.On("DeskStoreOrder", A::SignedIn, [this](Peer& p, std::string_view s) { Order(p, s); });
    hub.On("DeskStoreConfirm", A::SignedIn, [this](Peer& p, std::string_view s) { Confirm(p, s); });
    hub.On("DeskStoreConsume", A::SignedIn, [this](Peer& p, std::string_view s) { Consume(p, s); });
    hub.On("DeskStorePending", A::SignedIn, [this](Peer& p, std::string_view) { Pending(p); });
}

// Derived from the id rather than stored, so Pending hands out the same token that MarkPaid sent.
// The "token:" prefix keeps this HMAC apart from the one inside the order id, which uses the same
// key.
std::string DesktopStore::Token(const std::string& orderId) const {
    return HmacSha256Hex(ctx_.settings.receiptKey, "token:" + orderId).substr(0, 32);
}

void DesktopStore::Order(Peer& p, std::string_view payload) {
    // With exceptions turned off, malformed JSON gives a discarded value instead of throwing.
    auto j = nlohmann::json::parse(payload, nullptr, false);
    Json reply;
    reply["q"] = RequestNumber(j);
    std::string product = TextOf(j, "p");
    const Item* pack = ctx_.catalog.FindByProduct(product);
    Db& db = ctx_.store.Database();
    int64_t now = ctx_.mono();  // the lapse of an open order is a timer, not a date
    // Runs before any refusal, so even a refused request clears this account's lapsed orders. With
    // now at 5,000,000 a row created before 1,400,000 goes, and one created exactly then stays.
    db.Prepare("DELETE FROM desk_orders WHERE user_id = ? AND state = 'created' AND created < ?")
        .Bind(1, p.userId)
        .Bind(2, now - kOpenOrderMs)
        .Run();
    if (!Available()) {
        reply["e"] = "unavailable";
        ctx_.LogPeer(p, "desktop store: order refused, no payment side is configured");
    } else if (!pack || product.empty()) {
        reply["e"] = "unknown product";
        ctx_.LogPeer(p, "desktop store: order for an unknown product refused");
    } else {
        // A dialog left open (the app closed) leaves its order open; a new order replaces
        // the oldest beyond the bound.
        KeepNewestRows(db, "desk_orders", "order_id", "state = 'created'", "created", p.userId,
                       kMaxOpenOrders - 1);
        std::string order = MakeDesktopOrderId(ctx_.settings.receiptKey, p.userId,
                                               HexEncode(RandomBytes(8)), product);
        db.Prepare(
              "INSERT INTO desk_orders(order_id, user_id, product_id, state, created) VALUES(?, "
              "?, ?, 'created', ?)")
            .Bind(1, order)
            .Bind(2, p.userId)
            .Bind(3, product)
            .Bind(4, now)
            .Run();
        reply["o"] = order;
        reply["p"] = product;
        reply["price"] = pack->price;
        reply["coins"] = pack->value;
        reply["title"] = pack->name;
        ctx_.LogPeer(p, "desktop store: order created for " + product);
    }
    p.Send("DeskStoreOrder", Dump(reply));
}

void DesktopStore::Confirm(Peer& p, std::string_view payload) {
    auto j = nlohmann::json::parse(payload, nullptr, false);
    std::string order = TextOf(j, "o");
    // The is_object test comes first because value() throws on anything else. A missing "ok"
    // counts as false, which cancels the order.
    bool pay = j.is_object() && j.value("ok", false);
    Json reply;
    reply["o"] = order;
    Db& db = ctx_.store.Database();
    // Matching owner and state here means another account's order, or one already paid or
    // cancelled, gets the same answer as an unknown one.
    auto s = db.Prepare(
        "SELECT product_id FROM desk_orders WHERE order_id = ? AND user_id = ? AND state = "
        "'created'");
    s.Bind(1, order).Bind(2, p.userId);
    if (!s.Step()) {
        reply["e"] = "no such open order";
        ctx_.LogPeer(p, "desktop store: confirmation of an unknown order refused");
    } else if (!pay) {
        db.Prepare("UPDATE desk_orders SET state = 'cancelled' WHERE order_id = ?")
            .Bind(1, order)
            .Run();
        reply["e"] = "cancelled";
        ctx_.LogPeer(p, "desktop store: order cancelled");
        // Must follow the update, since the trimming inside counts rows already in state
        // 'cancelled'.
        KeepCancelled(p, order);
    } else if (SelfConfirms()) {
        reply = MarkPaid(order, s.Text(0));
        ctx_.LogPeer(p, "desktop store: order paid in the development dialog");
    } else {
        // The player's word is not a payment: only the payment side's receipt is. The order
        // stays open for a receipt or the host's `paid`.
        std::string product = s.Text(0);
        // The row stores no price, so the receipt is checked against the catalogue's price at this
        // moment. A product no longer in the catalogue cannot be paid by receipt.
        const Item* pack = ctx_.catalog.FindByProduct(product);
        std::string receipt = TextOf(j, "r");
        if (receipt.empty()) {
            reply["e"] = "awaiting payment";
            ctx_.LogPeer(p, "desktop store: order not paid yet, no receipt");
        } else if (!pack || !VerifyPaymentReceipt(ctx_.settings.paymentKey, receipt, order, product,
                                                  p.userId, pack->price)) {
            reply["e"] = "receipt refused";
            ctx_.LogPeer(p, "desktop store: a receipt that does not verify refused");
        } else {
            reply = MarkPaid(order, product);
            ctx_.LogPeer(p, "desktop store: order paid by a signed receipt");
        }
    }
    p.Send("DeskStoreConfirm", Dump(reply));
}

// The state condition keeps a second call from moving paid_at, but the reply with its token is
// built whether or not a row changed. Callers must therefore have seen the order in state
// 'created' first.
Json DesktopStore::MarkPaid(const std::string& orderId, const std::string& productId) {
    ctx_.store.Database()
        .Prepare(
            "UPDATE desk_orders SET state = 'paid', paid_at = ? WHERE order_id = ? AND state = "
            "'created'")
        .Bind(1, ctx_.now())
        .Bind(2, orderId)
        .Run();
    Json reply;
    reply["o"] = orderId;
    reply["p"] = productId;
    reply["t"] = Token(orderId);
    return reply;
}

bool DesktopStore::Available() const {
    return ctx_.settings.PaymentsAvailable();
}

std::string DesktopStore::AdminOrders() {
    auto s = ctx_.store.Database().Prepare(
        "SELECT order_id, user_id, product_id, created FROM desk_orders WHERE state = 'created' "
        "AND created >= ? ORDER BY created DESC, rowid DESC LIMIT 100");
    s.Bind(1, ctx_.now() - kOpenOrderMs);
    std::string out;
    int n = 0;
    while (s.Step()) {
        // A product no longer in the catalogue is still listed, with price 0.
        const Item* pack = ctx_.catalog.FindByProduct(s.Text(2));
        out += s.Text(0) + " user " + std::to_string(s.Int(1)) + " " + s.Text(2) + " price " +
               std::to_string(pack ? pack->price : 0) + " made " +
               std::to_string((ctx_.now() - s.Int(3)) / 60000) + " min ago\n";
        ++n;
    }
    // Counts the lines printed, so it stops at the query's limit of 100.
    return out + "ok " + std::to_string(n) + " open orders\n";
}

std::string DesktopStore::AdminPaid(std::string_view rest) {
    std::string order(TrimAscii(rest));
    // An order id holds no blanks, so a second word means a mistyped command and nothing is
    // changed.
    if (order.empty() || order.find_first_of(" \t") != std::string::npos)
        return "error: paid ORDER\n";
    Db& db = ctx_.store.Database();
    auto s = db.Prepare("SELECT user_id, product_id, state FROM desk_orders WHERE order_id = ?");
    s.Bind(1, order);
    if (!s.Step()) return "error: no such order\n";
    int64_t user = s.Int(0);
    std::string product = s.Text(1), state = s.Text(2);
    // Needed before MarkPaid, which would hand out a token for a cancelled order as well.
    if (state != "created") return "error: the order is " + state + ", not open\n";
    Json reply = MarkPaid(order, product);
    // A client waiting on the order learns at once; one that is gone finds it among its
    // pending purchases at the next start.
    std::string text = Dump(reply);
    int told = 0;
    // An account may have several connections; each gets the same text. Zero told still leaves the
    // order paid.
    ctx_.hub.ForUser(user, [&](Peer& p) {
        p.Send("DeskStoreConfirm", text);
        ++told;
    });
    Log("admin: store order of user " + std::to_string(user) + " for " + product + " marked paid");
    return "ok paid, " + std::to_string(told) + " connections told\n";
}

void DesktopStore::Consume(Peer& p, std::string_view payload) {
    auto j = nlohmann::json::parse(payload, nullptr, false);
    std::string order = TextOf(j, "o");
    Db& db = ctx_.store.Database();
    db.Prepare(
          "UPDATE desk_orders SET state = 'consumed' WHERE order_id = ? AND user_id = ? AND "
          "state = 'paid'")
        .Bind(1, order)
        .Bind(2, p.userId)
        .Run();
    Json reply;
    reply["o"] = order;
    // Changes() reports the latest update, so no other write may come between. Consuming twice, or
    // consuming another account's order, changes 0 rows and gives this error.
    if (db.Changes() == 0) reply["e"] = "not a paid order";
    p.Send("DeskStoreConsume", Dump(reply));
}

void DesktopStore::Pending(Peer& p) {
    // Oldest payment first, 50 at a time; later ones move into the list as earlier ones are
    // consumed.
    auto s = ctx_.store.Database().Prepare(
        "SELECT order_id, product_id FROM desk_orders WHERE user_id = ? AND state = 'paid' ORDER "
        "BY paid_at LIMIT 50");
    s.Bind(1, p.userId);
    Json list = Json::array();
    while (s.Step()) {
        Json o;
        o["o"] = s.Text(0);
        o["p"] = s.Text(1);
        o["t"] = Token(o["o"].get<std::string>());
        list.push_back(std::move(o));
    }
    Json reply;
    reply["list"] = std::move(list);
    p.Send("DeskStorePending", Dump(reply));
}

// The id's HMAC is checked before the database is asked. A consumed order still counts as paid,
// and nothing is recorded here, so repeated calls give the same answer.
bool DesktopStore::IsPaid(int64_t user, const std::string& orderId, const std::string& productId) {
    if (!VerifyDesktopReceipt(ctx_.settings.receiptKey, user, orderId, productId)) return false;
    auto s = ctx_.store.Database().Prepare(
        "SELECT 1 FROM desk_orders WHERE order_id = ? AND user_id = ? AND product_id = ? AND "
        "state IN ('paid', 'consumed')");
    s.Bind(1, orderId).Bind(2, user).Bind(3, productId);
    return s.Step();
}

void DesktopStore::KeepCancelled(Peer& p, const std::string& order) {
    // Cancelling is free and can be repeated for ever: a cancelled order stays only within
    // the stored-event quota, and an account keeps only its newest few.
    Db& db = ctx_.store.Database();
    // The row is already marked cancelled at this point, so going over the quota deletes it.
    // LogRefusal decides whether the refusal is logged, which keeps repeated cancelling from
    // filling the log.
    if (std::string why; !ctx_.quotas->AllowStoredEvent(p, ctx_.mono(), why)) {
        db.Prepare("DELETE FROM desk_orders WHERE order_id = ?").Bind(1, order).Run();
        if (ctx_.quotas->LogRefusal(p, ctx_.mono()))
            ctx_.LogPeer(p, "desktop store: cancelled order not kept: " + why + kQuietMinute);
        return;
    }
    // A limit of zero or less turns the trimming off.
    if (int keep = ctx_.settings.limits.cancelledOrdersPerAccount; keep > 0)
        KeepNewestRows(db, "desk_orders", "order_id", "state = 'cancelled'", "created", p.userId,
                       keep);
}

}  // namespace devserver
