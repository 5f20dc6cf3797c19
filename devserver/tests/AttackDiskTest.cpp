// Attacks on the disk and on paid messages: floods of stored events (analytics, review
// clicks, cancelled store orders), a write-ahead log that outgrows its checkpoints, a disk
// that is full, and confirmation codes asked for any number.
#include <pthread.h>
#include <sched.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "DesktopHelpers.h"
#include "Support.h"
#include "match/Matches.h"

namespace devserver {
namespace {

using test::FakePeer;
using test::TestGame;
using test::WithLimits;

constexpr int64_t kMinute = 60 * 1000;
constexpr int64_t kDay = 24 * 60 * kMinute;

// Gives the first column of the first row, or -1 when there is no row at all. A COUNT or SUM
// without grouping yields a row even over an empty table, so -1 can come up just for plain
// selects, and it cannot be mistaken for a count.
int64_t Query(TestGame& g, const char* sql) {
    auto s = g.game.GetStore().Database().Prepare(sql);
    return s.Step() ? s.Int(0) : -1;
}

// The name goes into the JSON unescaped, so callers must pass text without quotes or backslashes.
std::string Event(const std::string& name) {
    return R"({"event":")" + name + R"(","at":1,"action":"clicked"})";
}

// A database path of one test, with the process id in its name so that test processes running side
// by side do not share a file. Declare it before the game or Db that opens it: locals are
// destroyed in reverse order, so the files are then removed after the connections have closed.
struct TempDb {
    explicit TempDb(const char* tag) {
        path = (std::filesystem::temp_directory_path() /
                ("devserver-" + std::string(tag) + "-" + std::to_string(getpid()) + ".db"))
                   .string();
        // Files left by an earlier run that ended early, under a reused process id, would
        // otherwise be opened as this test's database.
        Remove();
    }
    ~TempDb() { Remove(); }
    void Remove() {
        // SQLite keeps the log and its shared index beside the database under these suffixes. A
        // stale log next to a new database could confuse it, so the three go together; removing a
        // file that does not exist is no error.
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path + s);
    }
    // Size of the database ("") or of a side file ("-wal"). A file that cannot be measured, such
    // as a log not yet created, counts as 0 instead of throwing.
    uintmax_t Bytes(const char* suffix) const {
        std::error_code ec;
        auto n = std::filesystem::file_size(path + suffix, ec);
        return ec ? 0 : n;
    }
    std::string path;
};

// ---- stored events ----

TEST(StoredEvents, AnAnalyticsFloodIsCountedWithinTheAccountAndAddressQuotas) {
    test::LogCapture log;
    TestGame g(WithLimits([](Limits& l) {
        l.storedEventsPerAccountPerMinute = 30;
        l.storedEventsPerAddressPerMinute = 40;
    }));
    test::TwoAddresses peers(g);
    auto& [a, b, c] = peers;
    // The rows build on each other within one minute, so their order matters: a stores 30, b gets
    // the 10 that its address has left (40), and c adds its own 30 from the other address (70).
    struct Case {
        FakePeer* peer;
        int sent;
        int64_t counted;  // the running total after this row
    } rows[] = {
        {&a, 1000, 30},  // the account's own quota
        {&b, 1000, 40},  // the address's: the two accounts of 10.0.0.1 share 40
        {&c, 1000, 70},  // another address is not held back
    };
    for (const auto& r : rows) {
        for (int i = 0; i < r.sent; ++i) g.Send(*r.peer, "DeskAnalytics", Event("ad"));
        EXPECT_EQ(Query(g, "SELECT SUM(count) FROM analytics_daily"), r.counted);
    }
    // One millisecond past the minute, so the quotas are free again and a's single event takes the
    // total from 70 to 71.
    g.now += kMinute + 1;
    g.Send(a, "DeskAnalytics", Event("ad"));
    EXPECT_EQ(Query(g, "SELECT SUM(count) FROM analytics_daily"), 71) << "a new minute";
    EXPECT_EQ(Query(g, "SELECT COUNT(*) FROM analytics_daily"), 1) << "one day, one name";
    // 2,930 refusals, and a line for each connection, not for each of them.
    EXPECT_EQ(log.Count("analytics event not stored"), 3u);
}

// Sends far more names a day than may be kept, over more days than may be kept, and checks that
// both the rows and the totals stay as the limits say.
TEST(StoredEvents, StoredAnalyticsStayBoundedInRowsHoweverManyNamesAndDays) {
    TestGame g(WithLimits([](Limits& l) {
        // Here 0 lifts the account's quota: the 202 events of a day arrive at one instant, and the
        // counts below need all of them.
        l.storedEventsPerAccountPerMinute = 0;
        l.analyticsNamesPerDay = 5;
        l.analyticsDays = 3;
    }));
    FakePeer p;
    g.Guest(p, "names");
    for (int day = 0; day < 10; ++day) {
        for (int i = 0; i < 200; ++i) g.Send(p, "DeskAnalytics", Event("n" + std::to_string(i)));
        // An event whose name is an object, and next one whose name is 500 characters long:
        // neither gets a row of its own, both are added to "other".
        g.Send(p, "DeskAnalytics", R"({"event":{"deep":[1,2,3]}})");
        g.Send(p, "DeskAnalytics", Event(std::string(500, 'x')));
        g.now += kDay;
    }
    // 3 days of 5 names and "other".
    EXPECT_LE(Query(g, "SELECT COUNT(*) FROM analytics_daily"), 3 * 6);
    // Ten days were played and three remain, so older days are dropped as new ones come. With 5
    // names and "other" a day, that is at most 18 rows.
    EXPECT_EQ(Query(g, "SELECT COUNT(DISTINCT day) FROM analytics_daily"), 3);
    // The day's names beyond the bound, and names that are no plain name, count as "other".
    EXPECT_EQ(Query(g,
                    "SELECT count FROM analytics_daily WHERE event = 'other' ORDER BY day DESC "
                    "LIMIT 1"),
              197);
    // n0 is the first name sent each day, so it always gets a row of its own, counted once on each
    // of the 3 days kept.
    EXPECT_EQ(Query(g, "SELECT SUM(count) FROM analytics_daily WHERE event = 'n0'"), 3);
}

// Makes a current database, dresses it up as an old one, and starts a game on it again to see the
// stored events turned into daily counts.
TEST(StoredEvents, AnalyticsOfAnEarlierServerBecomeCountsAtStart) {
    TempDb db("analytics-old");
    { TestGame g(test::LoopbackSettings(), db.path); }
    {
        // A plain connection, with no game on the file. Its scope ends before the next game
        // starts, so the upgrade finds the changes committed and the file free.
        Db raw(db.path);
        raw.ExecScript(
            "PRAGMA user_version=4;"  // the schema of the servers that kept whole events
            "CREATE TABLE analytics_events(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, "
            "body TEXT NOT NULL, at INTEGER NOT NULL);"
            "INSERT INTO analytics_events(user_id, body, at) VALUES(1, '{}', 86400000),"
            "(1, '{}', 86400001), (2, '{}', 172800000);");
    }
    // Starting on the older schema version converts the rows. A day is the time in milliseconds
    // divided by 86,400,000: the first two events fall on day 1, the third, at 172,800,000, on day
    // 2. Users are not told apart in the counts.
    TestGame g(test::LoopbackSettings(), db.path);
    EXPECT_EQ(Query(g, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'analytics_events'"), 0);
    EXPECT_EQ(Query(g, "SELECT count FROM analytics_daily WHERE day = 1"), 2);
    EXPECT_EQ(Query(g, "SELECT count FROM analytics_daily WHERE day = 2"), 1);
}

// Two bounds work together here: a quota per minute on stored events, and a cap on how many rows
// an account may keep however slowly it adds them. The first account meets the cap at a slow pace,
// the second sends everything at one instant.
TEST(StoredEvents, ReviewClicksAndCancelledOrdersAreBoundedPerAccount) {
    TestGame g(WithLimits([](Limits& l) {
        l.storedEventsPerAccountPerMinute = 30;
        l.storedReviewClicksPerAccount = 10;
        l.cancelledOrdersPerAccount = 10;
    }));
    FakePeer p(1), other(2);
    g.Guest(p, "clicker");
    g.Guest(other, "other");
    auto cancelled = [&](const FakePeer& who) {
        auto s = g.game.GetStore().Database().Prepare(
            "SELECT COUNT(*) FROM desk_orders WHERE user_id = ? AND state = 'cancelled'");
        s.Bind(1, who.userId);
        s.Step();
        return s.Int(0);
    };
    // Places an order and declines it, using the order id from the server's reply. The reply must
    // be "cancelled" even past the bounds: the player is answered the same way whether or not a
    // row is kept.
    auto cancel = [&](FakePeer& who) {
        g.Send(who, "DeskStoreOrder", R"({"q":1,"p":"coin_pack_1"})");
        std::string order = who.Last("DeskStoreOrder").Json()["o"];
        g.Send(who, "DeskStoreConfirm", R"({"o":")" + order + R"(","ok":false})");
        EXPECT_EQ(who.Last("DeskStoreConfirm").Json()["e"], "cancelled");
    };
    // Slowly (within the rate): the stored bound holds however long it goes on.
    for (int i = 0; i < 100; ++i) {
        g.Send(p, "OnReviewClick");
        cancel(p);
        // Six rounds a minute, each with one click and one cancelled order, make about 12 stored
        // events a minute, below the quota of 30. What stops the rows at 10 is therefore the cap
        // per account.
        g.now += 10'000;
    }
    EXPECT_EQ(g.game.GetStore().Count("reviews"), 10);
    EXPECT_EQ(cancelled(p), 10);
    // Quickly: beyond the account's quota a minute nothing more is kept.
    g.Send(other, "OnReviewClick");
    for (int i = 0; i < 100; ++i) cancel(other);
    EXPECT_EQ(cancelled(other), 10);
    // Ten clicks of the first account and one of the second: an account that has reached its cap
    // does not use up another's.
    EXPECT_EQ(g.game.GetStore().Count("reviews"), 11);
    // 10 cancelled orders of each account and no others, so the 180 orders that were not kept as
    // cancelled did not stay behind in another state either.
    EXPECT_EQ(Query(g, "SELECT COUNT(*) FROM desk_orders"), 20) << "nothing else left behind";
}

// ---- the write-ahead log ----

// Runs the current thread (and the threads it starts) on one core while it lives, as on a
// small host.
struct OneCore {
    OneCore() {
        // The old mask is kept for the destructor, and it also tells which cores may be used: in a
        // container core 0 may not be among them, so the first permitted one is taken.
        pthread_getaffinity_np(pthread_self(), sizeof before, &before);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &before)) {
                CPU_SET(c, &one);
                break;
            }
        // On Linux a new thread inherits the mask of the thread that starts it. Threads already
        // running keep theirs, so this object must exist before the checkpoint thread is started.
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
    }
    ~OneCore() { pthread_setaffinity_np(pthread_self(), sizeof before, &before); }
    cpu_set_t before;
};

// Writes rows without a pause and follows the size of the log, once with a checkpoint thread that
// is never woken early and once with one that competes for the same core. The bound must hold in
// both cases, so it cannot depend on that thread getting its turn.
TEST(WriteAheadLog, AFloodOfWritesCannotGrowTheLogPastItsBound) {
    struct Case {
        const char* what;
        int pages;  // when the checkpoint thread is woken
    } cases[] = {
        // It would wake only once a second: as if the flood left it no core.
        {"a thread that sleeps", 1'000'000'000},
        // It wakes, starts a checkpoint and then gets no core from the game's thread.
        {"a thread that shares the game's core", 1000},
    };
    for (const auto& c : cases) {
        TempDb db("wal");
        Db game(db.path);
        game.ExecScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
        game.ExecScript("CREATE TABLE junk(id INTEGER PRIMARY KEY, body BLOB NOT NULL)");
        // Declared before the checkpointer so that its thread inherits the single core, and
        // destroyed after it.
        OneCore core;
        Checkpointer checkpoints(game, db.path, c.pages);
        uintmax_t largest = 0;
        for (int i = 0; i < 2000; ++i) {
            // Without an open transaction each insert commits by itself, so the log can be
            // checkpointed between any two of them.
            game.Prepare("INSERT INTO junk(body) VALUES(zeroblob(16000))").Run();
            // Taken after each insert, as a log truncated later would hide its peak. The limit
            // below is 18,022,400 bytes: 10% above the bound of 16,384,000 and well under the
            // 32,000,000 written.
            largest = std::max(largest, db.Bytes("-wal"));
        }
        // 32 MB went through the log; the bound is 4,000 pages of 4 KiB.
        EXPECT_LT(largest, uintmax_t(4400) * 4096) << c.what;
    }
}

// ---- a full disk ----

// A file system that is full on demand: every write of the database and its log fails
// with SQLITE_FULL while `full` is set, as on a full disk; reads go on.
class FullDisk {
  public:
    // Copies the default VFS, replaces its open call and registers the copy as the default, so
    // connections that name no VFS go through it. Create it before the first connection under test
    // and destroy it after the last: open files keep using its methods. One instance at a time,
    // since self_ is shared by the whole class.
    FullDisk() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "full-on-demand";
        // SQLite allocates this many bytes for a file handle. Asking for both sizes leaves room
        // for the real handle right behind the wrapper.
        vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
        vfs_.xOpen = &Open;
        self_ = this;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FullDisk() {
        sqlite3_vfs_unregister(&vfs_);
        // Registering the real VFS again with 1 makes it the default for the tests that follow.
        sqlite3_vfs_register(real_, 1);
        self_ = nullptr;
    }
    // Atomic because the test sets it while other threads, such as the server's, may be writing.
    std::atomic<bool> full{false};

  private:
    // The base must stay the first member: SQLite hands back a pointer to it, and R() casts that
    // pointer to File to reach the real handle.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    static sqlite3_file* R(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static const sqlite3_io_methods* M(sqlite3_file* f) { return R(f)->pMethods; }
    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) {
        auto* w = reinterpret_cast<File*>(f);
        w->real = reinterpret_cast<sqlite3_file*>(w + 1);
        // The real VFS gets itself as the argument, not the copy, and fills in the handle placed
        // behind the wrapper.
        int rc = self_->real_->xOpen(self_->real_, name, w->real, flags, out);
        // SQLite closes a file after a failed open when its methods are set. Copying whether the
        // real handle has any keeps the two in step, so xClose is never forwarded to a handle
        // without methods.
        w->base.pMethods = w->real->pMethods ? &kMethods : nullptr;
        return rc;
    }
    // Fails before touching the real file, so nothing is partly written. The flag is read on each
    // call, so files already open are affected at once and recover as soon as it is cleared.
    static int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
        if (self_->full) return SQLITE_FULL;
        return M(f)->xWrite(R(f), b, n, at);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 n) {
        if (self_->full) return SQLITE_FULL;
        return M(f)->xTruncate(R(f), n);
    }
    // SQLite calls plain functions and gives the write calls just the file, so the flag has to be
    // reached through a static pointer.
    static inline FullDisk* self_ = nullptr;
    static const sqlite3_io_methods kMethods;
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
};

