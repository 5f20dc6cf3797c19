/*
 * Turns the server's JSON rule file and its command line into checked in-memory values. Load
 * parses the file and hands the document to FromJson, which starts from the struct defaults,
 * overwrites what the file names and throws at the first bad value it finds. ParseOptions walks
 * argv separately and keeps limit overrides as name and number pairs, because no Settings object
 * exists at that point. Both routes share SetLimit, so a limit has the same name in the file and
 * on the command line. The remaining functions work out default paths for the data folder,
 * database and admin token without creating anything.
 */
#include "Settings.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "Text.h"

namespace devserver {

namespace {
using nlohmann::json;
using nlohmann::ordered_json;

// Being noreturn, it can end a check without a return after it. The prefix makes the message read,
// for example, "settings: timers must be positive".
[[noreturn]] void Bad(const std::string& why) {
    throw std::runtime_error("settings: " + why);
}

// The "HintData" keys in wire order, each with its JSON kind.
struct Key {
    const char* name;
    // Compared in FromJson with the JSON type of the value; a letter other than these three would
    // make its key fail every load.
    char kind;  // i integer, b boolean, s text
};
// FromJson inserts in this order into an ordered_json, so the table and not the file fixes the
// order of the record's keys. Reordering rows therefore changes what goes on the wire.
constexpr Key kGameSettingKeys[] = {
    {"SMH", 'i'},    {"NMH", 'i'},   {"N32MH", 'i'},  {"SMPC", 'i'},    {"NMPC", 'i'},
    {"N32MPC", 'i'}, {"SMMHC", 'i'}, {"NMMHC", 'i'},  {"N32MMHC", 'i'}, {"SMA", 'b'},
    {"NMA", 'b'},    {"N32MA", 'b'}, {"EMLA", 'b'},   {"CUVFW", 'b'},   {"NMDM", 's'},
    {"N32MDM", 's'}, {"SMDM", 's'},  {"WFEUIM", 'i'},
};

// A missing key gives the default, but a key that is present with another type is refused: null,
// "5" and 5.0 all throw. The contains test has to come first, since operator[] on a const json
// must not be used with an absent key.
int Int(const json& j, const char* key, int def) {
    if (!j.contains(key)) return def;
    if (!j[key].is_number_integer()) Bad(std::string(key) + " must be an integer");
    return j[key].get<int>();
}
}  // namespace

Settings Settings::FromJson(const json& doc) {
    Settings s;
    // Comes before the lookups because value() throws the JSON library's own type error on
    // anything but an object.
    if (!doc.is_object()) Bad("expected an object");
    const json rules = doc.value("rules", json::object());
    Rules& r = s.rules;
    // Each default passed is the field's present value, so the defaults live in one place, the
    // Rules struct. An unknown key under "rules" is silently ignored, unlike one under "limits".
    r.startCoins = Int(rules, "startCoins", r.startCoins);
    r.startPens = Int(rules, "startPens", r.startPens);
    r.maxRechargePens = Int(rules, "maxRechargePens", r.maxRechargePens);
    // The file counts seconds and the field milliseconds: the default 1200000 becomes 1200 for the
    // lookup and 1200000 again afterwards. A default that is not a whole number of seconds would
    // be cut. The cast precedes the multiplication so that a long period, such as 30 days (2592000
    // s), does not overflow int.
    r.chargePenMs = int64_t(Int(rules, "chargePenSeconds", int(r.chargePenMs / 1000))) * 1000;
    r.wheelPeriodMs = int64_t(Int(rules, "wheelPeriodSeconds", int(r.wheelPeriodMs / 1000))) * 1000;
    r.wheelMaxPens = Int(rules, "wheelMaxPens", r.wheelMaxPens);
    r.wheelCoinsPerExtraPen = Int(rules, "wheelCoinsPerExtraPen", r.wheelCoinsPerExtraPen);
    r.videoCoinDailyLimit = Int(rules, "videoCoinDailyLimit", r.videoCoinDailyLimit);
    r.extraCoinDailyLimit = Int(rules, "extraCoinDailyLimit", r.extraCoinDailyLimit);
    r.extraCoinAmount = Int(rules, "extraCoinAmount", r.extraCoinAmount);
    r.freeNickChanges = Int(rules, "freeNickChanges", r.freeNickChanges);
    r.nickChangeCost = Int(rules, "nickChangeCost", r.nickChangeCost);
    r.maxNickChanges = Int(rules, "maxNickChanges", r.maxNickChanges);
    r.nickMinChars = Int(rules, "nickMinChars", r.nickMinChars);
    r.nickMaxChars = Int(rules, "nickMaxChars", r.nickMaxChars);
    r.chatMaxChars = Int(rules, "chatMaxChars", r.chatMaxChars);
    r.chatBacklog = Int(rules, "chatBacklog", r.chatBacklog);
    r.chatBurst = Int(rules, "chatBurst", r.chatBurst);
    // This one is in milliseconds in the file too, so it is not scaled.
    r.chatRefillMs = Int(rules, "chatRefillMs", int(r.chatRefillMs));
    r.codeTtlMs = int64_t(Int(rules, "codeTtlSeconds", int(r.codeTtlMs / 1000))) * 1000;
    r.codeAttempts = Int(rules, "codeAttempts", r.codeAttempts);
    r.codeRequestsPerHour = Int(rules, "codeRequestsPerHour", r.codeRequestsPerHour);
    // Tested after scaling, which keeps the sign, so one check covers the keys given in seconds
    // and the one given in milliseconds.
    if (r.chargePenMs <= 0 || r.wheelPeriodMs <= 0 || r.chatRefillMs <= 0 || r.codeTtlMs <= 0)
        Bad("timers must be positive");
    // Starting with zero coins or pens is allowed; the burst and the two code counts need at least
    // 1.
    if (r.startCoins < 0 || r.startPens < 0 || r.chatBurst < 1 || r.codeAttempts < 1 ||
        r.codeRequestsPerHour < 1)
        Bad("start balances, chat burst and code attempts out of range");
    // Optional: without it all eight sectors keep zero prizes. When present it must be complete,
    // because the position in the array is the sector id.
    if (rules.contains("wheel")) {
        const json& w = rules["wheel"];
        if (!w.is_array() || w.size() != 8) Bad("rules.wheel needs 8 sectors (by sector id)");
        for (size_t i = 0; i < 8; ++i) {
            // An omitted prize counts as 0, so {"coins": 50} gives 50 coins and no pens.
            r.wheel[i].coins = Int(w[i], "coins", 0);
            r.wheel[i].pens = Int(w[i], "pens", 0);
            if (r.wheel[i].coins < 0 || r.wheel[i].pens < 0)
                Bad("wheel prizes must not be negative");
        }
    }

    const json limits = doc.value("limits", json::object());
    if (!limits.is_object()) Bad("limits must be an object");
    // Walks the file's keys rather than the known names, so a misspelt limit stops the load
    // instead of leaving a default in force. items() refers to the object it is called on, which
    // is why the copy is held in a named local.
    for (const auto& [key, value] : limits.items()) {
        // A key starting with an underscore is skipped whatever its value, so a note can sit among
        // the limits.
        if (key.rfind('_', 0) == 0) continue;
        if (!value.is_number_integer() || value.get<int64_t>() < 0)
            Bad("limits." + key + " must be a non-negative integer");
        if (!SetLimit(s.limits, key, value.get<int64_t>())) Bad("unknown limit " + key);
    }

    const json gs = doc.value("gameSettings", json::object());
    // Unlike the rules, these have no defaults: each key in the table must be in the file.
    for (const auto& k : kGameSettingKeys) {
        if (!gs.contains(k.name)) Bad(std::string("gameSettings lacks ") + k.name);
        const json& v = gs[k.name];
        // Nothing is converted: 1 does not pass for a boolean, nor 1.0 for an integer.
        bool ok = (k.kind == 'i' && v.is_number_integer()) || (k.kind == 'b' && v.is_boolean()) ||
                  (k.kind == 's' && v.is_string());
        if (!ok) Bad(std::string("gameSettings.") + k.name + " has the wrong type");
        s.gameSettings[k.name] = v;
    }

    const json texts = doc.value("texts", json::object());
    for (const auto& [key, value] : texts.items()) {
        if (!value.is_string()) Bad("texts." + key + " must be text");
        s.texts[key] = value.get<std::string>();
    }
    for (const auto& m : doc.value("moderators", json::array()))
        s.moderators.insert(m.get<int64_t>());
    for (const auto& m : doc.value("markets", json::array()))
        s.markets.insert(m.get<std::string>());
    s.adsProvider = doc.value("adsProvider", std::string());
    s.receiptKey = doc.value("desktopStoreReceiptKey", std::string());
    // The shipped example key passes here; Settings::Development() is what tells it apart from a
    // real one.
    if (s.receiptKey.empty()) Bad("desktopStoreReceiptKey must be set");
    // Checked by hand so that the error names the key. When absent the key stays empty, which
    // PaymentsAvailable() reads as no signed receipts.
    if (doc.contains("paymentReceiptKey") && !doc["paymentReceiptKey"].is_string())
        Bad("paymentReceiptKey must be text");
    s.paymentKey = doc.value("paymentReceiptKey", std::string());
    if (doc.contains("storeConfirmByHand") && !doc["storeConfirmByHand"].is_boolean())
        Bad("storeConfirmByHand must be true or false");
    s.storeConfirmByHand = doc.value("storeConfirmByHand", false);
    s.adInventory = doc.value("adInventory", json::object());
    // Set to an object first, so that with no rewards it is written as {} and not as null.
    s.leaderboardReward = ordered_json::object();
    const json rewards = doc.value("leaderboardReward", json::object());
    for (const auto& [key, value] : rewards.items())
        s.leaderboardReward[key] = value.get<std::string>();
    for (const auto& c : doc.value("nameColors", json::array()))
        s.nameColors.push_back(c.get<std::string>());
    // Guarantees at least one colour, so code that picks from the list need not handle an empty
    // one.
    if (s.nameColors.empty()) s.nameColors.push_back("#1565C0");
    s.moderatorColor = doc.value("moderatorColor", s.moderatorColor);
    // Entry i holds the score for frame 40 + i, so the third entry belongs to frame 42.
    for (const auto& f : doc.value("frameScores", json::array()))
        s.frameScores.push_back(f.get<int>());
    for (const auto& f : doc.value("leaderboardPrizes", json::array()))
        s.leaderboardPrizes.push_back(f.get<int>());
    const json remote = doc.value("remoteConfig", json::object());
    for (const auto& [key, value] : remote.items()) {
        if (!value.is_string()) Bad("remoteConfig: every value must be a text");
        s.remoteConfig[key] = value.get<std::string>();
    }
    if (s.frameScores.size() > 7)
        Bad("frameScores: at most 7 frames (40..46); 47 is the moderators'");
    return s;
}

// Throws when the file cannot be opened; json::parse throws on malformed text, and FromJson on bad
// values.
Settings Settings::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    Settings s = FromJson(json::parse(in));
    // The folder is what precedes the last slash: "data/settings.json" gives "data", and a bare
    // "settings.json" gives ".".
    size_t slash = path.find_last_of('/');
    s.dataDir = slash == std::string::npos ? "." : path.substr(0, slash);
    return s;
}

