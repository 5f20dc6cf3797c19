/*
 * Keeps the server's data in one SQLite database, from accounts and chat to purchases and match
 * statistics. The constructor sets up the connection, migrates the schema and then loads the
 * ranks. Update is the usual path for an account: load, settle pens, let a callback change the
 * copy, save it and write a ledger row, all in one transaction. Finished matches enter the
 * pending_ queue and the in-memory rankings at once and reach the tables in FlushResults, so Stats
 * and Fill add the queue to what is stored. The profiles_ counter tells kept board rows when a
 * name or avatar may have changed.
 */
#include "Store.h"

#include <algorithm>

#include "Log.h"
#include "Text.h"

namespace devserver {

namespace {
// Each entry moves the schema one version up; entries are never edited once shipped.
const char* kMigrations[] = {
    R"sql(
CREATE TABLE users(
  id INTEGER PRIMARY KEY,
  nickname TEXT NOT NULL,
  coin INTEGER NOT NULL,
  pen INTEGER NOT NULL,
  pen_anchor INTEGER NOT NULL,
  wheel_free_at INTEGER NOT NULL DEFAULT 0,
  wheel_video INTEGER NOT NULL DEFAULT 0,
  guest INTEGER NOT NULL DEFAULT 1,
  imei TEXT,
  os_imei TEXT,
  phone TEXT UNIQUE,
  nick_changes INTEGER NOT NULL DEFAULT 0,
  chat_banned INTEGER NOT NULL DEFAULT 0,
  warnings INTEGER NOT NULL DEFAULT 0,
  video_day INTEGER NOT NULL DEFAULT 0,
  video_count INTEGER NOT NULL DEFAULT 0,
  extra_day INTEGER NOT NULL DEFAULT 0,
  extra_count INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL);
CREATE UNIQUE INDEX users_device ON users(imei, os_imei) WHERE guest = 1;
CREATE TABLE tokens(hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL, created INTEGER NOT NULL);
CREATE TABLE items(user_id INTEGER NOT NULL, item_id INTEGER NOT NULL, selected INTEGER NOT NULL,
  PRIMARY KEY(user_id, item_id)) WITHOUT ROWID;
CREATE TABLE ledger(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, kind TEXT NOT NULL,
  item_id INTEGER NOT NULL, coin_delta INTEGER NOT NULL, pen_delta INTEGER NOT NULL, at INTEGER NOT NULL);
CREATE INDEX ledger_user ON ledger(user_id, kind);
CREATE TABLE iap_orders(order_id TEXT PRIMARY KEY, user_id INTEGER NOT NULL, product_id TEXT NOT NULL,
  store TEXT NOT NULL, coins INTEGER NOT NULL, at INTEGER NOT NULL);
CREATE TABLE stats(user_id INTEGER NOT NULL, mode INTEGER NOT NULL, win INTEGER NOT NULL DEFAULT 0,
  lose INTEGER NOT NULL DEFAULT 0, equal INTEGER NOT NULL DEFAULT 0, started INTEGER NOT NULL DEFAULT 0,
  score INTEGER NOT NULL DEFAULT 0, win_time INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(user_id, mode));
CREATE TABLE results(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, mode INTEGER NOT NULL,
  score INTEGER NOT NULL, at INTEGER NOT NULL);
CREATE INDEX results_mode ON results(mode, at);
CREATE INDEX results_user ON results(user_id, id);
CREATE TABLE chat(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, nickname TEXT NOT NULL,
  color TEXT NOT NULL, avatar INTEGER NOT NULL, frame INTEGER NOT NULL, text TEXT NOT NULL,
  moderator INTEGER NOT NULL, at INTEGER NOT NULL);
CREATE TABLE reports(id INTEGER PRIMARY KEY, reporter INTEGER NOT NULL, reported INTEGER NOT NULL,
  chat_id INTEGER NOT NULL, message TEXT NOT NULL, at INTEGER NOT NULL);
CREATE TABLE feedback(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, text TEXT NOT NULL,
  sender TEXT NOT NULL, at INTEGER NOT NULL);
CREATE TABLE reviews(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, at INTEGER NOT NULL);
CREATE TABLE moderators(user_id INTEGER PRIMARY KEY);
)sql",
    // A player's last five results of one mode without walking all their results.
    R"sql(
CREATE INDEX results_user_mode ON results(user_id, mode, id);
)sql",
    // The last five scores of each mode kept beside its totals (newest first), so a
    // player's statistics are one row per mode however many results they have.
    R"sql(
ALTER TABLE stats ADD COLUMN recent1 INTEGER NOT NULL DEFAULT 0;
ALTER TABLE stats ADD COLUMN recent2 INTEGER NOT NULL DEFAULT 0;
ALTER TABLE stats ADD COLUMN recent3 INTEGER NOT NULL DEFAULT 0;
ALTER TABLE stats ADD COLUMN recent4 INTEGER NOT NULL DEFAULT 0;
ALTER TABLE stats ADD COLUMN recent5 INTEGER NOT NULL DEFAULT 0;
UPDATE stats SET
  recent1 = COALESCE((SELECT score FROM results r WHERE r.user_id = stats.user_id
    AND r.mode = stats.mode ORDER BY r.id DESC LIMIT 1 OFFSET 0), 0),
  recent2 = COALESCE((SELECT score FROM results r WHERE r.user_id = stats.user_id
    AND r.mode = stats.mode ORDER BY r.id DESC LIMIT 1 OFFSET 1), 0),
  recent3 = COALESCE((SELECT score FROM results r WHERE r.user_id = stats.user_id
    AND r.mode = stats.mode ORDER BY r.id DESC LIMIT 1 OFFSET 2), 0),
  recent4 = COALESCE((SELECT score FROM results r WHERE r.user_id = stats.user_id
    AND r.mode = stats.mode ORDER BY r.id DESC LIMIT 1 OFFSET 3), 0),
  recent5 = COALESCE((SELECT score FROM results r WHERE r.user_id = stats.user_id
    AND r.mode = stats.mode ORDER BY r.id DESC LIMIT 1 OFFSET 4), 0);
)sql",
    // Device identifiers banned from chat with an account, and those an account was seen
    // with beyond the ones it was made with (a phone account signed in on another device).
    R"sql(
