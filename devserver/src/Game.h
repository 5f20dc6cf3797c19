// The game server without its sockets: settings, catalogue, store, the handler map and
// the modules that fill it. The network layer and the tests feed it messages.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <random>
#include <string>

#include "Catalog.h"
#include "Hub.h"
#include "Settings.h"
#include "Store.h"

namespace devserver {

using Json = nlohmann::ordered_json;

// Compact JSON text; invalid UTF-8 can never reach it, but would be replaced, not thrown.
std::string Dump(const Json& j);
// A request's text field, empty when it is missing or not a text.
std::string TextOf(const nlohmann::json& j, const char* key);
// The request number "q" a reply echoes so the client can pair them; 0 when there is none.
int64_t RequestNumber(const nlohmann::json& j);

class Quotas;

// What every module shares.
struct Context {
    Settings& settings;
    const Catalog& catalog;
    Store& store;
    Hub& hub;
    std::function<int64_t()> now;  // wall clock: milliseconds since the Unix epoch
    // Monotonic milliseconds for timers, cooldowns, rate windows and expiries: a step of
    // the wall clock must neither stall a round nor refill a quota. Days follow `now`.
    std::function<int64_t()> mono;
    std::mt19937_64 rng;
    bool seeded = false;
    // Sent at every sign-in and never changed while running, so written once.
    std::string catalogueText, gameSettingsText;
    Quotas* quotas = nullptr;  // owned by the Game

    const Rules& rules() const { return settings.rules; }
    // A line about the peer, within its share of log lines (Quotas::AllowLog).
    void LogPeer(Peer& p, std::string_view what) const;
    // A "Message" box with one of the settings' texts.
    void Tell(Peer& p, const std::string& textKey) const;
    void Popup(Peer& p, const std::string& textKey) const;
    bool IsModerator(int64_t user);
    // A random number of `digits` decimal digits, from the seed when one was given.
    int RandomCode(int digits);
    // Uniform in [0, n), from the seed when one was given, else from the system's source.
    int RandomBelow(int n);

    Account Settled(int64_t user);  // throws when the account is gone
    using ModeStatsArray = std::array<ModeStats, Store::kModes>;
    Json UserJson(const Account& a) { return UserJson(a, store.Stats(a.id)); }
    Json UserJson(const Account& a, const ModeStatsArray& stats);
    Json OwnedItemsJson(int64_t user);
    Json ValuesJson(const Account& a);
    Json ScoresJson(int64_t user) { return ScoresJson(store.Stats(user)); }
    Json ScoresJson(const ModeStatsArray& stats);
    void SendValues(Peer& p, int64_t user);
    int64_t WheelLeftMs(const Account& a) const;
};

class Accounts;
namespace match {
class Matches;
class MatchTimers;
struct MatchData;
}  // namespace match
class Economy;
class Social;
class Admin;

class Game {
  public:
    // `mono` defaults to `clock`, which suits tests with one manual clock. The match rules
    // and word lists are read from the settings' data folder unless `matchData` gives them.
    Game(Settings settings, Catalog catalog, const std::string& dbPath,
         std::function<int64_t()> clock, std::optional<uint64_t> seed,
         std::function<int64_t()> mono = nullptr,
         std::shared_ptr<const match::MatchData> matchData = nullptr);
    ~Game();

    Hub& GetHub() { return hub_; }
    Store& GetStore() { return store_; }
    Admin& GetAdmin() { return *admin_; }
    Context& GetContext() { return ctx_; }
    // Matches: rooms, queues and bots; the network layer drives their timers.
    match::Matches& GetMatches() { return *matches_; }
    match::MatchTimers& GetMatchTimers();
    // Called by the network layer when a connection ends.
    void Disconnected(Peer& peer);

  private:
    // A handler failed on the database: the answer the client shows.
    void StorageFailed(Peer& p, std::string_view event);
    Settings settings_;
    Catalog catalog_;
    Store store_;
    Hub hub_;
    Context ctx_;
    std::unique_ptr<Quotas> quotas_;
    std::unique_ptr<Accounts> accounts_;
    std::unique_ptr<Economy> economy_;
    std::unique_ptr<Social> social_;
    std::unique_ptr<Admin> admin_;
    std::unique_ptr<match::Matches> matches_;
};

int64_t SystemNowMs();
// Monotonic milliseconds that start at the wall clock's reading when first asked.
int64_t SteadyNowMs();

}  // namespace devserver
