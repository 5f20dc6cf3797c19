/*
 * Runs the store against in-memory and on-disk SQLite databases and checks what its public calls
 * return, often by comparing them with a second source of truth. That source is either SQL counted
 * afresh over the results table or a twin store that writes each result at once. Tests that need a
 * database to outlive its connection use a temporary file and close one store, by ending its
 * scope, before opening the next. Several of them open the same file through a raw Db to rewrite
 * its schema or read its version, which the store is then made to face at its next open.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "Store.h"

namespace devserver {
namespace {

// Owns the path of one temporary database and removes it at scope end. Declare it before any Store
// or Db on that path: locals are destroyed in reverse order, so the connections close before the
// files go. The process id keeps test processes running side by side apart, but two of these in
// one process share a path and must not overlap.
struct DbFile {
    DbFile()
        : path((std::filesystem::temp_directory_path() /
                ("devserver-store-" + std::to_string(getpid()) + ".db"))
                   .string()) {}
    ~DbFile() {
        // SQLite may keep a write-ahead log and a shared-memory file beside the database. A log
        // left behind could be taken up by the next test that uses this path. Removing a file that
        // does not exist is not an error, so tests that left none behind pass through here too.
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path + s);
    }
    std::string path;
};

TEST(Store, SchemaVersionIsRecordedAndANewerDatabaseIsRefused) {
    DbFile f;
    Rules rules;
    { Store s(f.path, rules, 0, 30); }
    {
        Db db(f.path);
        auto v = db.Prepare("PRAGMA user_version");
        ASSERT_TRUE(v.Step());
        EXPECT_EQ(v.Int(0), Store::kSchemaVersion);
        // 99 stands for a schema newer than this code knows, so the check works only while
        // kSchemaVersion is below it.
        db.ExecScript("PRAGMA user_version=99");
    }
    EXPECT_THROW(Store(f.path, rules, 0, 30), DbError);
}

TEST(Store, ARefusedChangeRollsBackEverythingItDid) {
    Rules rules;
    Store s(":memory:", rules, 0, 30);
    int64_t user = s.CreateGuest("i", "o", "guest", 1000);
    int64_t ledger = s.Count("ledger");
    // The change touches three places, the items, the selected avatar and the account's coins,
    // before it returns false. The checks below read each of them back, and the ledger's row count
    // as well, so a rollback that covered only part of the work would show.
    bool ok = s.Update(user, 2000, "test", 5, [](Account& a, Store::Tx& tx) {
        tx.Grant(5);
        tx.Select(5, 0, 23);
        a.coin = 0;
        return false;
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(s.Items(user).size(), 2u);
    EXPECT_EQ(s.SelectedAvatar(user), 0);
    EXPECT_EQ(s.Load(user)->coin, rules.startCoins);
    EXPECT_EQ(s.Count("ledger"), ledger);
    // A change that throws half-way rolls back too.
    EXPECT_THROW(s.Update(user, 2000, "test", 5,
                          [](Account&, Store::Tx& tx) -> bool {
                              tx.Grant(5);
                              throw std::runtime_error("boom");
                          }),
                 std::runtime_error);
    EXPECT_EQ(s.Items(user).size(), 2u);
    // The same grant now goes through. This shows that neither the refusal nor the exception left
    // a transaction open or item 5 half granted: the guest starts with 2 items and ends with 3.
    EXPECT_TRUE(s.Update(user, 2000, "test", 5, [](Account&, Store::Tx& tx) {
        tx.Grant(5);
        return true;
    }));
    EXPECT_EQ(s.Items(user).size(), 3u);
}

TEST(Store, GuestAccountsAreFoundByBothDeviceIdentifiers) {
    Rules rules;
    Store s(":memory:", rules, 0, 30);
    int64_t a = s.CreateGuest("imei", "os", "g", 0);
    EXPECT_EQ(s.FindGuest("imei", "os"), a);
    EXPECT_FALSE(s.FindGuest("imei", "other").has_value());
    // Were the identifier pasted into the SQL text, this quote would end the string and the OR
    // would match a row. Finding nothing shows it is compared as plain text.
    EXPECT_FALSE(s.FindGuest("' OR 1=1 --", "os").has_value());
    s.Update(a, 0, "signup", 0, [](Account& acc, Store::Tx&) {
        acc.guest = false;
        acc.phone = "09120000000";
        return true;
    });
    EXPECT_FALSE(s.FindGuest("imei", "os").has_value()) << "a bound account needs its token";
    EXPECT_EQ(s.FindByPhone("09120000000"), a);
    // The device pair no longer leads to the bound account, so the same pair can sign up again and
    // must get a new id, not the old one.
    int64_t b = s.CreateGuest("imei", "os", "g", 0);
    EXPECT_NE(a, b);
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Tables that servers of earlier versions made at start, outside the numbered schema.
constexpr const char* kModuleTables[] = {"matches", "match_entries", "ad_videos", "desk_orders",
                                         "analytics_daily"};

// Runs a query whose first column of the first row is the answer. The result of Step is not
// checked, so the query has to yield a row; COUNT(*) without GROUP BY does so even on an empty
// table.
int64_t CountOf(Db& db, const std::string& sql) {
    auto s = db.Prepare(sql.c_str());
    s.Step();
    return s.Int(0);
}

TEST(Store, AnOlderDatabaseIsUpgradedOnceAndAFailedUpgradeLeavesItUnchanged) {
    DbFile f;
    Rules rules;
    int64_t user = 0;
    {
        Store s(f.path, rules, 0, 30);
        user = s.CreateGuest("i", "o", "g", 0);
        // Seven results in mode 1 with scores 10 to 70, two more than the five that are kept, so
        // the upgrade has to pick the latest ones and not just take whatever is there.
        for (int i = 1; i <= 7; ++i) s.RecordResult(user, 1, 10 * i, 0, 1000, i);
        s.RecordResult(user, 0, 9, 1, 1000, 8);
    }
    // Back to the first schema: no index on a player's results by mode, no kept scores, no
    // device tables.
    // `blocked` leaves one kept-score column in place, so the first step of the upgrade
    // succeeds and the second fails.
    auto downgrade = [&](bool blocked) {
        Db db(f.path);
        db.ExecScript("DROP INDEX IF EXISTS results_user_mode; PRAGMA user_version=1;");
        db.ExecScript("DROP TABLE IF EXISTS devices; DROP TABLE IF EXISTS device_bans;");
        for (const char* t : kModuleTables)
            db.ExecScript((std::string("DROP TABLE IF EXISTS ") + t).c_str());
        // SQLite drops one column per ALTER TABLE, hence a statement for each. The string_view
        // makes the test below compare text; two const char pointers would compare addresses.
        for (const char* c : {"recent1", "recent2", "recent3", "recent4", "recent5"})
            if (!blocked || std::string_view(c) != "recent1")
                db.ExecScript((std::string("ALTER TABLE stats DROP COLUMN ") + c).c_str());
    };
    // Opens a connection of its own for each call, so it reads what is committed in the file, also
    // while a Store has it open.
    auto version = [&] {
        Db db(f.path);
        auto v = db.Prepare("PRAGMA user_version");
        v.Step();
        return v.Int(0);
    };
    downgrade(true);
    // The connection in downgrade closed when the lambda returned, so these bytes are the settled
    // file. Comparing whole files catches leftovers of the first step that a look at the version
    // number alone would miss.
    std::string before = FileBytes(f.path);
    try {
        Store s(f.path, rules, 0, 30);
        ADD_FAILURE() << "a blocked upgrade must not open";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("left unchanged"), std::string::npos) << e.what();
    }
    EXPECT_EQ(FileBytes(f.path), before) << "the failed upgrade rolled back as a whole";
    EXPECT_EQ(version(), 1);
    {
        // Removes the obstacle, so the next open can run the same upgrade from version 1 to its
        // end.
        Db db(f.path);
        db.ExecScript("ALTER TABLE stats DROP COLUMN recent1;");
    }
    for (int open = 0; open < 2; ++open) {  // the second open finds nothing left to do
        Store s(f.path, rules, 0, 30);
        EXPECT_EQ(version(), Store::kSchemaVersion);
        auto stats = s.Stats(user);
        if (open == 0) {
            // The upgrade has to rebuild the kept scores from the results table: the last five of
            // 10 to 70 sum to 250, while the total over all seven is 280.
            EXPECT_EQ(stats[1].last5, 30 + 40 + 50 + 60 + 70);
            EXPECT_EQ(stats[1].started, 7);
            EXPECT_EQ(stats[1].score, 280);
            EXPECT_EQ(stats[0].last5, 9);
            EXPECT_EQ(s.Position(user, {1}, 0), 1);
            s.RecordResult(user, 1, 5, 1, 0, 9);  // the kept scores move on
        }
        // Read again on both passes. After the first pass added a 5, the oldest kept score, 30,
        // drops out: 250 - 30 + 5 = 225. The second pass must find the same sum in the file; an
        // upgrade that ran twice or did not save the move would change it.
        stats = s.Stats(user);
        EXPECT_EQ(stats[1].last5, 40 + 50 + 60 + 70 + 5) << "open " << open;
        EXPECT_EQ(stats[1].started, 8);
        EXPECT_EQ(stats[1].lose, 1);
        EXPECT_EQ(stats[1].score, 285);
    }
    {
        Db db(f.path);
        for (const char* t : kModuleTables)
            EXPECT_EQ(CountOf(db, std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
    }
    // The previous version with the tables its modules made already there, holding rows, and
    // the whole analytics events of the servers before it.
    {
        Db db(f.path);
        db.ExecScript(R"sql(
PRAGMA user_version=4;
INSERT INTO matches(mode, started) VALUES(1, 5);
INSERT INTO match_entries(match_id, user_id, mode, seat, pens, entered) VALUES(1, 1, 1, 0, 1, 5);
INSERT INTO ad_videos(id, user_id, zone, purpose, length_ms, served_at) VALUES('V-1', 1, 'z', 'coin', 1, 1);
INSERT INTO desk_orders(order_id, user_id, product_id, state, created) VALUES('o', 1, 'p', 'paid', 1);
INSERT INTO analytics_daily(day, event, count) VALUES(1, 'other', 3);
CREATE TABLE analytics_events(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL,
  body TEXT NOT NULL, at INTEGER NOT NULL);
INSERT INTO analytics_events(user_id, body, at) VALUES(1, '{}', 86400000), (1, '{}', 172800000);
)sql");
    }
    for (int open = 0; open < 2; ++open) {
        { Store s(f.path, rules, 0, 30); }
        EXPECT_EQ(version(), Store::kSchemaVersion);
        Db db(f.path);
        // One row went into each table and must still be there after both opens. analytics_daily
        // ends with two, because the old event of day 2 adds a row while that of day 1 joins the
        // existing one.
        for (const char* t : kModuleTables)
            EXPECT_EQ(CountOf(db, std::string("SELECT COUNT(*) FROM ") + t),
                      std::string_view(t) == "analytics_daily" ? 2 : 1)
                << t << ", open " << open;
        // Events are counted by day, their time divided by 86,400,000 ms: the two above fall on
        // days 1 and 2. Day 1 had 3 and gains 1, making 4. It must still be 4 after the second
        // open, so no event is added twice.
        EXPECT_EQ(CountOf(db, "SELECT count FROM analytics_daily WHERE day = 1"), 4);
        EXPECT_EQ(CountOf(db, "SELECT count FROM analytics_daily WHERE day = 2"), 1);
        EXPECT_EQ(CountOf(db,
                          "SELECT COUNT(*) FROM sqlite_master WHERE name IN "
                          "('analytics_events', 'match_entries_user', 'ad_videos_user', "
                          "'desk_orders_user')"),
                  3);
    }
}

// The boards and ranks the store keeps as results arrive must equal what the results
// table says, counted from scratch.
struct Counted {
    std::vector<BoardRow> board;
    std::vector<std::optional<int>> position;
    std::vector<BoardRow> own;
};

// Works out board, positions and own rows with plain SQL, as slowly and directly as possible, for
// the store's kept answers to be held against. It reads the results table through Database(),
// which does not write waiting results first, so use it only on a store whose deferResults is
// unset.
Counted CountFromResults(Store& s, const std::vector<int64_t>& users, const std::vector<int>& modes,
                         int64_t since, int limit) {
    Db& db = s.Database();
    int64_t mask = 0;
    // One bit per mode lets a single bound number stand for a list of any length. Modes {2, 3}
    // give 4 + 8 = 12; shifting 12 right by 2 leaves an odd number, so mode 2 counts, while
    // shifting by 1 leaves 6, so mode 1 does not.
    for (int m : modes) mask |= int64_t(1) << m;
    Counted c;
    auto b = db.Prepare(
        "SELECT r.user_id, u.nickname, SUM(r.score) AS total, COUNT(*) FROM results r "
        "JOIN users u ON u.id = r.user_id WHERE ((? >> r.mode) & 1) = 1 AND r.at >= ? "
        "GROUP BY r.user_id HAVING total > 0 ORDER BY total DESC, r.user_id ASC LIMIT ?");
    b.Bind(1, mask).Bind(2, since).Bind(3, limit);
    while (b.Step()) c.board.push_back({b.Int(0), b.Text(1), 0, b.Int(2), int(b.Int(3))});
    for (auto& row : c.board) row.avatar = s.SelectedAvatar(row.userId);
    for (int64_t u : users) {
        auto o = db.Prepare(
            "SELECT COALESCE(SUM(score), 0), COUNT(*) FROM results WHERE user_id = ? AND "
            "((? >> mode) & 1) = 1 AND at >= ?");
        o.Bind(1, u).Bind(2, mask).Bind(3, since);
        o.Step();
        BoardRow own{u, s.Load(u)->nickname, s.SelectedAvatar(u), o.Int(0), int(o.Int(1))};
        c.own.push_back(own);
        // A player without points has no position, just as HAVING total > 0 keeps them off the
        // board. Their own row is still pushed above, with its count of games, so both lists stay
        // in step with users.
        if (own.score <= 0) {
            c.position.push_back(std::nullopt);
            continue;
        }
        auto p = db.Prepare(
            "SELECT COUNT(*) FROM (SELECT user_id, SUM(score) AS total FROM results WHERE "
            "((? >> mode) & 1) = 1 AND at >= ? GROUP BY user_id) WHERE total > ? OR (total = ? "
            "AND user_id < ?)");
        // The position is one more than the number of players ahead: those with a higher total, or
        // the same total and a lower id. With totals of 30, 20 and 20, the higher id of the tied
        // pair is third.
        p.Bind(1, mask).Bind(2, since).Bind(3, own.score).Bind(4, own.score).Bind(5, u);
        p.Step();
        c.position.push_back(int(p.Int(0)) + 1);
    }
    return c;
}

void ExpectSameRows(const std::vector<BoardRow>& got, const std::vector<BoardRow>& want,
                    const std::string& where) {
    // A fatal failure here leaves this helper only, which keeps the loop from indexing past the
    // shorter list; the calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << where;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].userId, want[i].userId) << where << " row " << i;
        EXPECT_EQ(got[i].nickname, want[i].nickname) << where << " row " << i;
        EXPECT_EQ(got[i].avatar, want[i].avatar) << where << " row " << i;
        EXPECT_EQ(got[i].score, want[i].score) << where << " row " << i;
        EXPECT_EQ(got[i].games, want[i].games) << where << " row " << i;
    }
}

// Checks the store against a fresh count for four sets of modes: all, one, a pair and mode 0
// alone. The limit of 5 is below the number of players in the test that calls this, so the cut at
// the board's end, where ties matter, is checked too.
void ExpectBoardsAsCounted(Store& s, const std::vector<int64_t>& users, int64_t since,
                           const std::string& where) {
    const std::vector<std::vector<int>> sets = {{0, 1, 2, 3, 4}, {1}, {2, 3}, {0}};
    for (const auto& modes : sets) {
        std::string at =
            where + " modes " + std::to_string(modes.size()) + "/" + std::to_string(modes[0]);
        Counted want = CountFromResults(s, users, modes, since, 5);
        ExpectSameRows(s.Board(modes, since, 5), want.board, at);
        std::vector<BoardRow> own;
        for (size_t i = 0; i < users.size(); ++i) {
            EXPECT_EQ(s.Position(users[i], modes, since), want.position[i]) << at;
            own.push_back(s.OwnRow(users[i], modes, since));
        }
        ExpectSameRows(own, want.own, at + " own rows");
    }
    for (int64_t u : users) {
        auto stats = s.Stats(u);
        for (int m = 0; m < Store::kModes; ++m) {
            if (stats[size_t(m)].started == 0) {
                EXPECT_EQ(stats[size_t(m)].rank, 0);
                continue;
            }
            // The rank in the stats follows another rule than the position on a board: it has no
            // start time, and ties share a rank since only higher scores count. Scores 30, 20 and
            // 20 give ranks 1, 2 and 2.
            auto r = s.Database().Prepare(
                "SELECT COUNT(*) FROM stats WHERE mode = ? AND started > 0 AND score > ?");
            r.Bind(1, m).Bind(2, stats[size_t(m)].score);
            r.Step();
            EXPECT_EQ(stats[size_t(m)].rank, r.Int(0) + 1) << where << " stats rank, mode " << m;
        }
    }
}

TEST(Store, KeptBoardsAndRanksMatchTheResultsThroughResultsRenamesAvatarsWeeksAndReopening) {
    DbFile f;
    Rules rules;
    std::mt19937 rng(5);
    std::vector<int64_t> users;
    const int64_t week = 7 * 24 * 3600 * 1000LL;
    int64_t since = 10 * week;
    // Records random results with times from `from` up to but not including `to`, so a week's
    // results never spill into the next. The players must exist before the first call, as the draw
    // divides by their number.
    auto play = [&](Store& s, int count, int64_t from, int64_t to) {
        for (int i = 0; i < count; ++i) {
            int64_t u = users[rng() % users.size()];
            // Few distinct scores, so ties (broken by the lower id) are common.
            int score = int(rng() % 4) * 10;
            int64_t at = from + int64_t(rng() % uint64_t(to - from));
            s.RecordResult(u, int(rng() % 5), score, int(rng() % 3), 1000, at);
        }
    };
    {
        Store s(f.path, rules, 0, 30);
        for (int i = 0; i < 30; ++i) users.push_back(s.CreateGuest(std::to_string(i), "o", "g", 0));
        play(s, 150, since - week, since + week);  // last week and this one
        ExpectBoardsAsCounted(s, users, since, "filled");
        // Results, a new name and a new avatar while the boards are kept.
        for (int round = 0; round < 4; ++round) {
            play(s, 25, since, since + week);
            int64_t top = s.Board({0, 1, 2, 3, 4}, since, 5).at(0).userId;
            s.OwnRow(top, {1}, since);  // the player's own row was just asked for
            // A rename and an avatar change each on their own.
            s.Update(top, since, "test", 0, [&](Account& a, Store::Tx& tx) {
                if (round % 2 == 0) {
                    a.nickname = "renamed" + std::to_string(round);
                } else {
                    tx.Grant(3 + round);
                    tx.Select(3 + round, 0, 23);
                }
                return true;
            });
            // The row was asked for just before the change, so a kept copy with the old name or
            // avatar would show here. Even rounds rename, odd rounds switch to avatar 4 or 6, so
            // neither change can hide a missed refresh of the other.
            BoardRow own = s.OwnRow(top, {1}, since);
            EXPECT_EQ(own.nickname, s.Load(top)->nickname) << "round " << round;
            EXPECT_EQ(own.avatar, s.SelectedAvatar(top)) << "round " << round;
            ExpectBoardsAsCounted(s, users, since, "round " + std::to_string(round));
        }
        // A result the day before the week began changes no board.
        s.RecordResult(users[0], 0, 500, 0, 10, since - 1);
        // That result lies one millisecond before the start, which itself belongs to the week. Its
        // 500 points dwarf the 30 that a played result can bring, so counting it would upset the
        // boards. It does enter the stats, which know no weeks.
        ExpectBoardsAsCounted(s, users, since, "last week's result");
        // The next week starts from nothing.
        play(s, 20, since + week, since + 2 * week);
        ExpectBoardsAsCounted(s, users, since + week, "next week");
    }
    // The first store is closed by now, so its boards are gone from memory and these answers have
    // to come from the file.
    Store reopened(f.path, rules, 0, 30);
    ExpectBoardsAsCounted(reopened, users, since + week, "reopened");
    play(reopened, 30, since + week, since + 2 * week);
    ExpectBoardsAsCounted(reopened, users, since + week, "reopened and played");
}

int64_t StoredResults(Store& s) {
    auto q = s.Database().Prepare("SELECT COUNT(*) FROM results");  // Count() would flush
    q.Step();
    return q.Int(0);
}

// Both stores must have given the player the same id, as the user is looked up in each by that one
// number.
void ExpectSameStats(Store& got, Store& want, int64_t user, const std::string& where) {
    auto a = got.Stats(user), b = want.Stats(user);
    for (size_t m = 0; m < a.size(); ++m) {
        EXPECT_EQ(a[m].win, b[m].win) << where << " mode " << m;
        EXPECT_EQ(a[m].lose, b[m].lose) << where << " mode " << m;
        EXPECT_EQ(a[m].equal, b[m].equal) << where << " mode " << m;
        EXPECT_EQ(a[m].started, b[m].started) << where << " mode " << m;
        EXPECT_EQ(a[m].score, b[m].score) << where << " mode " << m;
        EXPECT_EQ(a[m].winTimeMs, b[m].winTimeMs) << where << " mode " << m;
        EXPECT_EQ(a[m].last5, b[m].last5) << where << " mode " << m;
        EXPECT_EQ(a[m].rank, b[m].rank) << where << " mode " << m;
    }
}

TEST(Store, WaitingResultsReadAsWrittenOnesAndAreWrittenTogetherByOneFlush) {
    DbFile f;
    Rules rules;
    Store now(":memory:", rules, 0, 30);  // writes every result at once
    std::vector<int64_t> users;
    int asked = 0;
    std::mt19937 rng(9);
    // Feeds the same result to both stores and compares the player's stats after each one, so a
    // mistake shows at the result that caused it and not only in the final sum.
    auto play = [&](Store& later, int count) {
        for (int i = 0; i < count; ++i) {
            int64_t u = users[rng() % users.size()];
            int mode = int(rng() % 5), score = int(rng() % 50), result = int(rng() % 3);
            int64_t at = 1000 + int64_t(rng() % 1000);
            now.RecordResult(u, mode, score, result, 700 + i, at);
            later.RecordResult(u, mode, score, result, 700 + i, at);
            ExpectSameStats(later, now, u, "result " + std::to_string(i));
        }
    };
    {
        Store later(f.path, rules, 0, 30);
        // Setting this callback is what makes results wait. The store calls it to ask for a later
        // flush; here it only counts, and the test flushes by hand.
        later.deferResults = [&] { ++asked; };
        for (int i = 0; i < 4; ++i) {
            users.push_back(now.CreateGuest(std::to_string(i), "o", "g", 0));
            EXPECT_EQ(later.CreateGuest(std::to_string(i), "o", "g", 0), users.back());
        }
        play(later, 40);
        EXPECT_EQ(asked, 1) << "asked once, for the first waiting result";
        EXPECT_EQ(StoredResults(later), 0);
        EXPECT_EQ(later.WaitingResults(), 40u);
        // A later start counts the board again, from the table and the waiting results.
        for (int64_t since : {1000, 1500})
            for (const std::vector<int>& modes : {std::vector<int>{0, 1, 2, 3, 4}, {1}, {2, 3}}) {
                auto a = later.Board(modes, since, 20), b = now.Board(modes, since, 20);
                ASSERT_EQ(a.size(), b.size()) << since;
                for (size_t i = 0; i < a.size(); ++i) {
                    EXPECT_EQ(a[i].userId, b[i].userId) << since;
                    EXPECT_EQ(a[i].score, b[i].score) << since;
                }
            }
        later.FlushResults();
        EXPECT_EQ(StoredResults(later), 40);
        EXPECT_EQ(later.WaitingResults(), 0u);
        for (int64_t u : users) ExpectSameStats(later, now, u, "flushed");
        // The flush emptied the queue, so the first of these three is again a first waiting result
        // and the callback is due once more.
        play(later, 3);
        EXPECT_EQ(asked, 2);
        later.deferResults = nullptr;
    }  // closing writes what still waits
    Store reopened(f.path, rules, 0, 30);
    EXPECT_EQ(StoredResults(reopened), 43);
    for (int64_t u : users) ExpectSameStats(reopened, now, u, "reopened");
}

TEST(Store, AProcessEndingWhileResultsWaitLosesOnlyThoseStatisticsNeverTheMatchsCoins) {
    DbFile f;
    Rules rules;
    int64_t user = 0;
    {
        Store s(f.path, rules, 0, 30);
        user = s.CreateGuest("i", "o", "g", 0);
        s.RecordResult(user, 1, 20, 0, 1000, 1);  // written before the end
    }
    // No store is open here, since an SQLite connection must not be carried across a fork. Parent
    // and child each open their own on the same path, which was fixed before the fork.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // As the server ends a match: coins committed, then the result left waiting.
        Store s(f.path, rules, 0, 30);
        s.deferResults = [] {};
        s.Update(user, 2, "matchReward", 1, [](Account& a, Store::Tx&) {
            a.coin += 50;
            return true;
        });
        s.RecordResult(user, 1, 40, 0, 1000, 2);
        // The exit code is how the child tells the parent that exactly one result was waiting.
        // Leaving by _exit also skips the destructor of f, which would delete the database the
        // parent is about to read.
        _exit(s.WaitingResults() == 1 ? 0 : 1);  // no destructor runs: as a kill would
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child ended by a signal fails here as well, so the checks below run only after the coins
    // were committed and the result was left waiting.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Store s(f.path, rules, 0, 30);
    EXPECT_EQ(s.Load(user)->coin, rules.startCoins + 50);
    EXPECT_EQ(s.LedgerCount(user, "matchReward"), 1);
    auto stats = s.Stats(user);
    EXPECT_EQ(stats[1].started, 1) << "only the waiting result is gone";
    EXPECT_EQ(stats[1].score, 20);
    EXPECT_EQ(s.Count("results"), 1);
}

TEST(Store, AFileDatabasesLogIsCopiedBackWhileItStaysOpenAndNothingIsLost) {
    DbFile f;
    Rules rules;
    {
        Store s(f.path, rules, 0, 30);
        int64_t user = s.CreateGuest("i", "o", "g", 0);
        std::string text(100000, 'x');
        for (int i = 0; i < 60; ++i) s.AddFeedback(user, text, "t", i);  // about 1,500 pages
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // 60 texts of 100,000 bytes make 6,000,000, so a file of 5,000,000 shows that most of the
        // log was copied. The copy may come some time after the writes, so the size is polled for
        // up to five seconds.
        while (std::filesystem::file_size(f.path) < 5'000'000 &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_GE(std::filesystem::file_size(f.path), 5'000'000u)
            << "the log was not copied into the file";
        // A write after the copy must still succeed, and the reopened store must find it along
        // with the 60 texts, whether they were in the file or still in the log.
        EXPECT_EQ(s.CreditIap(user, "order", "p", "s", 50, 1), IapResult::Credited);
    }
    Store again(f.path, rules, 0, 30);
    EXPECT_EQ(again.Count("feedback"), 60);
    EXPECT_EQ(again.Count("iap_orders"), 1);
}

}  // namespace
}  // namespace devserver
