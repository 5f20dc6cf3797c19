/*
 * Pins the exact JSON that the account records write and the rules by which Json::Read fills them.
 * Records built by constructors or factory functions are turned into text with ToString, and key
 * names, key order and escaping are compared byte for byte. Reading is tried on GameSettingData
 * and on Narrow, a local type whose Fields() table is what links JSON keys to members. Missing and
 * unknown keys are tolerated, while a value of the wrong type or range throws ReadError.
 */
#include "account/SerializedData.h"

#include "account/DataManager.h"

#include <gtest/gtest.h>

#include <string>

using namespace SerializedData;

namespace {

TEST(SerializedRecords, GuestAndTokenSignInAreByteExact) {
    const SignIn guest = SignIn::ForGuest("imei-1", "os-2", Data::DataManager::VersionCode);
    EXPECT_EQ(
        guest.ToString(),
        R"({"I":"imei-1","O":"os-2","T":"","P":"","G":true,"H":"2.6c","F":false,"GV":"2.6c"})");
    // A token sign-in leaves the device fields as empty strings, not null, and keeps every key in
    // place; G is what marks a guest.
    const SignIn token = SignIn::ForToken("tok.en=", Data::DataManager::VersionCode);
    EXPECT_EQ(token.ToString(),
              R"({"I":"","O":"","T":"tok.en=","P":"","G":false,"H":"2.6c","F":false,"GV":"2.6c"})");
}

TEST(SerializedRecords, EveryRecordWritesItsKeysInDeclarationOrder) {
    struct Case {
        // Held by base reference, so one loop can call ToString on different record types without
        // slicing them.
        const Serialized& record;
        const char* json;
    };
    const ConfirmCode code(1234);
    const ConfirmSignIn confirm(-5, false);
    const PurchaseIAP purchase("ord-1", "coin_1", "Bazaar");
    // A missing value is written as null, which stays distinct from an empty string.
    const SignUp nulls(std::nullopt, std::nullopt);
    for (const Case& c : {Case{code, R"({"C":1234})"}, Case{confirm, R"({"C":-5,"G":false})"},
                          Case{purchase, R"({"O":"ord-1","P":"coin_1","S":"Bazaar"})"},
                          Case{nulls, R"({"N":null,"P":null})"}})
        EXPECT_EQ(c.record.ToString(), c.json);
    // 9007199254740993 is 2^53 + 1, which a double can't hold; passing through one would give
    // ...992.
    EXPECT_EQ(ReportUser(9007199254740993LL, -2, "a \"quoted\"\n").ToString(),
              R"({"ReportedUserId":9007199254740993,"ChatId":-2,"Message":"a \"quoted\"\n"})");
}

TEST(SerializedRecords, PersianInSignUpIsWrittenAsUtf8NotEscapes) {
    const SignUp s("\xD8\xB9\xD9\x84\xDB\x8C", "\xDB\xB0\xDB\xB9\xDB\xB1\xDB\xB2");  // علی ۰۹۱۲
    EXPECT_EQ(s.ToString(),
              "{\"N\":\"\xD8\xB9\xD9\x84\xDB\x8C\",\"P\":\"\xDB\xB0\xDB\xB9\xDB\xB1\xDB\xB2\"}");
}

TEST(SerializedRecords, ErrorReportWithoutInnerErrorEndsWithTwoLineFeeds) {
    const auto f = FeedbackMessage::ErrorReport("00", "boom", "", std::string("dev-7"));
    // The first two arguments are joined by an underscore, and both line feeds stay even though
    // the inner error is empty.
    EXPECT_EQ(*f.Text, "00_boom\n\n");
    EXPECT_EQ(f.ToString(), R"({"T":"00_boom\n\n","F":"dev-7"})");
}

TEST(SerializedRecords, ControlCharactersAndInvalidUtf8AreWrittenAsValidJson) {
    const SignUp s(std::string("a\x01\tb\\", 5), std::string("x\xFFy"));
    EXPECT_EQ(s.ToString(), "{\"N\":\"a\\u0001\\tb\\\\\",\"P\":\"x\xEF\xBF\xBDy\"}");
}

