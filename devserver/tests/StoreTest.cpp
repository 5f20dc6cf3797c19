#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Store.h"

namespace devserver {
namespace {

struct DbFile {
    DbFile()
        : path((std::filesystem::temp_directory_path() /
                ("devserver-store-" + std::to_string(getpid()) + ".db"))
                   .string()) {}
    ~DbFile() {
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
        db.ExecScript("PRAGMA user_version=99");
    }
    EXPECT_THROW(Store(f.path, rules, 0, 30), DbError);
}

TEST(Store, ARefusedChangeRollsBackEverythingItDid) {
    Rules rules;
    Store s(":memory:", rules, 0, 30);
    int64_t user = s.CreateGuest("i", "o", "guest", 1000);
    int64_t ledger = s.Count("ledger");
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
    EXPECT_FALSE(s.FindGuest("' OR 1=1 --", "os").has_value());
    s.Update(a, 0, "signup", 0, [](Account& acc, Store::Tx&) {
        acc.guest = false;
        acc.phone = "09120000000";
        return true;
    });
    EXPECT_FALSE(s.FindGuest("imei", "os").has_value()) << "a bound account needs its token";
    EXPECT_EQ(s.FindByPhone("09120000000"), a);
    int64_t b = s.CreateGuest("imei", "os", "g", 0);
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace devserver
