// The sign-up screens' input checks: phone numbers as people type them, nicknames,
// confirmation codes, and the nickname change's rule.
#include <gtest/gtest.h>

#include "account/SignUpClient.h"

namespace {

TEST(SignUpChecks, PhoneNumbersAreReadAsPeopleTypeThemAndAnythingElseIsRefused) {
    struct Case {
        const char* typed;
        const char* normal;  // nullptr: refused
    };
    // Spaces and hyphens are dropped, Persian digits become ASCII, and a leading +98 or 0098 is
    // replaced by 0: "+98 912 345 6789" gives 09123456789. A plus sign anywhere but the front is
    // refused.
    const Case cases[] = {
        {"09123456789", "09123456789"},
        {"۰۹۱۲۳۴۵۶۷۸۹", "09123456789"},
        {"۰۹۱۲ 345 ۶۷۸۹", "09123456789"},
        {"0912-345-6789", "09123456789"},
        {"+98 912 345 6789", "09123456789"},
        {"+۹۸۹۱۲۳۴۵۶۷۸۹", "09123456789"},
        {"00989123456789", "09123456789"},
        {"  09123456789  ", "09123456789"},
        {"", nullptr},
        {"0912345678", nullptr},    // too short
        {"091234567890", nullptr},  // too long
        {"08123456789", nullptr},   // not a mobile number
        {"0912abc6789", nullptr},   // letters
        {"abcdefghijk", nullptr},   // 11 characters, no digits
        {"+1 912 345 6789", nullptr},
        {"0912+3456789", nullptr},
        {"٠٩١٢٣٤٥٦٧٨٩", nullptr},  // Arabic-Indic digits are not Persian digits
    };
    for (const auto& c : cases) {
        const auto got = SignUpClient::NormalisePhone(c.typed);
        // The "<refused>" fallback turns an unexpected refusal into a readable mismatch instead of
        // reading an empty optional.
        if (c.normal)
            EXPECT_EQ(got.value_or("<refused>"), c.normal) << c.typed;
        else
            EXPECT_FALSE(got) << c.typed << " -> " << *got;
    }
}

TEST(SignUpChecks, NicknamesNeedTwoToTwentyCharactersOfNameAndNoReservedMarks) {
    struct Case {
        const char* typed;
        const char* sent;  // nullptr: refused
    };
    // Outer spaces are trimmed before the length is checked, so three spaces count as empty.
    // Length is in characters, not bytes: the single Persian letter is two bytes in UTF-8 and
    // still too short.
    const Case cases[] = {
        {"سارا", "سارا"},
        {"  سارا  ", "سارا"},
        {"ab", "ab"},
        {"نگار_۲۰", "نگار_۲۰"},
        {"س", nullptr},  // one character
        {"", nullptr},
        {"   ", nullptr},
        {"abcdefghijklmnopqrstu", nullptr},  // 21 characters
        {"علی@", nullptr},
        {"#علی", nullptr},
        {"علی<eof>", nullptr},
        {"علی\nرضا", nullptr},
        {"!!!", nullptr},  // nothing of a name in it
    };
    for (const auto& c : cases) {
        const auto got = SignUpClient::CheckedNickname(c.typed);
        if (c.sent)
            EXPECT_EQ(got.value_or("<refused>"), c.sent) << c.typed;
        else
            EXPECT_FALSE(got) << c.typed;
    }
}

TEST(SignUpChecks, CodesTypedInPersianDigitsAreTheSameNumberAsInAsciiDigits) {
    EXPECT_EQ(SignUpClient::ParseCode("۱۲۳۴"), 1234);
    EXPECT_EQ(SignUpClient::ParseCode("1234"), 1234);
    // Both kinds of digit may be mixed in one code, and outer spaces are ignored.
    EXPECT_EQ(SignUpClient::ParseCode(" ۲۷۶1۸ "), 27618);
    // Four digits are required as typed, not in the value: "0042" passes and gives 42, while "123"
    // below is refused.
    EXPECT_EQ(SignUpClient::ParseCode("0042"), 42);
    // Too long a number is refused, not wrapped; 2147483648 is one above the largest 32-bit int,
    // which the last check accepts.
    for (const char* bad : {"", "123", "12a45", "۱۲-۳۴", "99999999999", "2147483648"})
        EXPECT_FALSE(SignUpClient::ParseCode(bad)) << bad;
    EXPECT_EQ(SignUpClient::ParseCode("2147483647"), 2147483647);
}

TEST(SignUpChecks, PhoneColouringRuleCountsBlankAsValid) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Blank passes here, although NormalisePhone refuses it. Eleven digits starting with 09 aren't
    // enough either: 0912 and 0935 pass, 0901 doesn't.
    const Case cases[] = {
        {"", true},
        {"   ", true},
        {"09123456789", true},
        {"09351234567", true},
        {"0912345678", false},
        {"09012345678", false},
        {"0,9,12345678", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SignUpClient::IsValidEmailOrPhone(c.text), c.valid) << c.text;
}

TEST(SignUpChecks, NicknameChangeRuleOnColonsCommasAndMarks) {
    struct Case {
        const char* name;
        bool valid;
    };
    // A colon followed directly by a digit refuses the name, yet the one with commas after the
    // colon passes. The length limits and the refused marks @, # and <eof> match those of
    // CheckedNickname.
    const Case cases[] = {
        {"نگار", true},   {"نگار:۱", false},    {"نگار:،,۱", true},
        {"نگار@", false}, {"#نگار", false},     {"  ", false},
        {"ن", false},     {"نگار<eof>", false}, {"abcdefghijklmnopqrstu", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ChangeName::IsValidName(c.name), c.valid) << c.name;
}

}  // namespace