TEST(SerializedRecords, GameSettingReadsKeysIgnoresUnknownAndLeavesMissingAtZero) {
    const auto g = Json::Read<GameSettingData>(
        R"({"SMH":3,"NMH":4,"N32MH":5,"SMPC":1,"NMPC":2,"N32MPC":6,"SMMHC":7,"NMMHC":8,)"
        R"("N32MMHC":9,"NMA":true,"CUVFW":true,"NMDM":"\u0628\u0633\u062a\u0647",)"
        R"("SMDM":null,"Extra":[1,2],"WFEUIM":15})");
    EXPECT_EQ(g.SpeedModeHint, 3);
    EXPECT_EQ(g.Nostaloji32ModeMaxHintCount, 9);
    EXPECT_FALSE(g.SpeedModeActived);  // "SMA" absent
    EXPECT_TRUE(g.NostalojiModeActived);
    EXPECT_TRUE(g.CanUseVideoForWheel);
    EXPECT_EQ(g.NostalojiModeDeActivedMessage, "\xD8\xA8\xD8\xB3\xD8\xAA\xD9\x87");
    // This key is absent and the next one is null; both leave the optional without a value.
    EXPECT_FALSE(g.Nostaloji32ModeDeActivedMessage.has_value());
    EXPECT_FALSE(g.SpeedModeDeActivedMessage.has_value());
    EXPECT_EQ(g.WaitForEachUserInMatchMaking, 15);
    // Writing and reading back gives the same record.
    EXPECT_EQ(Json::Read<GameSettingData>(g.ToString()).ToString(), g.ToString());
}

// A record with the narrow member types later records use.
struct Narrow {
    std::int16_t Level = 0;
    std::uint8_t Id = 0;
    std::int32_t Price = 0;
    Tools::TimeSpan Wait;
    std::vector<std::int32_t> List;
    // Pairs each JSON key with a member, and the tuple's order is the order of writing. Json::Read
    // and Json::Write need only this table, not the Serialized base.
    static constexpr auto Fields() {
        return std::tuple{Json::F("L", &Narrow::Level), Json::F("I", &Narrow::Id),
                          Json::F("P", &Narrow::Price), Json::F("W", &Narrow::Wait),
                          Json::F("A", &Narrow::List)};
    }
};

TEST(SerializedRecords, NarrowMembersAndTimeSpansReadAndWrite) {
    // Values sit on the edges of their types, so one step further must fail, as the next test
    // shows. The time span reads as 1 day, 2 hours, 3 minutes and 4 seconds.
    const auto n =
        Json::Read<Narrow>(R"({"L":-32768,"I":255,"P":2147483647,"W":"1.02:03:04","A":[1,-2]})");
    EXPECT_EQ(n.Level, -32768);
    EXPECT_EQ(n.Id, 255);
    EXPECT_EQ(n.Price, 2147483647);
    EXPECT_EQ(n.Wait.ToString(), "1.02:03:04");
    EXPECT_EQ(n.List, (std::vector<std::int32_t>{1, -2}));
    EXPECT_EQ(Json::Write(n), R"({"L":-32768,"I":255,"P":2147483647,"W":"1.02:03:04","A":[1,-2]})");
}

TEST(SerializedRecords, BadInputFailsClearlyWithReadError) {
    // Numbers lie just outside their member's range, such as 32768 for 16 bits.
    // 18446744073709551615 would turn into -1 if cut to 32 bits. Null is refused for P because
    // that member isn't optional.
    const char* cases[] = {
        "not json",
        "",
        "[1,2]",
        "{\"L\":32768}",
        "{\"L\":-32769}",
        "{\"I\":256}",
        "{\"I\":-1}",
        "{\"P\":2147483648}",
        "{\"P\":-2147483649}",
        "{\"P\":18446744073709551615}",
        "{\"P\":1.5}",
        "{\"P\":\"5\"}",
        "{\"P\":null}",
        "{\"W\":\"25:00:00\"}",
        "{\"W\":5}",
        "{\"A\":{}}",
        "{\"A\":[1,\"x\"]}",
        "{\"L\":1",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Json::Read<Narrow>(text), ReadError);
    }
    // A boolean doesn't accept 1 for true, and an optional text still refuses a number.
    EXPECT_THROW(Json::Read<GameSettingData>(R"({"SMA":1})"), ReadError);
    EXPECT_THROW(Json::Read<GameSettingData>(R"({"NMDM":5})"), ReadError);
}

}  // namespace