// Overwrites values the file may have set, so it has to run after Load or FromJson, which build a
// fresh Settings. The limits keep their values.
void Settings::MakeFast() {
    fast = true;
    // Makes Development() true, and with it PaymentsAvailable(), whichever store key is
    // configured.
    dev = true;
    rules.chargePenMs = 10 * 1000;
    rules.wheelPeriodMs = 30 * 1000;
    rules.chatRefillMs = 100;
    rules.codeTtlMs = 30 * 1000;
    rules.codeRequestsPerHour = 100;
}

// Expects a value that is not negative; both callers here check that first. An unknown name
// returns false and changes nothing. A new member of Limits needs a branch here, or both the file
// and --limit will refuse its name.
bool SetLimit(Limits& l, std::string_view name, int64_t value) {
    // Clamps instead of letting the cast wrap: 3000000000 is stored as 2147483647. The millisecond
    // limits are 64-bit and are assigned directly.
    auto narrow = [&](int& field) { field = int(std::min<int64_t>(value, INT32_MAX)); };
    if (name == "connectionsPerAddress")
        narrow(l.connectionsPerAddress);
    else if (name == "signInDeadlineMs")
        l.signInDeadlineMs = value;
    else if (name == "guestsPerAddressPerMinute")
        narrow(l.guestsPerAddressPerMinute);
    else if (name == "submissionsPerAccountPerMinute")
        narrow(l.submissionsPerAccountPerMinute);
    else if (name == "submissionsPerAddressPerMinute")
        narrow(l.submissionsPerAddressPerMinute);
    else if (name == "storedSubmissionsPerAccount")
        narrow(l.storedSubmissionsPerAccount);
    else if (name == "puzzleCoinsPerAccountPerDay")
        narrow(l.puzzleCoinsPerAccountPerDay);
    else if (name == "storedEventsPerAccountPerMinute")
        narrow(l.storedEventsPerAccountPerMinute);
    else if (name == "storedEventsPerAddressPerMinute")
        narrow(l.storedEventsPerAddressPerMinute);
    else if (name == "storedReviewClicksPerAccount")
        narrow(l.storedReviewClicksPerAccount);
    else if (name == "cancelledOrdersPerAccount")
        narrow(l.cancelledOrdersPerAccount);
    else if (name == "analyticsNamesPerDay")
        narrow(l.analyticsNamesPerDay);
    else if (name == "analyticsDays")
        narrow(l.analyticsDays);
    else if (name == "codeRequestsPerConnection")
        narrow(l.codeRequestsPerConnection);
    else if (name == "codeRequestsPerAccountPerHour")
        narrow(l.codeRequestsPerAccountPerHour);
    else if (name == "codeRequestsPerAddressPerHour")
        narrow(l.codeRequestsPerAddressPerHour);
    else if (name == "codeCooldownMs")
        l.codeCooldownMs = value;
    else if (name == "connectionsPerAccount")
        narrow(l.connectionsPerAccount);
    else if (name == "signedInPerAddress")
        narrow(l.signedInPerAddress);
    else if (name == "idleMs")
        l.idleMs = value;
    else if (name == "logLinesPerConnectionPerMinute")
        narrow(l.logLinesPerConnectionPerMinute);
    else if (name == "logLinesPerAddressPerMinute")
        narrow(l.logLinesPerAddressPerMinute);
    else
        return false;
    return true;
}

