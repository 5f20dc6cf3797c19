#include "DesktopStore.h"

#include "Quotas.h"
#include "Text.h"

namespace devserver {

namespace {
bool ConstantTimeEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= unsigned(uint8_t(a[i]) ^ uint8_t(b[i]));
    return diff == 0;
}

std::string TextOf(const nlohmann::json& j, const char* key) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_string()) return {};
    return j[key].get<std::string>();
}

constexpr int64_t kOpenOrderMs = 3600 * 1000;  // an unconfirmed order lapses after an hour
}  // namespace

std::string MakeDesktopOrderId(std::string_view key, int64_t user, std::string_view nonce,
                               std::string_view productId) {
    std::string message =
        std::to_string(user) + ":" + std::string(nonce) + ":" + std::string(productId);
    return "DESK-" + std::string(nonce) + "-" + HmacSha256Hex(key, message).substr(0, 32);
}

bool VerifyDesktopReceipt(std::string_view key, int64_t user, std::string_view orderId,
                          std::string_view productId) {
    constexpr std::string_view kPrefix = "DESK-";
    if (orderId.size() > 128 || orderId.substr(0, kPrefix.size()) != kPrefix) return false;
    std::string_view rest = orderId.substr(kPrefix.size());
    size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return false;
    std::string_view nonce = rest.substr(0, dash);
    if (nonce.size() < 8 || nonce.size() > 64) return false;
    for (char c : nonce)
        if (!std::isalnum(uint8_t(c))) return false;
    return ConstantTimeEqual(MakeDesktopOrderId(key, user, nonce, productId), orderId);
}

void DesktopStore::CreateTables(Db& db) {
    db.ExecScript(R"sql(
CREATE TABLE IF NOT EXISTS desk_orders(order_id TEXT PRIMARY KEY, user_id INTEGER NOT NULL,
  product_id TEXT NOT NULL, state TEXT NOT NULL, created INTEGER NOT NULL, paid_at INTEGER);
CREATE INDEX IF NOT EXISTS desk_orders_user ON desk_orders(user_id, state);
)sql");
}

DesktopStore::DesktopStore(Context& ctx) : ctx_(ctx) {
    CreateTables(ctx_.store.Database());
}

void DesktopStore::Register(Hub& hub) {
    using A = Hub::Access;
    hub.On("DeskStoreOrder", A::SignedIn, [this](Peer& p, std::string_view s) { Order(p, s); });
    hub.On("DeskStoreConfirm", A::SignedIn, [this](Peer& p, std::string_view s) { Confirm(p, s); });
    hub.On("DeskStoreConsume", A::SignedIn, [this](Peer& p, std::string_view s) { Consume(p, s); });
    hub.On("DeskStorePending", A::SignedIn, [this](Peer& p, std::string_view) { Pending(p); });
}

std::string DesktopStore::Token(const std::string& orderId) const {
    return HmacSha256Hex(ctx_.settings.receiptKey, "token:" + orderId).substr(0, 32);
}

void DesktopStore::Order(Peer& p, std::string_view payload) {
    auto j = nlohmann::json::parse(payload, nullptr, false);
    Json reply;
    reply["q"] = j.is_object() && j.contains("q") && j["q"].is_number_integer()
                     ? j["q"].get<int64_t>()
                     : int64_t(0);
    std::string product = TextOf(j, "p");
    const Item* pack = ctx_.catalog.FindByProduct(product);
    Db& db = ctx_.store.Database();
    int64_t now = ctx_.now();
    db.Prepare("DELETE FROM desk_orders WHERE user_id = ? AND state = 'created' AND created < ?")
        .Bind(1, p.userId)
        .Bind(2, now - kOpenOrderMs)
        .Run();
    if (!pack || product.empty()) {
        reply["e"] = "unknown product";
        ctx_.LogPeer(p, "desktop store: order for an unknown product refused");
    } else {
        // A dialog left open (the app closed) leaves its order open; a new order replaces
        // the oldest beyond the bound.
        db.Prepare(
              "DELETE FROM desk_orders WHERE order_id IN (SELECT order_id FROM desk_orders "
              "WHERE user_id = ? AND state = 'created' ORDER BY created DESC, rowid DESC LIMIT "
              "-1 OFFSET ?)")
            .Bind(1, p.userId)
            .Bind(2, kMaxOpenOrders - 1)
            .Run();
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
    bool pay = j.is_object() && j.value("ok", false);
    Json reply;
    reply["o"] = order;
    Db& db = ctx_.store.Database();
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
        KeepCancelled(p, order);
    } else {
        reply["p"] = s.Text(0);
        db.Prepare("UPDATE desk_orders SET state = 'paid', paid_at = ? WHERE order_id = ?")
            .Bind(1, ctx_.now())
            .Bind(2, order)
            .Run();
        reply["t"] = Token(order);
        ctx_.LogPeer(p, "desktop store: order paid");
    }
    p.Send("DeskStoreConfirm", Dump(reply));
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
    if (db.Changes() == 0) reply["e"] = "not a paid order";
    p.Send("DeskStoreConsume", Dump(reply));
}

void DesktopStore::Pending(Peer& p) {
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
    if (std::string why; !ctx_.quotas->AllowStoredEvent(p, ctx_.mono(), why)) {
        db.Prepare("DELETE FROM desk_orders WHERE order_id = ?").Bind(1, order).Run();
        if (ctx_.quotas->LogRefusal(p, ctx_.mono()))
            ctx_.LogPeer(p, "desktop store: cancelled order not kept: " + why + kQuietMinute);
        return;
    }
    if (int keep = ctx_.settings.limits.cancelledOrdersPerAccount; keep > 0)
        db.Prepare(
              "DELETE FROM desk_orders WHERE order_id IN (SELECT order_id FROM desk_orders WHERE "
              "user_id = ? AND state = 'cancelled' ORDER BY created DESC, rowid DESC LIMIT -1 "
              "OFFSET ?)")
            .Bind(1, p.userId)
            .Bind(2, keep)
            .Run();
}

}  // namespace devserver
