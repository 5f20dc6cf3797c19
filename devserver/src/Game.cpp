/*
 * Puts the game together from its parts and implements the Context helpers they share. The Game
 * constructor builds settings, catalogue, store and context, then creates the modules on that one
 * context and lets them register their events with the hub. From then on, messages reach the
 * modules through the hub, and the modules use Context for logging, random numbers, settled
 * accounts and the JSON sent to clients. Game also handles two events that cross modules: a lost
 * connection and a handler that failed on the database.
 */
#include "Game.h"

#include <chrono>
#include <stdexcept>

#include "Accounts.h"
#include "Admin.h"
#include "Economy.h"
#include "Log.h"
#include "Quotas.h"
#include "Social.h"
#include "Text.h"
#include "match/Matches.h"

namespace devserver {

std::string Dump(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string TextOf(const nlohmann::json& j, const char* key) {
    // The key must be tested before j[key]: on a const JSON object, operator[] with a missing key
    // is undefined behaviour.
    if (!j.is_object() || !j.contains(key) || !j[key].is_string()) return {};
    return j[key].get<std::string>();
}

// Only a JSON integer counts; "7" in quotes or 7.0 gives 0.
int64_t RequestNumber(const nlohmann::json& j) {
    return j.is_object() && j.contains("q") && j["q"].is_number_integer() ? j["q"].get<int64_t>()
                                                                          : int64_t(0);
}

int64_t SystemNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Context::LogPeer(Peer& p, std::string_view what) const {
    // Without quotas set, every line is written; the Game constructor sets them before it creates
    // the modules.
    if (quotas && !quotas->AllowLog(p, mono())) return;
    std::string line = "conn " + std::to_string(p.id);
    if (p.userId) line += " user " + std::to_string(p.userId);
    line += ' ';
    line += what;
    Log(line);
}

void Context::Tell(Peer& p, const std::string& key) const {
    p.Send("Message", settings.Text(key));
}

void Context::Popup(Peer& p, const std::string& key) const {
    p.Send("PopupMessage", settings.Text(key));
}

bool Context::IsModerator(int64_t user) {
    // User 0 is a connection not signed in and is turned away before either list is consulted.
    return user != 0 && (settings.moderators.count(user) > 0 || store.IsModerator(user));
}

// The loop builds the smallest and largest number of that length: 4 digits give 1000 to 9999, so a
// code has no leading zero. More than 9 digits would overflow a 32-bit int.
int Context::RandomCode(int digits) {
    int lo = 1, hi = 9;
    for (int i = 1; i < digits; ++i) {
        lo *= 10;
        hi = hi * 10 + 9;
    }
    if (seeded) return std::uniform_int_distribution<int>(lo, hi)(rng);
    std::string bytes = RandomBytes(8);
    uint64_t v = 0;
    for (char c : bytes) v = (v << 8) | uint8_t(c);
    return lo + int(v % uint64_t(hi - lo + 1));
}

int Context::RandomBelow(int n) {
    if (n <= 1) return 0;
    if (seeded) return std::uniform_int_distribution<int>(0, n - 1)(rng);
    // Rejection keeps it uniform for any n, not only powers of two.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % uint64_t(n);
    // The limit is a multiple of n, and draws at or above it are thrown away. With one byte and n
    // = 10 it would be 250: keeping 250 to 255 would make 0 to 5 come up more often than 6 to 9.
    for (;;) {
        std::string bytes = RandomBytes(8);
        uint64_t v = 0;
        for (char c : bytes) v = (v << 8) | uint8_t(c);
        if (v < limit) return int(v % uint64_t(n));
    }
}

// Loads the account and brings its pens up to the present before returning a copy, so callers do
// not show a stale balance. In a handler, the exception for a missing account ends in
// Hub::Dispatch, which logs it.
Account Context::Settled(int64_t user) {
    auto a = store.Load(user);
    if (!a) throw std::runtime_error("account " + std::to_string(user) + " not found");
    store.SettlePens(*a, now());
    return *a;
}

int64_t Context::WheelLeftMs(const Account& a) const {
    return std::max<int64_t>(0, a.wheelFreeAt - now());
}

Json Context::OwnedItemsJson(int64_t user) {
    auto list = Json::array();
    for (const auto& owned : store.Items(user)) {
        const Item* it = catalog.Find(owned.id);
        // Items the catalogue no longer knows, and types that cannot be selected, are left out.
        if (!it || (it->type != kAvatar && it->type != kKeyboard)) continue;
        list.push_back(Catalog::OwnedJson(*it, owned.selected));
    }
    Json doc;
    doc["list"] = std::move(list);
    return doc;
}

Json Context::UserJson(const Account& a, const ModeStatsArray& stats) {
    // One reading serves both the wheel and the pen countdown, so they agree with each other.
    int64_t t = now();
    int64_t score = 0;
    for (const auto& m : stats) score += m.score;
    Json j;
    j["result"] = "ok";
    j["nickName"] = a.nickname;
    j["coin"] = a.coin;
    j["pen"] = a.pen;
    // The modes are summed in 64 bits and only the total is capped, at 2147483647.
    j["score"] = std::min<int64_t>(score, INT32_MAX);
    j["wheelTime"] = TimeSpanText(std::max<int64_t>(0, a.wheelFreeAt - t));
    j["guest"] = a.guest;
    j["nextPenTime"] = TimeSpanText(store.NextPenMs(a, t));
    j["chargePenTime"] = TimeSpanText(rules().chargePenMs);
    j["currencies"] = OwnedItemsJson(a.id);
    j["signup"] = !a.phone.empty();
    return j;
}

// Reports the pens as they stand in `a`, so the account should be settled first, as SendValues
// does.
Json Context::ValuesJson(const Account& a) {
    Json j;
    j["coin"] = a.coin;
    j["pen"] = a.pen;
    j["nextPenTime"] = TimeSpanText(store.NextPenMs(a, now()));
    j["chargePenTime"] = TimeSpanText(rules().chargePenMs);
    return j;
}

Json Context::ScoresJson(const ModeStatsArray& stats) {
    auto one = [&](int mode) {
        const ModeStats& s = stats[mode];
        // Keeps each counter within 16 unsigned bits: 70000 is sent as 65535 and -3 as 0, where a
        // plain cast would wrap.
        auto u16 = [](int64_t v) { return std::clamp<int64_t>(v, 0, 65535); };
        Json j;
        j["GM"] = mode;
        j["WC"] = u16(s.win);
        j["LC"] = u16(s.lose);
        j["EC"] = u16(s.equal);
        j["GS"] = u16(s.started);
        j["S"] = u16(s.score);
        j["GR"] = u16(s.rank);
        // Average time per win: 90000 ms over 3 wins gives 30 seconds. No wins gives 0 and avoids
        // a division by zero.
        j["WT"] = TimeSpanText(s.win > 0 ? s.winTimeMs / s.win : 0);
        j["PL5MS"] = std::clamp<int64_t>(s.last5, 0, 255);
        return j;
    };
    Json doc;
    doc["S"] = one(0);  // speed mode
    doc["N"] = one(1);  // classic mode
    return doc;
}

void Context::SendValues(Peer& p, int64_t user) {
    p.Send("UpdateValues", Dump(ValuesJson(Settled(user))));
}

int64_t SteadyNowMs() {
    using namespace std::chrono;
    // Counted from the wall clock at start, so that monotonic times kept in the database
    // (ad videos, open orders) still compare sensibly after a restart or a reboot.
    static const int64_t wallAtStart = SystemNowMs();
    // Both statics are set on the first call only; later calls add the steady time passed since
    // then. If the wall clock read 1000000 at first, 250 ms later the result is 1000250, even if
    // the wall clock was moved meanwhile.
    static const steady_clock::time_point steadyAtStart = steady_clock::now();
    return wallAtStart + duration_cast<milliseconds>(steady_clock::now() - steadyAtStart).count();
}

// Members are initialised in the order the class declares them: the store needs the moved-in rules
// and catalogue, and the context holds references to all of these. The modules come last and so
// are destroyed first, while the context they refer to still exists.
Game::Game(Settings settings, Catalog catalog, const std::string& dbPath,
           std::function<int64_t()> clock, std::optional<uint64_t> seed,
           std::function<int64_t()> mono, std::shared_ptr<const match::MatchData> matchData)
    : settings_(std::move(settings)),
      catalog_(std::move(catalog)),
      store_(dbPath, settings_.rules, catalog_.DefaultAvatar(), catalog_.DefaultKeyboard()),
      ctx_{settings_,
           catalog_,
           store_,
           hub_,
           clock,
           mono ? std::move(mono) : clock,
           std::mt19937_64(seed.value_or(0)),
           seed.has_value(),
           {},
           {},
           nullptr} {
    // Quotas needs the store, so it is made after the context, whose pointer starts null and is
    // filled in here before any module can log.
    quotas_ = std::make_unique<Quotas>(settings_.limits, store_);
    ctx_.quotas = quotas_.get();
    hub_.mayLog = [this](Peer& p) { return quotas_->AllowLog(p, ctx_.mono()); };
    // Both texts are fixed here once, so later changes to the catalogue or settings would not show
    // in them.
    ctx_.catalogueText = Dump(catalog_.ToJson());
    ctx_.gameSettingsText = Dump(settings_.gameSettings);
    accounts_ = std::make_unique<Accounts>(ctx_);
    economy_ = std::make_unique<Economy>(ctx_);
    social_ = std::make_unique<Social>(ctx_);
    admin_ = std::make_unique<Admin>(ctx_);
    hub_.onStorageFailure = [this](Peer& p, std::string_view event) { StorageFailed(p, event); };
    accounts_->Register(hub_);
    economy_->Register(hub_);
    social_->Register(hub_);
    // Admin gets callbacks into Economy's parts, so it does not need to know Economy itself.
    admin_->adsCommand = [this](std::string_view rest) { return economy_->Ads().Admin(rest); };
    admin_->ordersCommand = [this] { return economy_->Desk().AdminOrders(); };
    admin_->paidCommand = [this](std::string_view rest) {
        return economy_->Desk().AdminPaid(rest);
    };
    social_->PrepareBoards();
    accounts_->afterSignIn = [this](Peer& p) { social_->SendLeaderboards(p); };
    // Matches: rules and word lists beside settings.json.
    if (!matchData) matchData = match::MatchData::Load(settings_.dataDir, settings_.fast);
    matches_ = std::make_unique<match::Matches>(ctx_, std::move(matchData));
    matches_->Register(hub_);
    // A match cut short by a crash or a kill left its entries open with the pens paid.
    int64_t refunded = matches_->Records().RefundOpenEntries(ctx_.now(), ctx_.rules().maxPens);
    if (refunded > 0)
        Log("closed " + std::to_string(refunded) +
            " match entries left open by the last run; their pens were given back");
}

// Defined here because the header only forward-declares the module classes, and unique_ptr needs
// the complete type to delete one.
Game::~Game() = default;

match::MatchTimers& Game::GetMatchTimers() {
    return matches_->Timers();
}

void Game::Disconnected(Peer& peer) {
    // The hub must forget the connection whatever the database does, or it would be used
    // after it is gone.
    try {
        // The match is told first, while the hub still lists the peer.
        matches_->Disconnected(peer);
    } catch (const std::exception& e) {
        Log("conn " + std::to_string(peer.id) + " leaving its match failed: " + e.what());
    }
    hub_.Detach(peer);
}

// Events not named here get only the message box. A failed sign-in is answered with an error only
// if the connection is still signed out.
void Game::StorageFailed(Peer& p, std::string_view event) {
    // Where the client waits for a verdict it gets its usual refusal (a purchase stays in
    // its retry queue); every failure also says why in the player's words.
    if (event == "PurchaseIAP")
        p.Send("IsPurchaseSucceed", "Refused");
    else if (event == "Purchase" || event == "ChangeCurrency")
        p.Send("FuckOffTheReceipt", "");
    else if ((event == "SignIn" || event == "ReSignIn") && p.userId == 0)
        p.Send("SignIn", "SignInError");
    ctx_.Tell(p, "storageFull");
}

}  // namespace devserver