// A missing key gives an empty text, which callers cannot tell from one that is set but empty. The
// result is a reference, so the fallback is static to outlive the call.
const std::string& Settings::Text(const std::string& key) const {
    static const std::string empty;
    auto it = texts.find(key);
    return it == texts.end() ? empty : it->second;
}

const char* kUsage = "usage: esmfamil-server [OPTION]... (--help explains each option)\n";

// Printed as it stands, line breaks included. The defaults quoted in it (port 3000, 64 MiB, 4 old
// logs) repeat those in Options and have to be changed together with them.
const char* kOptionsHelp = R"(usage: esmfamil-server [OPTION]...
The game server of Esm Famil (build tree: devserver/devserver).
  --listen HOST:PORT   game port (default 127.0.0.1:3000; 0.0.0.0 listens on every
                       network; port 0 picks a free one, the log says which)
  --db FILE            SQLite database (default
                       $XDG_STATE_HOME/esmfamil-server/devserver.db, i.e.
                       ~/.local/state/...); :memory: keeps nothing (tests)
  --data DIR           settings and catalogue (default share/esmfamil-server/data
                       beside an installed program, else the source tree's
                       devserver/data)
  --log FILE           append the log lines to FILE (default standard error)
  --log-max-bytes N    a line that would take FILE past N bytes first moves it to
                       FILE.1 (default 64 MiB; 0: no bound)
  --log-keep N         old log files FILE.1 ... FILE.N kept (default 4)
  --admin              read admin commands from standard input, replies on
                       standard output
  --admin-port PORT    admin console on 127.0.0.1:PORT (loopback only; 0 picks one);
                       a client's first line must be the admin token
  --admin-token-file FILE  the admin token's file, written at each start and
                       readable by this user only (default admin-token beside the
                       database)
  --limit NAME=N       set one limit of settings.json's "limits" (0 turns it off;
                       may repeat), e.g. connectionsPerAddress, connectionsPerAccount,
                       signedInPerAddress, idleMs; the README's Limits table has all
  --dev                development server: the shipped example store key is
                       allowed (logged) and the desktop store's dialog pays its
                       own orders; without it the key must come from
                       settings.json or ESMFAMIL_STORE_KEY
  --fast               short timers (tests only; also allows the example key)
  --seed N             predictable confirmation codes and wheel sectors (tests
                       only; logged)
  --version            print the server's name and version
  --help               this text
