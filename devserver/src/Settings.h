// The server's own rules and texts (data/settings.json) and its command line.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devserver {

struct WheelPrize {
    int coins = 0;
    int pens = 0;
};

struct Rules {
    int startCoins = 300;
    int startPens = 6;
    int maxRechargePens = 6;
    int64_t chargePenMs = 20 * 60 * 1000;
    int64_t wheelPeriodMs = 24 * 3600 * 1000;
    std::array<WheelPrize, 8> wheel{};  // by sector id
    int wheelMaxPens = 12;
    int wheelCoinsPerExtraPen = 40;
    int videoCoinDailyLimit = 10;
    int extraCoinDailyLimit = 3;
    int extraCoinAmount = 50;
    int freeNickChanges = 1;
    int nickChangeCost = 100;
    int maxNickChanges = 5;
    int nickMinChars = 2;
    int nickMaxChars = 20;
    int chatMaxChars = 300;
    int chatBacklog = 50;
    int chatBurst = 3;
    int64_t chatRefillMs = 3000;
    int64_t codeTtlMs = 5 * 60 * 1000;
    int codeAttempts = 3;
    int codeRequestsPerHour = 5;  // per phone number, so three tries per code stay a real bound
    int maxPens = 999;            // upper bound of a balance of pens
    int64_t maxCoins = 100000000;
};

// What one host or account may use up; 0 turns a cap off. Tests and load tools that open
// many connections from 127.0.0.1 raise or clear the per-address caps (`--limit`).
struct Limits {
    int connectionsPerAddress = 16;
    int64_t signInDeadlineMs = 5000;  // a connection that has not signed in by then is closed
    int guestsPerAddressPerMinute = 5;
    // "SendFeedback" and "ReportUser" together.
    int submissionsPerAccountPerMinute = 5;
    int submissionsPerAddressPerMinute = 20;
    int storedSubmissionsPerAccount = 200;
    // Coins the word puzzle pays one account in a UTC day of the server's clock.
    int puzzleCoinsPerAccountPerDay = 150;
    // Analytics events, review clicks and kept cancelled store orders together.
    int storedEventsPerAccountPerMinute = 30;
    int storedEventsPerAddressPerMinute = 120;
    int storedReviewClicksPerAccount = 10;
    int cancelledOrdersPerAccount = 10;  // the newest kept; older ones are deleted
    // Analytics are kept as counts per day and event name: this many names a day (the rest
    // count as "other"), this many days.
    int analyticsNamesPerDay = 50;
    int analyticsDays = 90;
    // Confirmation codes, each a paid SMS once a gateway is wired in. Hourly caps per
    // connection, account and address; one number gets one code per cooldown whoever asks.
    int codeRequestsPerConnection = 3;
    int codeRequestsPerAccountPerHour = 5;
    int codeRequestsPerAddressPerHour = 20;
    int64_t codeCooldownMs = 60 * 1000;
    // Signed-in connections: over an account's cap its newest sign-in replaces its oldest
    // connection; one address holds at most its cap (a household behind one router fits);
    // one that sends nothing, not even the client's Ping every 5 s, for idleMs is closed.
    int connectionsPerAccount = 4;
    int signedInPerAddress = 12;
    int64_t idleMs = 60000;
    // Log lines one connection and one address may cause a minute; the rest are counted and
    // told in one line.
    int logLinesPerConnectionPerMinute = 60;
    int logLinesPerAddressPerMinute = 300;
};

// The desktop store key shipped in data/settings.json: anyone has it.
inline constexpr std::string_view kExampleStoreKey = "devserver-desktop-store";

struct Settings {
    Rules rules;
    Limits limits;
    nlohmann::ordered_json gameSettings;  // the "HintData" record, keys in wire order
    std::map<std::string, std::string> texts;
    std::set<int64_t> moderators;
    std::set<std::string> markets;  // store names for which "MarketStatus" answers "true"
    std::string adsProvider;        // empty: answer "AdsData" with the client's own word
    std::string receiptKey;         // the desktop store's own key; never sent to anyone
    // Who says a store order was paid on a production server: the host's payment side, by a
    // receipt signed with `paymentKey` (never logged or sent), or the host on the console
    // (`paid ORDER`) when `storeConfirmByHand` is on. Neither: purchases are unavailable.
    std::string paymentKey;
    bool storeConfirmByHand = false;
    // A development server (--dev, --fast): the desktop store's dialog pays its own orders.
    bool dev = false;
    nlohmann::json adInventory;  // the desktop ad networks' zones and creatives
    nlohmann::ordered_json leaderboardReward;
    std::vector<std::string> nameColors;
    std::string moderatorColor = "#D32F2F";
    std::vector<int> frameScores;  // total score needed for frames 40, 41, ...
    int moderatorFrame = 47;
    std::vector<int> leaderboardPrizes;  // coins for places 1, 2, ...
    // Remote configuration values as texts by key: the league's countdown ("GetRemoteConfig")
    // and the desktop analytics service's remote values.
    nlohmann::ordered_json remoteConfig = nlohmann::ordered_json::object();
    // Matches: where settings.json was read (the match rules and word lists sit beside
    // it) and whether --fast timers are on.
    std::string dataDir;
    bool fast = false;

    // Throws std::runtime_error naming what is wrong.
    static Settings FromJson(const nlohmann::json& doc);
    static Settings Load(const std::string& path);
    // Shortens every timer for tests; a test server is a development server too.
    void MakeFast();
    const std::string& Text(const std::string& key) const;
    // A development server. The shipped example store key counts as one: a real server
    // refuses to start with it unless it runs in development mode.
    bool Development() const { return dev || receiptKey == kExampleStoreKey; }
    // Whether anything can pay a store order here at all.
    bool PaymentsAvailable() const {
        return Development() || !paymentKey.empty() || storeConfirmByHand;
    }
};

struct Options {
    std::string host = "127.0.0.1";
    uint16_t port = 3000;
    std::string db;  // default: DefaultDbPath()
    std::string dataDir;
    std::string logFile;  // empty: stderr
    std::optional<uint64_t> seed;
    bool fast = false;
    bool admin = false;
    bool dev = false;  // development mode: the shipped example store key is allowed
    std::optional<uint16_t> adminPort;
    std::string adminTokenFile;              // empty: DefaultAdminTokenPath(db)
    int64_t logMaxBytes = 64 * 1024 * 1024;  // --log FILE moves to FILE.1 at this size
    int logKeep = 4;                         // FILE.1 … FILE.logKeep are kept
    bool help = false;
    std::vector<std::pair<std::string, int64_t>> limits;  // --limit NAME=N, applied in order
    bool version = false;
};

// Sets one member of Limits by its settings.json name; false when there is no such name.
bool SetLimit(Limits& limits, std::string_view name, int64_t value);

// The data folder beside an installed program (<prefix>/bin/PROGRAM and
// <prefix>/share/esmfamil-server/data), else the source tree's devserver/data above it;
// empty when neither holds a settings.json.
std::string FindDataDir(const std::string& program);
// $XDG_STATE_HOME/esmfamil-server/devserver.db (~/.local/state when unset): never the
// source tree or the read-only data folder.
std::string DefaultDbPath();
// The admin port's token file: beside the database file (the default state directory for
// an in-memory database).
std::string DefaultAdminTokenPath(const std::string& db);

// Parses argv; throws std::invalid_argument with a message for the user.
Options ParseOptions(int argc, const char* const* argv, const std::string& defaultDataDir);
// One line for a bad command line, and the text of --help.
extern const char* kUsage;
extern const char* kOptionsHelp;

}  // namespace devserver
