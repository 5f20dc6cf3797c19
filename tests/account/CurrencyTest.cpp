// The item JSON: the catalog's four kinds, the 8-bit and 32-bit id reads, the
// owned list of the profile, and the profile's own parse and text form.
#include <gtest/gtest.h>

#include <chrono>

#include "account/CurrenciesManager.h"
#include "account/User.h"
#include "engine/Time.h"

using namespace Currencies;

namespace {

// Builds one catalog entry as JSON text. `extra` is pasted in before the closing brace, so it must
// be empty or begin with a comma, as the two constants below do.
std::string Item(int type, int id, const std::string& extra = "") {
    return "{\"type\":" + std::to_string(type) + ",\"id\":" + std::to_string(id) +
           ",\"price\":50,\"level\":2,\"discount\":10,\"PurchaseType\":1" + extra + "}";
}
const std::string kOwnedExtra = ",\"selected\":true,\"owned\":true";
const std::string kPackExtra = ",\"value\":5,\"PurchaseId\":\"coins_5\"";

struct CatalogTest : ::testing::Test {
    // The catalog is static and outlives a test, so it is emptied on both sides of each one.
    void SetUp() override { CurrenciesManager::ClearCurrencies(); }
    void TearDown() override { CurrenciesManager::ClearCurrencies(); }
};

// Type 0 gives a PenPack, 1 a CoinPack, 2 an Avatar and 3 a Keyboard, and the list keeps the order
// of the payload.
TEST_F(CatalogTest, FourKindsBecomeFourClassesInOrderWithPurchaseIdOnlyOnTheCoinPack) {
    CurrenciesManager::FillFromPayload("{\"list\":[" + Item(0, 100, kPackExtra) + "," +
                                       Item(1, 110, kPackExtra) + "," + Item(2, 7, kOwnedExtra) +
                                       "," + Item(3, 31, kOwnedExtra) + "]}");
    auto& all = CurrenciesManager::Currencies();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_TRUE(std::dynamic_pointer_cast<PenPack>(all[0]));
    auto coin = std::dynamic_pointer_cast<CoinPack>(all[1]);
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->PurchaseId, "coins_5");
    EXPECT_EQ(coin->Value, 5);
    EXPECT_TRUE(std::dynamic_pointer_cast<Avatar>(all[2]));
    EXPECT_TRUE(std::dynamic_pointer_cast<Keyboard>(all[3]));
    EXPECT_EQ(CurrenciesManager::GetCurrencies<Avatar>().size(), 1u);
    // Asking for the base class matches all four items, while asking for Avatar above filters by
    // the derived type.
    EXPECT_EQ(CurrenciesManager::GetCurrencies<Currency>().size(), 4u);
    EXPECT_EQ(CurrenciesManager::Find(31), all[3]);
    EXPECT_EQ(CurrenciesManager::Find(999), nullptr);
}

// Items are added as they are read: type 7 throws at the second entry, the first stays in the
// catalog and the third is not reached.
TEST_F(CatalogTest, UnknownKindStopsTheParseAndKeepsTheItemsBeforeIt) {
    EXPECT_THROW(
        CurrenciesManager::FillFromPayload("{\"list\":[" + Item(2, 1, kOwnedExtra) + "," +
                                           Item(7, 2) + "," + Item(2, 3, kOwnedExtra) + "]}"),
        std::out_of_range);
    ASSERT_EQ(CurrenciesManager::Currencies().size(), 1u);
    EXPECT_EQ(CurrenciesManager::Currencies()[0]->Id, 1);
}

// The same id, 300, is used for both kinds. It does not fit in eight bits, where it would wrap to
// 44, so the avatar must be refused and not stored under a wrong id.
TEST_F(CatalogTest, AvatarIdsAreEightBitAndKeyboardIdsThirtyTwoBit) {
    EXPECT_THROW(
        CurrenciesManager::FillFromPayload("{\"list\":[" + Item(2, 300, kOwnedExtra) + "]}"),
        SerializedData::ReadError);
    CurrenciesManager::FillFromPayload("{\"list\":[" + Item(3, 300, kOwnedExtra) + "]}");
    // The keyboard is the first item, so the refused avatar left no entry ahead of it.
    EXPECT_EQ(CurrenciesManager::Currencies().at(0)->Id, 300);
}