SIGINT and SIGTERM stop it cleanly. More: man esmfamil-server, and
/usr/share/doc/esmfamil-server/README.md.
)";

// An installed layout wins over a source tree: /usr/bin/esmfamil-server looks in
// /usr/share/esmfamil-server/data first. Otherwise each folder upwards is tried, so
// /src/game/build/devserver/devserver ends up at /src/game/devserver/data if no nearer folder
// matches.
std::string FindDataDir(const std::string& program) {
    namespace fs = std::filesystem;
    // With an error code passed, a folder that cannot be examined counts as not found instead of
    // throwing.
    std::error_code ec;
    const fs::path dir = fs::path(program).parent_path();
    if (const fs::path installed = dir.parent_path() / "share" / "esmfamil-server" / "data";
        fs::is_regular_file(installed / "settings.json", ec))
        return installed.lexically_normal().string();
    // Needs both end tests: a relative path shrinks to empty, while the parent of the root is the
    // root itself and would loop for ever.
    for (fs::path p = dir; !p.empty() && p != p.root_path(); p = p.parent_path())
        if (fs::is_regular_file(p / "devserver" / "data" / "settings.json", ec))
            return (p / "devserver" / "data").string();
    return {};
}

// A variable that is set but empty counts as unset. With neither available the path is relative to
// the working directory.
std::string DefaultDbPath() {
    std::string state;
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x)
        state = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        state = std::string(h) + "/.local/state";
    else
        state = ".";
    return state + "/esmfamil-server/devserver.db";
}