// The entries are matched by position, so their order must follow sqlite3_io_methods. Version 3
// promises the shared-memory calls, which the write-ahead log needs, and the two memory-mapping
// calls at the end. Apart from writing and truncating, each entry passes straight on to the real
// file.
const sqlite3_io_methods FullDisk::kMethods = {
    3,
    [](sqlite3_file* f) { return M(f)->xClose(R(f)); },
    [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) { return M(f)->xRead(R(f), b, n, at); },
    &FullDisk::Write,
    &FullDisk::Truncate,
    [](sqlite3_file* f, int flags) { return M(f)->xSync(R(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* n) { return M(f)->xFileSize(R(f), n); },
    [](sqlite3_file* f, int l) { return M(f)->xLock(R(f), l); },
    [](sqlite3_file* f, int l) { return M(f)->xUnlock(R(f), l); },
    [](sqlite3_file* f, int* out) { return M(f)->xCheckReservedLock(R(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return M(f)->xFileControl(R(f), op, arg); },
    [](sqlite3_file* f) { return M(f)->xSectorSize(R(f)); },
    [](sqlite3_file* f) { return M(f)->xDeviceCharacteristics(R(f)); },
    [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return M(f)->xShmMap(R(f), page, size, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) {
        return M(f)->xShmLock(R(f), offset, n, flags);
    },
    [](sqlite3_file* f) { M(f)->xShmBarrier(R(f)); },
    [](sqlite3_file* f, int drop) { return M(f)->xShmUnmap(R(f), drop); },
    [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
        return M(f)->xFetch(R(f), at, n, out);
    },
    [](sqlite3_file* f, sqlite3_int64 at, void* p) { return M(f)->xUnfetch(R(f), at, p); },
};

struct FullDiskGame : ::testing::Test {
    FullDisk disk;  // before the game: its connections open through it
    TempDb db{"full"};
    test::LogCapture log;
    std::unique_ptr<TestGame> g;
    FakePeer p{1};
    void SetUp() override {
        g = std::make_unique<TestGame>(test::LoopbackSettings(), db.path);
        g->Guest(p, "full-disk");
    }
    // Members are destroyed in reverse order, so p would go before the game that still refers to
    // it. Ending the game here avoids that.
    void TearDown() override { g.reset(); }
    const std::string& Text(const char* key) { return g->game.GetContext().settings.Text(key); }
};

// Sends each kind of storing request on a full disk and checks three things: the player sees a
// message, a request with its own refusal record gets it, and no reply reports success. Then it
// compares the account with its earlier state and repeats two requests with room on the disk.
TEST_F(FullDiskGame, EveryRequestIsAnsweredAndNothingIsCreditedWithoutItsRecord) {
    // Bought while there is still room, so that the purchase record sent later is a genuine one
    // and fails for want of space alone.
    std::string paid = test::BuyInDesktopStore(*g, p, "coin_pack_1");
    struct Case {
        const char* event;
        std::string payload;
        const char* refusal;      // the event's own refusal record, if it has one
        const char* success;      // the reply that would report success
        const char* successText;  // its payload
    } cases[] = {
        {"UseWheel", "5", nullptr, "UseWheel", nullptr},  // any sector is a prize paid
        {"Purchase", "1", "FuckOffTheReceipt", "Purchase", "Ok"},
        {"BuyPen", "100", nullptr, "BuyPen", "Ok"},
        {"EditNickName", "نام‌نو", nullptr, "EditNickName", "Ok"},
        {"PurchaseIAP", test::IapRecord(paid, "coin_pack_1"), "IsPurchaseSucceed",
         "IsPurchaseSucceed", "Ok"},
        {"DeskAnalytics", Event("ad"), nullptr, nullptr, nullptr},
        {"OnReviewClick", "", nullptr, nullptr, nullptr},
        {"SendFeedback", R"({"T":"بازی خوبیه","F":"menu"})", nullptr, nullptr, nullptr},
        {"Chat", Base64Encode("سلام"), nullptr, "ChatData", nullptr},
        {"DeskStoreOrder", R"({"q":1,"p":"coin_pack_1"})", nullptr, "DeskStoreOrder", nullptr},
    };
    Account before = g->Acc(p);
    int64_t ledger = g->game.GetStore().Count("ledger");
    disk.full = true;
    for (const auto& c : cases) {
        // Marks where this request's replies begin, so that messages of earlier cases are not
        // counted for it.
        size_t sent = p.sent.size();
        g->Send(p, c.event, c.payload);
        std::vector<test::Msg> replies(p.sent.begin() + long(sent), p.sent.end());
        // A case without a refusal record starts as refused, so that check passes by itself.
        // PurchaseIAP uses one event name for both outcomes, so the payload decides: "Ok" is
        // success, anything else a refusal. With no successText, as for UseWheel, a reply of that
        // name is already a success.
        bool told = false, refused = !c.refusal, succeeded = false;
        for (const auto& m : replies) {
            told = told || (m.name == "Message" && m.payload == Text("storageFull"));
            refused = refused || (c.refusal && m.name == c.refusal && m.payload != "Ok");
            succeeded = succeeded || (c.success && m.name == c.success &&
                                      (!c.successText || m.payload == c.successText));
        }
        EXPECT_TRUE(told) << c.event << ": no answer the player sees";
        EXPECT_TRUE(refused) << c.event << ": no refusal record";
        EXPECT_FALSE(succeeded) << c.event << ": reported as done";
    }
    disk.full = false;
    Account after = g->Acc(p);
    EXPECT_EQ(after.coin, before.coin);
    EXPECT_EQ(after.pen, before.pen);
    EXPECT_EQ(after.nickname, before.nickname);
    EXPECT_EQ(g->game.GetStore().Count("ledger"), ledger);
    EXPECT_EQ(g->game.GetStore().Count("iap_orders"), 0);
    // Once there is room again the same requests work: nothing was left half done.
    g->Send(p, "UseWheel", "5");
    // A sector from 0 to 7 means the spin was granted: the failed attempt did not use up the free
    // one.
    const std::string sector = p.Last("UseWheel").payload;
    EXPECT_TRUE(sector.size() == 1 && sector[0] >= '0' && sector[0] <= '7') << sector;
    // The same record as before is accepted now, so the failed attempt did not mark it as used.
    g->Send(p, "PurchaseIAP", test::IapRecord(paid, "coin_pack_1"));
    EXPECT_EQ(p.Last("IsPurchaseSucceed").payload, "Ok");
    EXPECT_EQ(g->game.GetStore().Count("iap_orders"), 1);
    EXPECT_GT(g->Acc(p).coin, before.coin);
}

TEST_F(FullDiskGame, ANewGuestIsToldAndALeaverOfAMatchIsForgotten) {
    disk.full = true;
    FakePeer newcomer(2);
    g->game.GetHub().Attach(newcomer);
    g->Send(newcomer, "SignIn", R"({"I":"new-device","O":"os","T":""})");
    EXPECT_EQ(newcomer.Last("SignIn").payload, "SignInError");
    EXPECT_EQ(newcomer.Last("Message").payload, Text("storageFull"));
    g->game.Disconnected(newcomer);
    disk.full = false;

    // A player seated in a match with the pens paid leaves while the disk is full.
    g->Send(p, "JoinNostaloji");
    // Steps the game's clock by 50 ms and runs the timers due, for at most 20 seconds of game
    // time, until the match has started.
    for (int i = 0; i < 400 && p.Named("StartGame").empty(); ++i) {
        g->now += 50;
        g->game.GetMatchTimers().RunDue();
    }
    ASSERT_FALSE(p.Named("StartGame").empty());
    disk.full = true;
    EXPECT_NO_THROW(g->game.Disconnected(p));
    EXPECT_EQ(g->game.GetHub().Peers().count(p.id), 0u) << "the hub still holds the leaver";
    // Ten more seconds of match timers on the full disk, with the player already gone: whatever
    // the match still does must cope with failing writes.
    for (int i = 0; i < 100; ++i) {
        g->now += 100;
        g->game.GetMatchTimers().RunDue();
    }
    disk.full = false;
    FakePeer again(3);
    g->Guest(again, "after-the-disk-filled");
    g->Send(again, "Ping");
    EXPECT_EQ(again.Last("Pong").name, "Pong");
}

// The same fault through a real server and its connections: one client signed in before the disk
// filled, one that tries during it, and one that comes after.
TEST(FullDiskServer, TheServerAnswersWhileTheDiskIsFullAndGoesOnAfter) {
    FullDisk disk;
    TempDb db("full-server");
    test::TestServer server(db.path);
    test::TestClient player(server.Port());
    player.Guest("before-full");
    // Waits for the sign-in to get this far before the disk is filled, as the server works on it
    // while the test runs on.
    player.Expect("LeaderBoardReward");
    disk.full = true;
    test::TestClient newcomer(server.Port());
    newcomer.Guest("while-full");
    EXPECT_EQ(newcomer.Expect("SignIn").payload, "SignInError");
    newcomer.Expect("Message");
    player.Send("OnReviewClick");
    player.Expect("Message");
    EXPECT_TRUE(player.Alive());
    disk.full = false;
    test::TestClient later(server.Port());
    later.Guest("after-full");
    EXPECT_NE(later.Expect("SignIn").payload, "SignInError");
}

// ---- confirmation codes ----

struct Codes : ::testing::Test {
    test::LogCapture log;
    // Held by pointer so that the references Connect returns stay valid as the vector grows.
    // Declared before the game, so the peers outlive it.
    std::vector<std::unique_ptr<FakePeer>> peers;
    std::unique_ptr<TestGame> g;
    void Start(const std::function<void(Limits&)>& f) {
        g = std::make_unique<TestGame>(WithLimits(f));
    }
    // Each call is a new connection with its own id. The same device name again means another
    // connection of the same account. The address is set before the sign-in, which may already
    // count by it.
    FakePeer& Connect(const std::string& address, const std::string& device) {
        peers.push_back(std::make_unique<FakePeer>(peers.size() + 1));
        peers.back()->address = address;
        g->Guest(*peers.back(), device);
        return *peers.back();
    }
    // Pads to seven digits, so Number(42) is 09120000042. It takes at most 9,999,999: with eight
    // digits the unsigned subtraction would wrap.
    static std::string Number(int i) {
        std::string n = std::to_string(i);
        return "0912" + std::string(7 - n.size(), '0') + n;
    }
    void SignUp(FakePeer& p, const std::string& phone) {
        g->Send(p, "SignUp", R"({"N":"نیما","P":")" + phone + R"("})");
    }
    // Counts the codes logged since the test began, so tests compare running totals or take a
    // difference.
    size_t Sent() { return log.Count("DEV-SMS"); }
};

// The tightest cap decides in each row: 3 by the connection, 2 more up to the account's 5, 3 more
// up to the address's 8, none for a third account there, and 3 again from a new address, 11 in
// all.
TEST_F(Codes, RequestsAreCappedPerConnectionAccountAndAddress) {
    Start([](Limits& l) {
        l.codeRequestsPerConnection = 3;
        l.codeRequestsPerAccountPerHour = 5;
        l.codeRequestsPerAddressPerHour = 8;
    });
    struct Row {
        const char* what;
        std::string address, device;
        size_t codes;  // the running total of codes sent after 100 numbers in a second
    } rows[] = {
        {"one connection", "10.0.0.1", "guest-1", 3},
        {"a second connection of that account", "10.0.0.1", "guest-1", 5},
        {"another account of that address", "10.0.0.1", "guest-2", 8},
        {"a third account of that address", "10.0.0.1", "guest-3", 8},
        {"another address", "10.0.0.2", "guest-4", 11},
    };
    int number = 0;
    for (const auto& r : rows) {
        FakePeer& p = Connect(r.address, r.device);
        for (int i = 0; i < 100; ++i) {
            // A fresh number each time, so the cooldown of a number never plays a part.
            SignUp(p, Number(++number));
            g->now += 10;
        }
        EXPECT_EQ(Sent(), r.codes) << r.what;
        EXPECT_EQ(p.Last("Message").payload, g->game.GetContext().settings.Text("codeRequestsMany"))
            << r.what;
    }
    // An hour empties the windows of the account and the address, and the new connection has its
    // own allowance, so one more code makes 12.
    g->now += 3600'000;
    FakePeer& back = Connect("10.0.0.1", "guest-1");
    SignUp(back, Number(++number));
    EXPECT_EQ(Sent(), 12u) << "an hour later";
}

TEST_F(Codes, AStrangersFloodDelaysTheOwnerOfANumberByAMinuteAtMost) {
    // The 31 requests are spread over seven addresses, at most 5 on each, so this cap stays out of
    // the way and the number's own cooldown is what limits them.
    Start([](Limits& l) { l.codeRequestsPerAddressPerHour = 20; });
    const std::string owned = "09121234567";
    FakePeer& first = Connect("10.0.0.7", "owners-phone");
    SignUp(first, owned);
    g->Send(first, "ConfirmSignUp", R"({"C":)" + std::to_string(log.LastCode(owned)) + "}");
    ASSERT_EQ(first.Named("ConfirmSignUp").size(), 1u);
    // A stranger asks for sign-in codes to the owner's number from ever new guests on seven
    // addresses, one request every 20 s for ten minutes.
    size_t before = Sent();
    for (int i = 0; i <= 30; ++i) {
        if (i > 0) g->now += 20'000;
        FakePeer& s = Connect("10.0.1." + std::to_string(i % 7), "stranger-" + std::to_string(i));
        g->Send(s, "RequestSignInWithPhoneNumber", owned);
    }
    // Requests come at 0, 20, ... 600 s and a code goes out at 0, 60, ... 600 s, which makes 11.
    // The last has just been sent, so the owner's request that follows meets a full minute's wait.
    EXPECT_EQ(Sent() - before, 11u) << "one code a minute, the last one just now";
    // The owner's new device is told to wait a minute, and then gets its code.
    FakePeer& device = Connect("10.0.0.8", "owners-new-device");
    g->Send(device, "RequestSignInWithPhoneNumber", owned);
    ASSERT_FALSE(device.Named("Message").empty());
    EXPECT_EQ(device.Last("Message").payload, g->game.GetContext().settings.Text("codeWait"));
    g->now += kMinute;
    g->Send(device, "RequestSignInWithPhoneNumber", owned);
    // The latest code for the number is the one the owner's device has just asked for, and it
    // signs that device in.
    int code = log.LastCode(owned);
    g->Send(device, "ConfirmSignIn", R"({"C":)" + std::to_string(code) + R"(,"G":false})");
    EXPECT_EQ(device.Last("SignIn").payload, "ConfirmSignIn");
}

// The cooldown belongs to the number, not to who asks: b is refused for the number a has just used
// but gets a code for another one at the same moment. Once exactly a minute has passed, the first
// number is free again.
TEST_F(Codes, ANumberGetsOneCodeACooldownWhoeverAsks) {
    Start([](Limits& l) { l.codeCooldownMs = kMinute; });
    FakePeer& a = Connect("10.0.0.1", "a");
    FakePeer& b = Connect("10.0.0.2", "b");
    SignUp(a, Number(1));
    SignUp(b, Number(1));
    SignUp(b, Number(2));
    EXPECT_EQ(Sent(), 2u);
    ASSERT_FALSE(b.Named("Message").empty());
    EXPECT_EQ(b.Named("Message").front().payload, g->game.GetContext().settings.Text("codeWait"));
    g->now += kMinute;
    SignUp(b, Number(1));
    EXPECT_EQ(Sent(), 3u);
}

}  // namespace
}  // namespace devserver
