/*
 * Turns shop, wheel, video and store-purchase events into changes to an account's coins, pens and
 * items. The handlers look up what the request names in the catalogue or the rules, so prices and
 * prizes do not come from the client. Most of them then give Store::Update a callback that first
 * checks and then changes the account. A callback that returns false means refusal, and variables
 * it captured by reference tell the handler which refusal to report. New balances are sent only
 * after the update, because Context::SendValues reads the account again from the store.
 */
#include "Economy.h"

#include "Text.h"

namespace devserver {

namespace {
// Item ids arrive as plain decimal text.
const Item* ItemFrom(const Context& ctx, std::string_view payload) {
    auto id = ParseInt(payload);
    // The range is checked before the cast to int, so a huge number cannot be narrowed into some
    // other item's id. Text that is no number, an id out of range and an id the catalogue lacks
    // all give the caller the same null.
    if (!id || *id < 0 || *id > 100000) return nullptr;
    return ctx.catalog.Find(int(*id));
}

// Gives the inclusive id span passed to Tx::Select along with the chosen item. Every type but
// kAvatar gets the second span, so callers must sort out pens and coin packs first, as Purchase
// and ChangeCurrency do.
std::pair<int, int> RangeOf(int type) {
    return type == kAvatar ? std::pair{0, 23} : std::pair{30, 33};
}

}  // namespace

// Every event here needs a sign-in, so the handlers can use p.userId without testing for 0. The
// handlers keep this object's address, so it must live as long as the hub may dispatch to them.
void Economy::Register(Hub& hub) {
    using A = Hub::Access;
    auto bind = [this](void (Economy::*f)(Peer&, std::string_view)) {
        return [this, f](Peer& p, std::string_view s) { (this->*f)(p, s); };
    };
    hub.On("Purchase", A::SignedIn, bind(&Economy::Purchase));
    hub.On("ChangeCurrency", A::SignedIn, bind(&Economy::ChangeCurrency));
    hub.On("BuyPen", A::SignedIn, bind(&Economy::BuyPen));
    hub.On("UseWheel", A::SignedIn, bind(&Economy::UseWheel));
    // This only reports the time left. The video itself is claimed later, when UseWheel is asked
    // for a spin.
    hub.On("VideoWheel", A::SignedIn, [this](Peer& p, std::string_view) { SendWheelTime(p); });
    hub.On("VideoCoin", A::SignedIn, [this](Peer& p, std::string_view) { Video(p, false); });
    hub.On("VideoExtraCoin", A::SignedIn, [this](Peer& p, std::string_view) { Video(p, true); });
    hub.On("PurchaseIAP", A::SignedIn, bind(&Economy::PurchaseIap));
    ads_.Register(hub);
    desk_.Register(hub);
    hub.On("CancelBazaarPayPurchase", A::SignedIn, [this](Peer& p, std::string_view) {
        // This server never starts a web payment, so there is nothing to cancel.
        ctx_.LogPeer(p, "CancelBazaarPayPurchase: no web payment pending");
    });
}

void Economy::SendOwned(Peer& p) {
    Json j;
    j["currencies"] = ctx_.OwnedItemsJson(p.userId);
    p.Send("UpdateCurrencies", Dump(j));
}

// Division drops the part of a second: 61500 ms left is sent as 61.
void Economy::SendWheelTime(Peer& p) {
    Account a = ctx_.Settled(p.userId);
    p.Send("UpdateWheelTime", std::to_string(ctx_.WheelLeftMs(a) / 1000));
}

void Economy::Purchase(Peer& p, std::string_view payload) {
    const Item* item = ItemFrom(ctx_, payload);
    if (!item) {
        ctx_.LogPeer(p, "Purchase of an unknown item refused");
        p.Send("FuckOffTheReceipt", "");
        return;
    }
    std::string why;
    // All the checks sit in the same callback as the payment and return before the first change,
    // so a refused purchase leaves the account as it was.
    bool ok = ctx_.store.Update(
        p.userId, ctx_.now(), "purchase", item->id, [&](Account& a, Store::Tx& tx) {
            if (item->type == kCoin) {
                why = "coin packs are bought through the store or a video";
                return false;
            }
            // Only avatars and keyboards are limited to one each; pen packs can be bought again
            // and again.
            if ((item->type == kAvatar || item->type == kKeyboard) && tx.Owns(item->id)) {
                why = "already owned";
                return false;
            }
            if (a.coin < item->price) {
                why = "not enough coins";
                return false;
            }
            // A pack that does not fit is refused whole, not cut down. With a maximum of 100, an
            // account with 95 pens cannot buy a pack of 10 and keeps its coins.
            if (item->type == kPen && a.pen + item->value > ctx_.rules().maxPens) {
                why = "pen balance full";
                return false;
            }
            a.coin -= item->price;
            if (item->type == kPen) {
                a.pen += item->value;
            } else {
                tx.Grant(item->id);
                // A bought avatar or keyboard is put in use at once, as the shop shows it.
                auto [lo, hi] = RangeOf(item->type);
                tx.Select(item->id, lo, hi);
            }
            return true;
        });
    if (!ok) {
        ctx_.LogPeer(p, "Purchase of " + std::to_string(item->id) + " refused: " + why);
        p.Send("FuckOffTheReceipt", "");
        return;
    }
    ctx_.LogPeer(p, "bought item " + std::to_string(item->id));
    p.Send("Purchase", "Ok");
    // Pens do not appear in the owned list, so after a pen purchase the new balances are enough.
    if (item->type == kAvatar || item->type == kKeyboard) SendOwned(p);
    ctx_.SendValues(p, p.userId);
}

// Puts an item the account already owns in use; no coins or pens move, so the reply carries the
// item list and no balances.
void Economy::ChangeCurrency(Peer& p, std::string_view payload) {
    const Item* item = ItemFrom(ctx_, payload);
    if (!item || (item->type != kAvatar && item->type != kKeyboard)) {
        ctx_.LogPeer(p, "ChangeCurrency of an unknown or unselectable item refused");
        p.Send("FuckOffTheReceipt", "");
        return;
    }
    bool ok =
        ctx_.store.Update(p.userId, ctx_.now(), "select", item->id, [&](Account&, Store::Tx& tx) {
            // Ownership is tested inside the update that makes the selection, so both work on the
            // same state.
            if (!tx.Owns(item->id)) return false;
            auto [lo, hi] = RangeOf(item->type);
            tx.Select(item->id, lo, hi);
            return true;
        });
    if (!ok) {
        ctx_.LogPeer(p, "ChangeCurrency of an item not owned refused");
        p.Send("FuckOffTheReceipt", "");
        return;
    }
    p.Send("ChangeCurrency", "Ok");
    SendOwned(p);
}

void Economy::BuyPen(Peer& p, std::string_view payload) {
    const Item* item = ItemFrom(ctx_, payload);
    if (!item || item->type != kPen) {
        ctx_.LogPeer(p, "BuyPen of an unknown pen pack ignored");
        return;
    }
    // Tells the two refusals apart after the update. Coins are checked first, so an account that
    // is both short of coins and full of pens leaves this false and hears NotEnoughCoins.
    bool full = false;
    bool ok =
        ctx_.store.Update(p.userId, ctx_.now(), "buypen", item->id, [&](Account& a, Store::Tx&) {
            if (a.coin < item->price) return false;
            if (a.pen + item->value > ctx_.rules().maxPens) {
                full = true;
                return false;
            }
            a.coin -= item->price;
            a.pen += item->value;
            return true;
        });
    if (full) {
        ctx_.LogPeer(p, "BuyPen refused: pen balance full");
        ctx_.Tell(p, "pensFull");
        return;
    }
    ctx_.LogPeer(p, std::string("BuyPen ") + (ok ? "Ok" : "NotEnoughCoins"));
    p.Send("BuyPen", ok ? "Ok" : "NotEnoughCoins");
    if (ok) ctx_.SendValues(p, p.userId);
}

void Economy::UseWheel(Peer& p, std::string_view) {
    // The server draws the sector: a number the client sends is not a prize it may name.
    const Rules& r = ctx_.rules();
    // Read once, so the test for a free spin and the start of the next waiting period use the same
    // instant.
    int64_t now = ctx_.now();
    const char* kind = "";
    // Drawn before the update because the sector is also one of its arguments. A refused request
    // has drawn one too, but it is not paid or sent.
    const int sector = ctx_.RandomBelow(int(r.wheel.size()));
    bool ok = ctx_.store.Update(p.userId, now, "wheel", sector, [&](Account& a, Store::Tx&) {
        // The free spin goes first, so a watched video is not claimed while a free spin is due.
        // Taking it sets wheelVideo again, which allows one video spin until the next free one.
        if (now >= a.wheelFreeAt) {
            kind = "free";
            a.wheelFreeAt = now + r.wheelPeriodMs;
            a.wheelVideo = true;
        } else if (a.wheelVideo && AdInventory::ClaimWatchedVideo(ctx_.store.Database(), p.userId,
                                                                  "wheel", ctx_.mono())) {
            // The video spin follows a wheel video this account watched to its end.
            kind = "video";
            a.wheelVideo = false;
        } else {
            return false;
        }
        const WheelPrize prize = r.wheel[size_t(sector)];
        // Pens beyond the wheel's ceiling are paid out as coins.
        int64_t room = std::max<int64_t>(0, r.wheelMaxPens - a.pen);
        // With a ceiling of 50, a balance of 48 and a prize of 5 pens, room is 2: two pens are
        // added and the other three become 3 * wheelCoinsPerExtraPen coins. A balance already
        // above the ceiling gives room 0, not a negative number that would take pens away.
        int64_t pens = std::min<int64_t>(prize.pens, room);
        a.pen += pens;
        a.coin = std::min(r.maxCoins,
                          a.coin + prize.coins + (prize.pens - pens) * r.wheelCoinsPerExtraPen);
        return true;
    });
    if (!ok) {
        ctx_.LogPeer(p, "UseWheel refused: no spin available");
        p.Send("UseWheel", "NotAvailable");
        SendWheelTime(p);
        return;
    }
    ctx_.LogPeer(p, std::string("wheel ") + kind + " spin, sector " + std::to_string(sector));
    // The answer names the sector paid; the client's wheel comes to rest on it.
    p.Send("UseWheel", std::to_string(sector));
    ctx_.SendValues(p, p.userId);
    SendWheelTime(p);
}

// Both video rewards share this code; `extra` picks the amount, the daily limit, the counter pair
// and the kind of video to claim. The request's payload plays no part.
void Economy::Video(Peer& p, bool extra) {
    const Rules& r = ctx_.rules();
    const Item* pack = ctx_.catalog.VideoCoinPack();
    int coins = extra ? r.extraCoinAmount : (pack ? pack->value : 0);
    int limit = extra ? r.extraCoinDailyLimit : r.videoCoinDailyLimit;
    // Whole days since the Unix epoch, so the count starts anew at midnight UTC: 172800000 ms is
    // the first instant of day 2.
    int64_t day = ctx_.now() / (24 * 3600 * 1000);
    int64_t now = ctx_.mono();  // the video's claim window
    // Starts true because the limit check returns before any claim is tried; a refusal for the
    // limit would otherwise be reported as an unwatched video.
    bool watched = true;
    bool ok =
        ctx_.store.Update(p.userId, ctx_.now(), extra ? "videoextra" : "video",
                          extra ? 0 : (pack ? pack->id : 0), [&](Account& a, Store::Tx&) {
                              int64_t& d = extra ? a.extraDay : a.videoDay;
                              int& count = extra ? a.extraCount : a.videoCount;
                              // Only a later day starts a new count: a clock set
                              // back into a counted day pays that day no more.
                              if (day > d) {
                                  d = day;
                                  count = 0;
                              }
                              // Checked before the claim, so a request over the limit does not use
                              // up a watched video.
                              if (count >= limit) return false;
                              // Paid only for a video served to this account and
                              // watched to its end, once per video.
                              watched = AdInventory::ClaimWatchedVideo(
                                  ctx_.store.Database(), p.userId, extra ? "extra" : "coin", now);
                              if (!watched) return false;
                              ++count;
                              // The sum stops at maxCoins: with a maximum of 1000, 990 coins plus
                              // 50 gives 1000.
                              a.coin = std::min(r.maxCoins, a.coin + coins);
                              return true;
                          });
    const std::string name = extra ? "VideoExtraCoin" : "VideoCoin";
    if (!ok && !watched) {
        ctx_.LogPeer(p, name + " refused: no video watched to its end");
        return;
    }
    if (!ok) {
        ctx_.LogPeer(p, name + " refused: daily limit");
        ctx_.Popup(p, "videoLimit");
        return;
    }
    ctx_.LogPeer(p, std::string(extra ? "VideoExtraCoin" : "VideoCoin") + " credited");
    ctx_.SendValues(p, p.userId);
}

void Economy::PurchaseIap(Peer& p, std::string_view payload) {
    // Parsing with exceptions off turns broken JSON into a value that is no object. Every text
    // below is then empty, and the empty order is refused like any other bad request.
    auto j = nlohmann::json::parse(payload, nullptr, false);
    auto text = [&](const char* k) -> std::string {
        if (!j.is_object() || !j.contains(k) || !j[k].is_string()) return {};
        return j[k].get<std::string>();
    };
    std::string order = text("O"), product = text("P"), store = text("S");
    const Item* pack = ctx_.catalog.FindByProduct(product);
    // The cheap checks come first, so the desk is asked only about a named order for a known
    // product. The store name is free text from the client, hence its limit of 64 bytes and the
    // UTF-8 test before it is passed on.
    if (order.empty() || !pack || store.size() > 64 || !IsValidUtf8(store) ||
        !desk_.IsPaid(p.userId, order, product)) {
        ctx_.LogPeer(p,
                     "PurchaseIAP refused: not a paid order of this account for a known product");
        p.Send("IsPurchaseSucceed", "Refused");
        return;
    }
    IapResult r = ctx_.store.CreditIap(p.userId, order, product, store, pack->value, ctx_.now());
    if (r == IapResult::Foreign) {
        ctx_.LogPeer(p, "PurchaseIAP refused: order belongs to another account");
        p.Send("IsPurchaseSucceed", "Refused");
        return;
    }
    ctx_.LogPeer(p, r == IapResult::Credited ? "PurchaseIAP credited"
                                             : "PurchaseIAP repeated, nothing credited");
    // A repeated order is also answered Ok, though nothing is credited again, so a client that
    // missed the first answer can finish its purchase.
    p.Send("IsPurchaseSucceed", "Ok");
    ctx_.SendValues(p, p.userId);
}

}  // namespace devserver