// An in-memory database has no folder, so the default database's folder stands in. A file such as
// /var/lib/game/x.db gives /var/lib/game/admin-token.
std::string DefaultAdminTokenPath(const std::string& db) {
    const std::string file = db == ":memory:" ? DefaultDbPath() : db;
    return (std::filesystem::path(file).parent_path() / "admin-token").string();
}

namespace {
uint16_t ParsePort(std::string_view text, const char* what) {
    auto v = ParseInt(text);
    // The range is tested before narrowing, as 70000 would otherwise wrap to port 4464. Zero
    // passes, since it asks for a free port.
    if (!v || *v < 0 || *v > 65535)
        throw std::invalid_argument(std::string("bad port for ") + what);
    return static_cast<uint16_t>(*v);
}
}  // namespace

// Starts at argv[1], as argv[0] is the program. A repeated option overrides its earlier value,
// except --limit, which accumulates. --help and --version only set flags, so a bad option after
// them still throws.
Options ParseOptions(int argc, const char* const* argv, const std::string& defaultDataDir) {
    Options o;
    o.dataDir = defaultDataDir;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Captures i by reference and advances it, so the loop does not read the value again as an
        // option.
        auto next = [&]() -> std::string_view {
            if (i + 1 >= argc) throw std::invalid_argument(std::string(a) + " needs a value");
            return argv[++i];
        };
        if (a == "--listen") {
            std::string_view v = next();
            size_t colon = v.rfind(':');
            if (colon == std::string_view::npos || colon == 0)
                throw std::invalid_argument("--listen wants HOST:PORT");
            o.host = std::string(v.substr(0, colon));
            o.port = ParsePort(v.substr(colon + 1), "--listen");
        } else if (a == "--db") {
            o.db = std::string(next());
        } else if (a == "--data") {
            o.dataDir = std::string(next());
        } else if (a == "--seed") {
            auto v = ParseInt(next());
            if (!v || *v < 0) throw std::invalid_argument("--seed wants a non-negative number");
            o.seed = static_cast<uint64_t>(*v);
        } else if (a == "--fast") {
            o.fast = true;
        } else if (a == "--admin") {
            o.admin = true;
        } else if (a == "--dev") {
            o.dev = true;
        } else if (a == "--admin-port") {
            o.adminPort = ParsePort(next(), "--admin-port");
        } else if (a == "--admin-token-file") {
            o.adminTokenFile = std::string(next());
            // An empty name in Options means the default path, so an explicitly empty one is
            // refused here.
            if (o.adminTokenFile.empty())
                throw std::invalid_argument("--admin-token-file wants a file name");
        } else if (a == "--log-max-bytes" || a == "--log-keep") {
            auto n = ParseInt(next());
            // The upper bound of 100 applies only to the number of old files; the byte count has
            // none.
            if (!n || *n < 0 || (a == "--log-keep" && *n > 100))
                throw std::invalid_argument(std::string(a) + " wants a number (0 turns it off)");
            if (a == "--log-keep")
                o.logKeep = int(*n);
            else
                o.logMaxBytes = *n;
        } else if (a == "--limit") {
            std::string_view v = next();
            size_t eq = v.find('=');
            // Without an equals sign eq is npos, and npos + 1 wraps to 0, which would parse the
            // whole text as the number; hence the test first.
            auto n = eq == v.npos ? std::nullopt : ParseInt(v.substr(eq + 1));
            // A throwaway Limits: SetLimit is called on it only to learn whether the name exists.
            // The pair itself is stored for later, in command-line order.
            Limits probe;
            if (!n || *n < 0 || !SetLimit(probe, v.substr(0, eq), *n))
                throw std::invalid_argument("--limit wants NAME=N with a known limit name");
            o.limits.emplace_back(std::string(v.substr(0, eq)), *n);
        } else if (a == "--log") {
            o.logFile = std::string(next());
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else {
            throw std::invalid_argument("unknown option " + std::string(a));
        }
    }
    // Done after the loop, so that both a missing --db and an empty one get the default path.
    if (o.db.empty()) o.db = DefaultDbPath();
    return o;
}

}  // namespace devserver
