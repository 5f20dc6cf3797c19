/*
 * Checks the account data that DataManager keeps: the identity stored through Prefs, the coin and
 * pen values taken from a server message, and the events raised on a change. The fixture gives
 * each test its own Prefs directory and a fixed clock, because DataManager, Prefs and the clock
 * are shared by the whole process. Prefs is opened before a test touches DataManager and closed
 * before the directory is deleted.
 */
#include "account/DataManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Prefs.h"
#include "engine/Time.h"

using Data::DataManager;

namespace {

class DataManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep parallel runs and neighbouring tests out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() /
              ("dm-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run that ended without TearDown may have left the same directory behind.
        std::filesystem::remove_all(dir);
        engine::Prefs::Open(dir.string());
        DataManager::Reset();
        engine::Time::UseManualNow(std::chrono::system_clock::time_point{} +
                                   std::chrono::hours(24 * 20000));
    }
    void TearDown() override {
        engine::Time::UseSystemNow();
        DataManager::Reset();
        engine::Prefs::Close();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(DataManagerTest, IdentityPersistsAcrossRestartsWithGuestTrueOnFreshInstall) {
    EXPECT_TRUE(DataManager::Guest());
    EXPECT_EQ(DataManager::Token(), "");
    DataManager::SetGuest(false);
    DataManager::SetToken("t-1");
    DataManager::SetImei("im-2");
    // Closing and reopening the same directory stands in for a restart: the values must come back
    // from disk.
    engine::Prefs::Close();
    engine::Prefs::Open(dir.string());
    EXPECT_FALSE(DataManager::Guest());
    EXPECT_EQ(engine::Prefs::GetInt("Guest"), 0);
    EXPECT_EQ(DataManager::Token(), "t-1");
    EXPECT_EQ(DataManager::Imei(), "im-2");
}

TEST_F(DataManagerTest, UpdateValuesSetsCoinsPensTimersAndRaisesOnce) {
    DataManager::User = std::make_shared<Types::User>();
    int raised = 0;
    DataManager::OnCoinUpdate().Add([&] { ++raised; });
    // The clock stands still, so the deadline worked out here equals the one worked out inside the
    // call.
    const auto expected = Tools::DateTime::Now().Add(Tools::TimeSpan::FromMinutes(5));
    // The unknown key "x" must be ignored and not fail the message.
    DataManager::UpdateValuesResult(
        R"({"coin":120,"pen":3,"nextPenTime":"00:05:00","chargePenTime":"00:30:00","x":1})");
    EXPECT_EQ(DataManager::User->Coin, 120);
    EXPECT_EQ(DataManager::User->Pen, 3);
    EXPECT_EQ(DataManager::User->ChargePenTime.ToString(), "00:30:00");
    EXPECT_EQ(DataManager::User->TimeLeft, expected);
    EXPECT_EQ(raised, 1);
}

TEST_F(DataManagerTest, UpdateValuesFailureLeavesTheUserAsItWas) {
    // No user is set yet, which is an error of its own kind; the cases below have a user and fail
    // on their content.
    EXPECT_THROW(DataManager::UpdateValuesResult(R"({"coin":1})"), std::logic_error);
    DataManager::User = std::make_shared<Types::User>();
    DataManager::User->Coin = 7;
    int raised = 0;
    DataManager::OnCoinUpdate().Add([&] { ++raised; });
    // The last three objects have all four keys and fail on a value: a coin count given as text,
    // an unreadable time, and 4294967296, which is 2^32 and would wrap to 0 in 32 bits.
    for (const char* bad :
         {"nope", "[]", R"({"coin":1,"pen":2,"nextPenTime":"00:01:00"})",
          R"({"coin":"1","pen":2,"nextPenTime":"00:01:00","chargePenTime":"00:01:00"})",
          R"({"coin":1,"pen":2,"nextPenTime":"bad","chargePenTime":"00:01:00"})",
          R"({"coin":4294967296,"pen":2,"nextPenTime":"00:01:00","chargePenTime":"00:01:00"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(DataManager::UpdateValuesResult(bad), std::exception);
    }
    EXPECT_EQ(DataManager::User->Coin, 7);
    EXPECT_EQ(raised, 0);
}

TEST_F(DataManagerTest, OnlineCountEventFiresOnlyOnChange) {
    int raised = 0;
    DataManager::OnOnlineClientsCountUpdate().Add([&] { ++raised; });
    DataManager::SetOnlineClientsCountMessage("12 online");
    // The repeated text must not raise the event again, so the count below stays at 1.
    DataManager::SetOnlineClientsCountMessage("12 online");
    EXPECT_EQ(DataManager::OnlineClientsCountMessage, "12 online");
    EXPECT_EQ(raised, 1);
}

}  // namespace