CREATE TABLE devices(user_id INTEGER NOT NULL, device TEXT NOT NULL,
  PRIMARY KEY(user_id, device)) WITHOUT ROWID;
CREATE TABLE device_bans(device TEXT NOT NULL, user_id INTEGER NOT NULL, at INTEGER NOT NULL,
  PRIMARY KEY(device, user_id)) WITHOUT ROWID;
CREATE INDEX device_bans_user ON device_bans(user_id);
)sql",
    // Matches, served videos, desktop orders and daily analytics counts. Servers of earlier
    // versions made these tables themselves at start, so they may be here already. Those
    // that kept every analytics event whole have them rolled up into "other" per day.
    R"sql(
CREATE TABLE IF NOT EXISTS matches(id INTEGER PRIMARY KEY, mode INTEGER NOT NULL,
  started INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS match_entries(match_id INTEGER NOT NULL, user_id INTEGER NOT NULL,
  mode INTEGER NOT NULL, seat INTEGER NOT NULL, pens INTEGER NOT NULL, entered INTEGER NOT NULL,
  result INTEGER, score INTEGER, coins INTEGER, ended INTEGER,
  PRIMARY KEY(match_id, user_id)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS match_entries_user ON match_entries(user_id);
CREATE TABLE IF NOT EXISTS ad_videos(id TEXT PRIMARY KEY, user_id INTEGER NOT NULL,
  zone TEXT NOT NULL, purpose TEXT NOT NULL, length_ms INTEGER NOT NULL,
  served_at INTEGER NOT NULL, shown_at INTEGER, rewarded INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS ad_videos_user ON ad_videos(user_id, purpose, rewarded);
CREATE TABLE IF NOT EXISTS desk_orders(order_id TEXT PRIMARY KEY, user_id INTEGER NOT NULL,
  product_id TEXT NOT NULL, state TEXT NOT NULL, created INTEGER NOT NULL, paid_at INTEGER);
CREATE INDEX IF NOT EXISTS desk_orders_user ON desk_orders(user_id, state);
CREATE TABLE IF NOT EXISTS analytics_daily(day INTEGER NOT NULL, event TEXT NOT NULL,
  count INTEGER NOT NULL, PRIMARY KEY(day, event)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS analytics_events(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL,
  body TEXT NOT NULL, at INTEGER NOT NULL);
INSERT INTO analytics_daily(day, event, count)
  SELECT at / 86400000, 'other', COUNT(*) FROM analytics_events WHERE true GROUP BY 1
  ON CONFLICT(day, event) DO UPDATE SET count = count + excluded.count;
DROP TABLE analytics_events;
)sql",
};

// ReadAccount reads these by position, so a change of order or a new column has to be made in both
// places.
constexpr const char* kAccountColumns =
    "id, nickname, coin, pen, pen_anchor, wheel_free_at, wheel_video, guest, phone, nick_changes, "
    "chat_banned, warnings, video_day, video_count, extra_day, extra_count";

Account ReadAccount(const Stmt& s) {
    Account a;
    a.id = s.Int(0);
    a.nickname = s.Text(1);
    a.coin = s.Int(2);
    a.pen = s.Int(3);
    a.penAnchor = s.Int(4);
    a.wheelFreeAt = s.Int(5);
    a.wheelVideo = s.Int(6) != 0;
    a.guest = s.Int(7) != 0;
    a.phone = s.Text(8);
    a.nickChanges = int(s.Int(9));
    a.chatBanned = s.Int(10) != 0;
    a.warnings = int(s.Int(11));
    a.videoDay = s.Int(12);
    a.videoCount = int(s.Int(13));
    a.extraDay = s.Int(14);
    a.extraCount = int(s.Int(15));
    return a;
}

// Modes are small constants chosen by the server, passed to SQL as a bound bit mask.
int64_t ModeMask(const std::vector<int>& modes) {
    // Modes 2 and 3 give 4 | 8 = 12. Order and repeats in the list make no difference, so equal
    // sets share one kept board.
    int64_t mask = 0;
    for (int m : modes) mask |= int64_t(1) << m;
    return mask;
}
}  // namespace

Store::Store(const std::string& path, const Rules& rules, int defaultAvatar, int defaultKeyboard)
    : db_(path), rules_(rules), defaultAvatar_(defaultAvatar), defaultKeyboard_(defaultKeyboard) {
    // In WAL mode NORMAL does not sync on each commit: a power cut can undo the last commits but
    // does not damage the file. CreditIap raises the level for purchases.
    db_.ExecScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    // Point reads of a large file from mapped memory and a larger page cache, not read().
    db_.ExecScript("PRAGMA mmap_size=268435456; PRAGMA cache_size=-32768;");
    Migrate();
    // Reads the stats table, which a new file has only after Migrate.
    LoadModeRanks();
    // The mode is read back because SQLite can stay in another one, as it does for an in-memory
    // database; without WAL there is nothing to checkpoint.
    auto mode = db_.Prepare("PRAGMA journal_mode");
    if (mode.Step() && mode.Text(0) == "wal")
        checkpointer_ = std::make_unique<Checkpointer>(db_, path);
}

// Writes the results still waiting in memory. An exception leaving a destructor would end the
// process, so a failure is only logged.
Store::~Store() {
    try {
        FlushResults();
    } catch (const std::exception& e) {
        Log(std::string("statistics of the last results not written: ") + e.what());
    }
}

void Store::Migrate() {
    // SQLite reports 0 for a new file, which makes every migration run.
    int version = 0;
    {  // finished before the steps run: a statement left open blocks a DROP TABLE
        auto s = db_.Prepare("PRAGMA user_version");
        s.Step();
        version = int(s.Int(0));
    }
    constexpr int known = int(std::size(kMigrations));
    static_assert(known == kSchemaVersion);
    if (version > known)
        throw DbError("database schema version " + std::to_string(version) +
                      " is newer than this server (" + std::to_string(known) + ")");
    if (version == known) return;
    // Every step in one transaction: a step that fails leaves the file as it was.
    try {
        Transaction tx(db_);
        // The stored version is also the index of the next step: a file at 3 runs entries 3 and 4
        // and ends at 5.
        for (int v = version; v < known; ++v) db_.ExecScript(kMigrations[v]);
        // user_version cannot take a bound parameter; the value is our own constant.
        db_.ExecScript(("PRAGMA user_version=" + std::to_string(known)).c_str());
        tx.Commit();
        if (version > 0)
            Log("database schema upgraded from version " + std::to_string(version) + " to " +
                std::to_string(known));
    } catch (const DbError& e) {
        throw DbError("database schema upgrade from version " + std::to_string(version) + " to " +
                      std::to_string(known) +
                      " failed; the database is left unchanged: " + e.what());
    }
}

// Pays out the pens earned since the anchor. With a 10 minute period, a limit above 5, 3 pens and
// an anchor 25 minutes back, 2 periods give 5 pens and the anchor moves 20 minutes, so the last 5
// minutes count toward the next pen.
void Store::SettlePens(Account& a, int64_t now) const {
    // The anchor never moves back: with a wall clock set back, the time up to the anchor
    // was already paid in pens and pays nothing again.
    if (a.pen >= rules_.maxRechargePens) {
        // A full stock earns nothing: moving the anchor along keeps that time from being paid once
        // pens are spent. A stock above the limit is left as it is.
        a.penAnchor = std::max(a.penAnchor, now);
        return;
    }
    if (now <= a.penAnchor) return;
    int64_t periods = (now - a.penAnchor) / rules_.chargePenMs;
    if (periods <= 0) return;
    int64_t pens = a.pen + periods;
    if (pens >= rules_.maxRechargePens) {
        a.pen = rules_.maxRechargePens;
        a.penAnchor = now;
    } else {
        a.pen = pens;
        a.penAnchor += periods * rules_.chargePenMs;
    }
}

// Expects an account settled for the same time. Zero means a full stock, or a pen that is already
// due; after the clock was set back the wait can be longer than one period.
int64_t Store::NextPenMs(const Account& a, int64_t now) const {
    if (a.pen >= rules_.maxRechargePens) return 0;
    return std::max<int64_t>(0, a.penAnchor + rules_.chargePenMs - now);
}

std::optional<Account> Store::Load(int64_t id) {
    auto s = db_.Prepare(std::string("SELECT ") + kAccountColumns + " FROM users WHERE id = ?");
    s.Bind(1, id);
    if (!s.Step()) return std::nullopt;
    return ReadAccount(s);
}

// The users_device index is unique among guests only, so at most one row matches, and an account
// that stops being a guest frees its identifiers for a new one.
std::optional<int64_t> Store::FindGuest(const std::string& imei, const std::string& osImei) {
    auto s = db_.Prepare("SELECT id FROM users WHERE guest = 1 AND imei = ? AND os_imei = ?");
    s.Bind(1, imei).Bind(2, osImei);
    if (!s.Step()) return std::nullopt;
    return s.Int(0);
}

// Account, nickname, default items and first ledger row go in one transaction, so a failure leaves
// no half-made player. A second guest with the same pair of identifiers is refused by the unique
// index.
int64_t Store::CreateGuest(const std::string& imei, const std::string& osImei,
                           const std::string& nickPrefix, int64_t now) {
    Transaction tx(db_);
    db_.Prepare(
           "INSERT INTO users(nickname, coin, pen, pen_anchor, guest, imei, os_imei, created) "
           "VALUES('', ?, ?, ?, 1, ?, ?, ?)")
        .Bind(1, int64_t(rules_.startCoins))
        .Bind(2, int64_t(rules_.startPens))
        .Bind(3, now)
        .Bind(4, imei)
        .Bind(5, osImei)
        .Bind(6, now)
        .Run();
    int64_t id = db_.LastInsertId();
    // The nickname contains the id, which exists only after the insert; hence the empty name
    // first.
    db_.Prepare("UPDATE users SET nickname = ? WHERE id = ?")
        .Bind(1, nickPrefix + AsciiDigitsToPersian(std::to_string(id)))
        .Bind(2, id)
        .Run();
    for (int item : {defaultAvatar_, defaultKeyboard_})
        db_.Prepare("INSERT INTO items(user_id, item_id, selected) VALUES(?, ?, 1)")
            .Bind(1, id)
            .Bind(2, item)
            .Run();
    db_.Prepare(
           "INSERT INTO ledger(user_id, kind, item_id, coin_delta, pen_delta, at) "
           "VALUES(?, 'start', 0, ?, ?, ?)")
        .Bind(1, id)
        .Bind(2, int64_t(rules_.startCoins))
        .Bind(3, int64_t(rules_.startPens))
        .Bind(4, now)
        .Run();
    tx.Commit();
    return id;
}

std::optional<int64_t> Store::FindByTokenHash(const std::string& hash) {
    auto s = db_.Prepare("SELECT user_id FROM tokens WHERE hash = ?");
    s.Bind(1, hash);
    if (!s.Step()) return std::nullopt;
    return s.Int(0);
}

void Store::AddToken(int64_t user, const std::string& hash, int64_t now) {
    db_.Prepare("INSERT INTO tokens(hash, user_id, created) VALUES(?, ?, ?)")
        .Bind(1, hash)
        .Bind(2, user)
        .Bind(3, now)
        .Run();
}

std::optional<int64_t> Store::FindByPhone(const std::string& phone) {
    auto s = db_.Prepare("SELECT id FROM users WHERE phone = ?");
    s.Bind(1, phone);
    if (!s.Step()) return std::nullopt;
    return s.Int(0);
}

std::vector<OwnedItem> Store::Items(int64_t user) {
    std::vector<OwnedItem> out;
    auto s = db_.Prepare("SELECT item_id, selected FROM items WHERE user_id = ? ORDER BY item_id");
    s.Bind(1, user);
    while (s.Step()) out.push_back({int(s.Int(0)), s.Int(1) != 0});
    return out;
}

// Item ids 0 to 23 are the range searched for an avatar. Without a selected one the default is
// given, so callers need no empty case.
int Store::SelectedAvatar(int64_t user) {
    auto s = db_.Prepare(
        "SELECT item_id FROM items WHERE user_id = ? AND selected = 1 AND item_id BETWEEN 0 AND "
        "23");
    s.Bind(1, user);
    return s.Step() ? int(s.Int(0)) : defaultAvatar_;
}

// Writes back every field ReadAccount fills, so an Account read before another change would
// overwrite it. Update avoids that by loading and saving in one transaction.
void Store::Save(const Account& a) {
    auto s = db_.Prepare(
        "UPDATE users SET nickname = ?, coin = ?, pen = ?, pen_anchor = ?, wheel_free_at = ?, "
        "wheel_video = ?, guest = ?, phone = ?, nick_changes = ?, chat_banned = ?, warnings = ?, "
        "video_day = ?, video_count = ?, extra_day = ?, extra_count = ? WHERE id = ?");
    // Place 8, the phone, is left out of the chain and bound below, since it may be NULL.
    s.Bind(1, a.nickname)
        .Bind(2, a.coin)
        .Bind(3, a.pen)
        .Bind(4, a.penAnchor)
        .Bind(5, a.wheelFreeAt)
        .Bind(6, a.wheelVideo)
        .Bind(7, a.guest)
        .Bind(9, a.nickChanges)
        .Bind(10, a.chatBanned)
        .Bind(11, a.warnings)
        .Bind(12, a.videoDay)
        .Bind(13, a.videoCount)
        .Bind(14, a.extraDay)
        .Bind(15, a.extraCount)
        .Bind(16, a.id);
    // Phones are unique; an account without one stores NULL.
    if (a.phone.empty())
        s.BindNull(8);
    else
        s.Bind(8, a.phone);
    s.Run();
}

// Returns false, with nothing written, when the account is unknown or the callback refuses. The
// callback gets a settled copy of the account and a Tx for items; what it does through the same
// connection belongs to this transaction.
bool Store::Update(int64_t user, int64_t now, const char* kind, int itemId,
                   const std::function<bool(Account&, Tx&)>& change) {
    Transaction tx(db_);
    auto before = Load(user);
    if (!before) return false;
    Account a = *before;
    SettlePens(a, now);
    Tx items(db_, user);
    items.profiles_ = &profiles_;
    // Recharged pens stay out of the ledger. Stored 3, settled to 5, one spent: the row says -1,
    // not +1. Coins are compared with the stored value, as settling does not touch them.
    int64_t settledPen = a.pen;
    if (!change(a, items)) return false;  // the transaction rolls back
    // Tells Board and OwnRow that their kept names are out of date. If the commit then fails, the
    // only cost is one needless reload.
    if (a.nickname != before->nickname) ++profiles_;
    Save(a);
    db_.Prepare(
           "INSERT INTO ledger(user_id, kind, item_id, coin_delta, pen_delta, at) "
           "VALUES(?, ?, ?, ?, ?, ?)")
        .Bind(1, user)
        .Bind(2, kind)
        .Bind(3, itemId)
        .Bind(4, a.coin - before->coin)
        .Bind(5, a.pen - settledPen)
        .Bind(6, now)
        .Run();
    tx.Commit();
    return true;
}

bool Store::Tx::Owns(int item) {
    auto s = db_.Prepare("SELECT 1 FROM items WHERE user_id = ? AND item_id = ?");
    s.Bind(1, user_).Bind(2, item);
    return s.Step();
}

// Sees earlier changes only: Update writes the row of the running change after the callback has
// returned.
bool Store::Tx::InLedger(const char* kind, int item) {
    auto s = db_.Prepare("SELECT 1 FROM ledger WHERE user_id = ? AND kind = ? AND item_id = ?");
    s.Bind(1, user_).Bind(2, kind).Bind(3, item);
    return s.Step();
}

// An item already owned keeps its row and its selected flag.
void Store::Tx::Grant(int item) {
    db_.Prepare("INSERT OR IGNORE INTO items(user_id, item_id, selected) VALUES(?, ?, 0)")
        .Bind(1, user_)
        .Bind(2, item)
        .Run();
}

// One statement selects the item and clears the rest of the range lo to hi. If the player does not
// own the item, nothing in the range stays selected, so ownership has to be settled first.
void Store::Tx::Select(int item, int lo, int hi) {
    if (profiles_) ++*profiles_;
    db_.Prepare(
           "UPDATE items SET selected = (item_id = ?) WHERE user_id = ? AND item_id BETWEEN ? AND "
           "?")
        .Bind(1, item)
        .Bind(2, user_)
        .Bind(3, lo)
        .Bind(4, hi)
        .Run();
}

// The order id decides: a known one credits nothing and returns Repeated for its own account or
// Foreign for another, so a purchase can be sent again after a lost reply.
IapResult Store::CreditIap(int64_t user, const std::string& orderId, const std::string& productId,
                           const std::string& store, int coins, int64_t now) {
    // Paid coins reach the disk before the reply, whatever happens to the machine after.
    struct Synced {
        Db& db;
        explicit Synced(Db& d) : db(d) { db.ExecScript("PRAGMA synchronous=FULL"); }
        ~Synced() {
            try {
                db.ExecScript("PRAGMA synchronous=NORMAL");
            } catch (const DbError&) {
                // The next purchase sets it again.
            }
        }
    } synced(db_);
    // Declared after synced, so it ends first: SQLite does not allow a change of the synchronous
    // level inside a transaction.
    Transaction tx(db_);
    auto s = db_.Prepare("SELECT user_id FROM iap_orders WHERE order_id = ?");
    s.Bind(1, orderId);
    if (s.Step()) return s.Int(0) == user ? IapResult::Repeated : IapResult::Foreign;
    db_.Prepare(
           "INSERT INTO iap_orders(order_id, user_id, product_id, store, coins, at) "
           "VALUES(?, ?, ?, ?, ?, ?)")
        .Bind(1, orderId)
        .Bind(2, user)
        .Bind(3, productId)
        .Bind(4, store)
        .Bind(5, int64_t(coins))
        .Bind(6, now)
        .Run();
    // The balance stops at maxCoins: 990 coins plus 50 with a limit of 1000 gives 1000, while the
    // order and the ledger row carry the full 50.
    db_.Prepare("UPDATE users SET coin = MIN(coin + ?, ?) WHERE id = ?")
        .Bind(1, int64_t(coins))
        .Bind(2, rules_.maxCoins)
        .Bind(3, user)
        .Run();
    db_.Prepare(
           "INSERT INTO ledger(user_id, kind, item_id, coin_delta, pen_delta, at) "
           "VALUES(?, 'iap', 0, ?, 0, ?)")
        .Bind(1, user)
        .Bind(2, int64_t(coins))
        .Bind(3, now)
        .Run();
    tx.Commit();
    return IapResult::Credited;
}

// One mode's statistics row with its last five scores, newest first.
struct Store::StatsRow {
    ModeStats s;
    // Zeros stand for matches not played yet, so the sum of the five is right for short histories
    // too.
    std::array<int64_t, 5> recent{};
};

namespace {
constexpr const char* kStatsColumns =
    "win, lose, equal, started, score, win_time, recent1, recent2, recent3, recent4, recent5";
}  // namespace

// Here first is the index of the win column: 1 in Stats, where the mode comes before it, and 0 in
// FlushResults.
Store::StatsRow Store::ReadStats(const Stmt& q, int first) {
    StatsRow r;
    r.s.win = int(q.Int(first));
    r.s.lose = int(q.Int(first + 1));
    r.s.equal = int(q.Int(first + 2));
    r.s.started = int(q.Int(first + 3));
    r.s.score = q.Int(first + 4);
    r.s.winTimeMs = q.Int(first + 5);
    for (size_t i = 0; i < r.recent.size(); ++i) r.recent[i] = q.Int(first + 6 + int(i));
    return r;
}

// The one place that says what a finished match does to a player's statistics; both the
// write and the reads of results still waiting to be written go through it.
void Store::Apply(StatsRow& row, const PendingResult& r) {
    row.s.started += 1;
    row.s.score += r.score;
    // Result codes are 0 for a win, 1 for a loss and 2 for a draw; each comparison adds 1 or 0.
    row.s.win += r.result == 0;
    row.s.lose += r.result == 1;
    row.s.equal += r.result == 2;
    if (r.result == 0) row.s.winTimeMs += r.winTimeMs;
    // Shifts the scores one place and drops the oldest: {9, 7, 5, 3, 1} and a new 4 become {4, 9,
    // 7, 5, 3}. The ranges overlap, so the copy has to run from the back.
    std::copy_backward(row.recent.begin(), row.recent.end() - 1, row.recent.end());
    row.recent[0] = r.score;
}

// Combines the stored rows with queued results, so a match counts as soon as it is recorded. The
// rank is not stored; it comes from modeRanks_, which RecordResult has already updated.
std::array<ModeStats, Store::kModes> Store::Stats(int64_t user) {
    std::array<StatsRow, kModes> rows{};
    auto s =
        db_.Prepare(std::string("SELECT mode, ") + kStatsColumns + " FROM stats WHERE user_id = ?");
    s.Bind(1, user);
    while (s.Step()) {
        int m = int(s.Int(0));
        if (m >= 0 && m < kModes) rows[size_t(m)] = ReadStats(s, 1);
    }
    for (const PendingResult& r : pending_)
        if (r.user == user && r.mode >= 0 && r.mode < kModes) Apply(rows[size_t(r.mode)], r);
    std::array<ModeStats, kModes> out{};
    for (int m = 0; m < kModes; ++m) {
        const StatsRow& row = rows[size_t(m)];
        out[size_t(m)] = row.s;
        if (row.s.started == 0) continue;
        out[size_t(m)].rank = int(modeRanks_[size_t(m)].Above(row.s.score)) + 1;
        for (int64_t v : row.recent) out[size_t(m)].last5 += v;
    }
    return out;
}

// Queues the result for the tables, then updates the mode ranking and the boards already in
// memory. Board queries thus need no rescan after a match.
void Store::RecordResult(int64_t user, int mode, int score, int result, int64_t winTimeMs,
                         int64_t now) {
    pending_.push_back({user, mode, score, result, winTimeMs, now});
    // Without a deferResults callback each result is written at once. With one, it is called when
    // the queue gets its first entry, and later results join that same flush.
    if (!deferResults)
        FlushResults();
    else if (pending_.size() == 1)
        deferResults();
    // A mode outside the range is still queued for the tables but has no ranking.
    if (mode < 0 || mode >= kModes) return;
    modeRanks_[size_t(mode)].Add(user, score, 1);
    for (auto& b : boards_) {
        if (((b.mask >> mode) & 1) == 0 || now < b.since) continue;
        const Ranking::Entry* was = b.ranking.Find(user);
        // Taken before Add, because a player who leaves the shown rows changes them as much as one
        // who enters. With a limit of 20, 19 players before means shown and 20 means not.
        bool wasShown =
            was && was->total > 0 && b.ranking.Before(was->total, user) < size_t(b.topLimit);
        b.ranking.Add(user, score, 1);
        const Ranking::Entry* is = b.ranking.Find(user);
        if (wasShown || (is->total > 0 && b.ranking.Before(is->total, user) < size_t(b.topLimit)))
            b.topLimit = -1;  // the top rows changed
    }
}

void Store::FlushResults() {
    if (pending_.empty()) return;
    // Autocommit is off while a transaction is open. Writing now would tie the results to that
    // change and lose them if it rolled back.
    if (sqlite3_get_autocommit(db_.Handle()) == 0) {
        // Inside another change's transaction: the waiting results go in the next flush.
        if (deferResults) deferResults();
        return;
    }
    std::vector<PendingResult> batch;
    batch.swap(pending_);  // a failed write loses this batch of statistics, nothing else
    Transaction tx(db_);
    for (const PendingResult& r : batch) {
        StatsRow row;
        // Read again for each result: two matches of one player in a batch must build on each
        // other, and the second read sees the first write.
        auto q = db_.Prepare(std::string("SELECT ") + kStatsColumns +
                             " FROM stats WHERE user_id = ? AND mode = ?");
        q.Bind(1, r.user).Bind(2, r.mode);
        if (q.Step()) row = ReadStats(q, 0);
        Apply(row, r);
        auto w = db_.Prepare(
            "INSERT INTO stats(user_id, mode, win, lose, equal, started, score, win_time, recent1, "
            "recent2, recent3, recent4, recent5) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT(user_id, mode) DO UPDATE SET win = excluded.win, lose = excluded.lose, "
            "equal = excluded.equal, started = excluded.started, score = excluded.score, "
            "win_time = excluded.win_time, recent1 = excluded.recent1, recent2 = "
            "excluded.recent2, recent3 = excluded.recent3, recent4 = excluded.recent4, recent5 = "
            "excluded.recent5");
        w.Bind(1, r.user)
            .Bind(2, r.mode)
            .Bind(3, row.s.win)
            .Bind(4, row.s.lose)
            .Bind(5, row.s.equal)
            .Bind(6, row.s.started)
            .Bind(7, row.s.score)
            .Bind(8, row.s.winTimeMs);
        for (size_t i = 0; i < row.recent.size(); ++i) w.Bind(9 + int(i), row.recent[i]);
        w.Run();
        // The time is that of the match, not of the flush; Fill sorts results into weeks by it.
        db_.Prepare("INSERT INTO results(user_id, mode, score, at) VALUES(?, ?, ?, ?)")
            .Bind(1, r.user)
            .Bind(2, r.mode)
            .Bind(3, int64_t(r.score))
            .Bind(4, r.at)
            .Run();
    }
    tx.Commit();
}

void Store::LoadModeRanks() {
    for (auto& r : modeRanks_) r.Clear();
    auto s = db_.Prepare("SELECT user_id, mode, score FROM stats WHERE started > 0");
    while (s.Step()) {
        int64_t m = s.Int(1);
        if (m >= 0 && m < kModes) modeRanks_[size_t(m)].Add(s.Int(0), s.Int(2), 0);
    }
}

// Boards are found by mask alone, with one period each: asking for another period recounts the
// board, so switching back and forth between two would scan the results every time. The reference
// is meant for use before the next call that may change boards_.
Store::KeptBoard& Store::Kept(int64_t mask, int64_t since) {
    for (auto& b : boards_)
        if (b.mask == mask) {
            if (b.since != since) {
                // A new week (or another period asked for): count again from the results.
                b.since = since;
                Fill({&b});
            }
            return b;
        }
    boards_.push_back({});
    KeptBoard& b = boards_.back();
    b.mask = mask;
    b.since = since;
    Fill({&b});
    return b;
}

// Reads each mode once for all boards that want it. With masks 31 and 12, the results of mode 2
// are scanned a single time and added to both.
void Store::Fill(const std::vector<KeptBoard*>& boards) {
    for (KeptBoard* b : boards) {
        b->ranking.Clear();
        b->topLimit = -1;
    }
    for (int m = 0; m < kModes; ++m) {
        std::vector<KeptBoard*> want;
        int64_t since = INT64_MAX;
        for (KeptBoard* b : boards)
            if ((b->mask >> m) & 1) {
                want.push_back(b);
                // The earliest period among the boards bounds the query; the check on each row
                // then keeps older results out of boards that start later.
                since = std::min(since, b->since);
            }
        if (want.empty()) continue;
        auto s = db_.Prepare("SELECT user_id, score, at FROM results WHERE mode = ? AND at >= ?");
        s.Bind(1, m).Bind(2, since);
        while (s.Step())
            for (KeptBoard* b : want)
                if (s.Int(2) >= b->since) b->ranking.AddUnindexed(s.Int(0), s.Int(1), 1);
        for (const PendingResult& r : pending_)  // not in the table yet
            if (r.mode == m)
                for (KeptBoard* b : want)
                    if (r.at >= b->since) b->ranking.AddUnindexed(r.user, r.score, 1);
    }
    for (KeptBoard* b : boards) b->ranking.Index();
}

void Store::PrepareBoards(const std::vector<std::vector<int>>& modeSets, int64_t since) {
    std::vector<KeptBoard*> stale;
    for (const auto& modes : modeSets) {
        int64_t mask = ModeMask(modes);
        auto it = std::find_if(boards_.begin(), boards_.end(),
                               [&](const KeptBoard& b) { return b.mask == mask; });
        if (it == boards_.end()) {
            boards_.push_back({});
            it = boards_.end() - 1;
            it->mask = mask;
        } else if (it->since == since && it->ranking.Size() > 0) {
            continue;
        }
        it->since = since;
        // The addresses are held while later turns push more boards, so this relies on push_back
        // leaving existing elements in place.
        stale.push_back(&*it);
    }
    Fill(stale);
}

std::vector<BoardRow> Store::Board(const std::vector<int>& modes, int64_t since, int limit) {
    KeptBoard& b = Kept(ModeMask(modes), since);
    // Kept rows hold only for the same limit and the same profiles_ value; RecordResult and Fill
    // set topLimit to -1 when the shown scores may have changed.
    if (b.topLimit == limit && b.topProfiles == profiles_) return b.top;
    b.top.clear();
    b.ranking.Walk([&](int64_t user, const Ranking::Entry& e) {
        // Stopping at the first total that is not positive relies on Walk going from the highest
        // total down.
        if (int(b.top.size()) >= limit || e.total <= 0) return false;
        auto s = db_.Prepare("SELECT nickname FROM users WHERE id = ?");
        s.Bind(1, user);
        if (s.Step()) b.top.push_back({user, s.Text(0), SelectedAvatar(user), e.total, e.games});
        return true;
    });
    b.topLimit = limit;
    b.topProfiles = profiles_;
    return b.top;
}

BoardRow Store::OwnRow(int64_t user, const std::vector<int>& modes, int64_t since) {
    BoardRow row;
    row.userId = user;
    if (const Ranking::Entry* e = Kept(ModeMask(modes), since).ranking.Find(user)) {
        row.score = e->total;
        row.games = e->games;
    }
    // One sign-in asks for the same player's row on every board.
    if (ownUser_ != user || ownProfiles_ != profiles_) {
        auto a = Load(user);
        ownName_ = a ? a->nickname : std::string();
        ownAvatar_ = SelectedAvatar(user);
        ownUser_ = user;
        ownProfiles_ = profiles_;
    }
    row.nickname = ownName_;
    row.avatar = ownAvatar_;
    return row;
}

// Uses the same rule as Board: no positive total, no place. Before also takes the user id, so
// equal totals can be told apart; the rank in Stats goes by total alone.
std::optional<int> Store::Position(int64_t user, const std::vector<int>& modes, int64_t since) {
    const Ranking& r = Kept(ModeMask(modes), since).ranking;
    const Ranking::Entry* own = r.Find(user);
    if (!own || own->total <= 0) return std::nullopt;
    return int(r.Before(own->total, user)) + 1;
}

ChatRow Store::AddChat(ChatRow row) {
    db_.Prepare(
           "INSERT INTO chat(user_id, nickname, color, avatar, frame, text, moderator, at) "
           "VALUES(?, ?, ?, ?, ?, ?, ?, ?)")
        .Bind(1, row.userId)
        .Bind(2, row.nickname)
        .Bind(3, row.color)
        .Bind(4, row.avatar)
        .Bind(5, row.frame)
        .Bind(6, row.text)
        .Bind(7, row.moderator)
        .Bind(8, row.at)
        .Run();
    row.id = db_.LastInsertId();
    return row;
}

std::vector<ChatRow> Store::RecentChat(int limit) {
    std::vector<ChatRow> out;
    auto s = db_.Prepare(
        "SELECT id, user_id, nickname, color, avatar, frame, text, moderator, at FROM chat "
        "ORDER BY id DESC LIMIT ?");
    s.Bind(1, limit);
    while (s.Step()) {
        ChatRow r;
        r.id = s.Int(0);
        r.userId = s.Int(1);
        r.nickname = s.Text(2);
        r.color = s.Text(3);
        r.avatar = int(s.Int(4));
        r.frame = int(s.Int(5));
        r.text = s.Text(6);
        r.moderator = s.Int(7) != 0;
        r.at = s.Int(8);
        out.push_back(std::move(r));
    }
    // The query takes the newest rows; with ids 1 to 50 and a limit of 3 it yields 50, 49, 48,
    // which turn into 48, 49, 50 for display.
    std::reverse(out.begin(), out.end());
    return out;
}

// Ids are stored as given: the table declares no foreign keys, so readers have to expect ids
// without a matching row.
void Store::AddReport(int64_t reporter, int64_t reported, int64_t chatId,
                      const std::string& message, int64_t now) {
    db_.Prepare(
           "INSERT INTO reports(reporter, reported, chat_id, message, at) VALUES(?, ?, ?, ?, ?)")
        .Bind(1, reporter)
        .Bind(2, reported)
        .Bind(3, chatId)
        .Bind(4, message)
        .Bind(5, now)
        .Run();
}

void Store::AddFeedback(int64_t user, const std::string& text, const std::string& from,
                        int64_t now) {
    db_.Prepare("INSERT INTO feedback(user_id, text, sender, at) VALUES(?, ?, ?, ?)")
        .Bind(1, user)
        .Bind(2, text)
        .Bind(3, from)
        .Bind(4, now)
        .Run();
}

void Store::AddReview(int64_t user, int64_t now) {
    db_.Prepare("INSERT INTO reviews(user_id, at) VALUES(?, ?)").Bind(1, user).Bind(2, now).Run();
}

namespace {
// Every device identifier of account ?1: those it was made with and those seen since.
constexpr const char* kDevicesOf =
    "SELECT imei FROM users WHERE id = ?1 AND imei <> '' "
    "UNION SELECT os_imei FROM users WHERE id = ?1 AND os_imei <> '' "
    "UNION SELECT device FROM devices WHERE user_id = ?1";
}  // namespace

// Copies the identifiers of from to user. kDevicesOf refers to ?1, so from must be bound there;
// the outer query can say imei for all three parts because a UNION takes its column names from the
// first SELECT.
void Store::AddDevicesOf(int64_t user, int64_t from) {
    db_.Prepare(
           std::string("INSERT OR IGNORE INTO devices(user_id, device) SELECT ?2, imei FROM (") +
           kDevicesOf + ")")
        .Bind(1, from)
        .Bind(2, user)
        .Run();
}

// Each identifier is stored with the account it was banned for. Repeating a ban keeps the first
// row and its time. Opens no transaction of its own, so it can run inside an Update callback.
void Store::BanDevices(int64_t user, int64_t now) {
    db_.Prepare(std::string("INSERT OR IGNORE INTO device_bans(device, user_id, at) SELECT imei, "
                            "?1, ?2 FROM (") +
                kDevicesOf + ")")
        .Bind(1, user)
        .Bind(2, now)
        .Run();
}

// Removes only the bans made for this account; a device banned with another account too stays
// banned.
void Store::LiftDeviceBans(int64_t user) {
    db_.Prepare("DELETE FROM device_bans WHERE user_id = ?").Bind(1, user).Run();
}

// One shared identifier is enough. The id returned is the account of the earliest ban, which may
// be the player's own.
std::optional<int64_t> Store::DeviceBannedWith(int64_t user) {
    auto s = db_.Prepare(std::string("SELECT user_id FROM device_bans WHERE device IN (") +
                         kDevicesOf + ") ORDER BY at LIMIT 1");
    s.Bind(1, user);
    if (!s.Step()) return std::nullopt;
    return s.Int(0);
}

bool Store::IsModerator(int64_t user) {
    auto s = db_.Prepare("SELECT 1 FROM moderators WHERE user_id = ?");
    s.Bind(1, user);
    return s.Step();
}

void Store::SetModerator(int64_t user, bool on) {
    if (on)
        db_.Prepare("INSERT OR IGNORE INTO moderators(user_id) VALUES(?)").Bind(1, user).Run();
    else
        db_.Prepare("DELETE FROM moderators WHERE user_id = ?").Bind(1, user).Run();
}

int64_t Store::LedgerCount(int64_t user, const std::string& kind) {
    auto s = db_.Prepare("SELECT COUNT(*) FROM ledger WHERE user_id = ? AND kind = ?");
    s.Bind(1, user).Bind(2, kind);
    s.Step();
    return s.Int(0);
}

int64_t Store::Count(const char* table) {
    // Brings queued results into the table first; inside an open transaction they stay queued and
    // are not counted.
    FlushResults();
    // Only our own constant table names reach this.
    static const char* const known[] = {"users", "tokens",  "items",    "ledger",  "iap_orders",
                                        "chat",  "reports", "feedback", "reviews", "results"};
    // A table name cannot be a bound parameter, so the text is built from the matching list entry,
    // never from the argument.
    for (const char* k : known)
        if (std::string_view(k) == table) {
            auto s = db_.Prepare(std::string("SELECT COUNT(*) FROM ") + k);
            s.Step();
            return s.Int(0);
        }
    throw DbError("unknown table");
}

}  // namespace devserver