TEST_F(CatalogTest, PayloadsWithoutAListAreRefused) {
    // In turn: text that does not parse, a root that is an array, an object without the key, and a
    // list of the wrong type.
    for (const char* bad : {"not json", "[]", "{}", "{\"list\":3}"})
        EXPECT_THROW(CurrenciesManager::FillFromPayload(bad), SerializedData::ReadError) << bad;
}

TEST(CurrencyItem, FreeWhenPriceIsZeroOrDiscountIsWhole) {
    EXPECT_TRUE(Currency(1, 0, 0, 0, CurrencyType::Avatar, CurrencyType::Coin).IsFree());
    EXPECT_TRUE(Currency(1, 90, 0, 100, CurrencyType::Avatar, CurrencyType::Coin).IsFree());
    // With a price of 90 and a discount of 99, 0.9 is left. Whole-number arithmetic would cut that
    // to 0, so this case guards against calling the item free.
    EXPECT_FALSE(Currency(1, 90, 0, 99, CurrencyType::Avatar, CurrencyType::Coin).IsFree());
}

struct UserParseTest : ::testing::Test {
    void SetUp() override {
        // The clock is fixed so that a time counted from "now" can be compared for equality.
        engine::Time::UseManualNow(std::chrono::system_clock::time_point{} +
                                   std::chrono::hours(24 * 20000));
    }
    void TearDown() override { engine::Time::UseSystemNow(); }
    // `currencies` goes in as raw JSON, so a caller can pass either an object or a quoted string
    // holding one.
    static std::string Reply(const std::string& currencies) {
        return "{\"result\":\"ok\",\"nickName\":\"سارا\",\"coin\":120,\"pen\":3,\"score\":40,"
               "\"wheelTime\":\"01:00:00\",\"guest\":true,\"nextPenTime\":\"00:10:00\","
               "\"chargePenTime\":\"00:30:00\",\"currencies\":" +
               currencies + ",\"signup\":false}";
    }
};

TEST_F(UserParseTest, OwnedItemsKeepOnlyAvatarsAndKeyboardsInEitherForm) {
    const std::string list = "{\"list\":[" + Item(0, 100, kPackExtra) + "," +
                             Item(2, 4, kOwnedExtra) + "," + Item(1, 110, kPackExtra) + "," +
                             Item(3, 30, kOwnedExtra) + "]}";
    // Assigning a string makes a JSON string value and parses nothing; dump() then adds the quotes
    // and escapes.
    nlohmann::json asText = list;  // the same object carried as a JSON text
    for (const std::string& form : {list, asText.dump()}) {
        Types::User u;
        u.Parse(Reply(form));
        ASSERT_EQ(u.Currencies.size(), 2u) << form;
        EXPECT_EQ(u.Currencies[0]->Type, CurrencyType::Avatar);
        EXPECT_EQ(u.Currencies[1]->Type, CurrencyType::Keyboard);
        EXPECT_TRUE(u.Currencies[1]->Selected);
    }
}

TEST_F(UserParseTest, FillsTheProfileAndCountsThePenTimerFromTheParse) {
    Types::User u;
    u.Parse(Reply("{\"list\":[]}"));
    EXPECT_EQ(u.NickName, "سارا");
    EXPECT_EQ(u.Score, 40);
    EXPECT_TRUE(u.Guest);
    EXPECT_TRUE(u.Currencies.empty());
    // Ten minutes is nextPenTime; chargePenTime, thirty minutes here, plays no part in TimeLeft.
    EXPECT_EQ(u.TimeLeft, Tools::DateTime::Now().Add(Tools::TimeSpan::FromMinutes(10)));
    EXPECT_EQ(u.ToString(), "سارا:120:3:01:00:00");
}

TEST_F(UserParseTest, BrokenRepliesThrowAndLeaveTheProfileAsItWas) {
    Types::User u;
    u.Coin = 7;
    // Not JSON, an object with most fields missing, and a full reply whose avatar id 999 exceeds
    // eight bits. The last two carry a coin value, so the 7 survives only if Parse stores nothing
    // before everything has been read.
    for (const std::string& bad :
         {std::string("<html>"), std::string("{\"result\":\"ok\",\"coin\":1}"),
          Reply("{\"list\":[" + Item(2, 999, kOwnedExtra) + "]}")}) {
        EXPECT_ANY_THROW(u.Parse(bad));
        EXPECT_EQ(u.Coin, 7);
    }
}

}  // namespace
