/*
 * Pins down the encrypted preference store and the text helpers beside it, against values made by
 * outside tools as well as by round trips. PrefManager encrypts a value under a password taken
 * from the shared settings and stores it as Base64 under the MD5 of the entry name; reading goes
 * the same way back. The stored text starts with its eight-byte vector, which serves as both
 * key-derivation salt and CBC vector. The store tests share the engine preferences and the
 * settings object, so both are prepared before a PrefManager is built. The later tests call
 * DataProtection directly and need no store.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "account/DESEncryption.h"
#include "account/DataProtection.h"
#include "account/PrefManager.h"
#include "account/SecurePrefs.h"
#include "account/Settings.h"
#include "engine/Prefs.h"

using namespace Data;

namespace {

const std::array<std::uint8_t, 8> kVector{1, 2, 3, 4, 5, 6, 7, 8};
const char* kPurchase = R"({"O":"o1","P":"coin_1","S":"Bazaar"})";

class ProtectedStore : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Prefs::Open("");
        // The settings outlive a single test and one test changes the password, so the defaults
        // return before each store test; the fixed key and ciphertext depend on them.
        SecuritySettings::Current() = SecuritySettings{};
    }
    void TearDown() override { engine::Prefs::Close(); }
};

TEST_F(ProtectedStore, Md5OfEntryNameIsUpperCaseHexComputedIndependently) {
    // hashlib.md5(b"buyCoin").hexdigest().upper()
    EXPECT_EQ(SecurePrefs::GenerateMD5("buyCoin"), "BE5ED932F82180CC4DBAADBE7939E9B6");
    EXPECT_EQ(SecurePrefs::GenerateMD5(""), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST_F(ProtectedStore, KeyAndCipherMatchIndependentVectors) {
    const auto& password = SecuritySettings::Current().protectedEntryPassword;
    // hashlib.pbkdf2_hmac('sha1', password, bytes(1..8), 1000, 8)
    const auto key = DESEncryption::DeriveKey(password, kVector);
    EXPECT_EQ(key, (std::array<std::uint8_t, 8>{0x22, 0xf0, 0x2b, 0x78, 0x6f, 0xbd, 0x56, 0x9c}));
    // openssl enc -des-cbc -K 22f02b786fbd569c -iv 0102030405060708, vector prepended, Base64.
    EXPECT_EQ(DESEncryption::EncryptWithVector(kPurchase, password, kVector),
              "AQIMDZJWDcgwvA8INnmfZ7sfnYqk6AJ3B1S95YgOmHVvdg5fs+/wW7zy72DhKpCV");
    std::string plain;
    EXPECT_TRUE(DESEncryption::TryDecrypt(
        "AQIMDZJWDcgwvA8INnmfZ7sfnYqk6AJ3B1S95YgOmHVvdg5fs+/wW7zy72DhKpCV", password, plain));
    EXPECT_EQ(plain, kPurchase);
}

TEST_F(ProtectedStore, StoredEntryDecryptsWithTheOpensslTool) {
    if (std::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl";
    PrefManager prefs;
    prefs.Save(kPurchase, PrefManager::Keys::buyCoin);
    // Reads the raw text under the hashed name, past the decryption that PrefManager would do.
    const std::string stored = engine::Prefs::GetString(SecurePrefs::GenerateMD5("buyCoin"));
    auto bytes = Base64Decode(stored);
    // Eight bytes of vector must be followed by some ciphertext; stopping here also keeps the copy
    // and the size() - 8 below in range.
    ASSERT_TRUE(bytes && bytes->size() > 8);
    std::array<std::uint8_t, 8> vector{};
    std::copy_n(bytes->begin(), 8, vector.begin());
    // The salt is whatever vector this save produced, so the key must be derived again from the
    // stored bytes.
    const auto key = DESEncryption::DeriveKey(prefs.password, vector);
    // Two digits for each byte, zero-padded: 0x02 gives "02", and a lost zero would shift the rest
    // of the key. The buffer holds two digits and the terminator.
    auto hex = [](const std::uint8_t* p, std::size_t n) {
        std::string s;
        char b[3];
        for (std::size_t i = 0; i < n; ++i) {
            std::snprintf(b, sizeof b, "%02x", p[i]);
            s += b;
        }
        return s;
    };
    const auto dir = std::filesystem::temp_directory_path() /
                     ("des-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                      "-" + std::to_string(reinterpret_cast<std::uintptr_t>(&prefs)));
    std::filesystem::create_directories(dir);
    {
        // The inner block closes the stream, so the ciphertext is on disk before openssl reads it.
        // The vector is left out because it goes in through -iv.
        std::ofstream out(dir / "ct.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes->data() + 8),
                  static_cast<std::streamsize>(bytes->size() - 8));
    }
    // OpenSSL with providers keeps single DES in the legacy one, and naming a provider stops the
    // default from loading by itself, so both are named.
    const std::string cmd = "openssl enc -d -des-cbc -provider legacy -provider default -K " +
                            hex(key.data(), 8) + " -iv " + hex(vector.data(), 8) + " -in " +
                            (dir / "ct.bin").string() + " -out " + (dir / "pt.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(dir / "pt.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, kPurchase);
    std::filesystem::remove_all(dir);
}

TEST_F(ProtectedStore, SameValueSavedTwiceGivesTwoStoredTextsThatBothReadBack) {
    PrefManager prefs;
    const std::string hashed = SecurePrefs::GenerateMD5("buyCoin");
    prefs.Save(kPurchase, PrefManager::Keys::buyCoin);
    const std::string first = engine::Prefs::GetString(hashed);
    EXPECT_EQ(prefs.Read(PrefManager::Keys::buyCoin, "nu"), kPurchase);
    prefs.Save(kPurchase, PrefManager::Keys::buyCoin);
    const std::string second = engine::Prefs::GetString(hashed);
    // Each save uses a new vector, so equal values leave different stored texts.
    EXPECT_NE(first, second);
    EXPECT_EQ(prefs.Read(PrefManager::Keys::buyCoin, "nu"), kPurchase);
    std::string plain;
    // The overwritten text still decrypts, since it carries its own vector and needs nothing but
    // the password.
    EXPECT_TRUE(DESEncryption::TryDecrypt(first, prefs.password, plain));
    EXPECT_EQ(plain, kPurchase);
    EXPECT_FALSE(engine::Prefs::HasKey("buyCoin"));  // never under the plain name
}

TEST_F(ProtectedStore, AbsentEntryGivesDefaultAndUnreadableOneGivesEmptyText) {
    PrefManager prefs;
    EXPECT_EQ(prefs.Read(PrefManager::Keys::buyCoin, "nu"), "nu");
    prefs.Save("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", PrefManager::Keys::buyCoin);
    // Both managers reach the same entry, because its hashed name does not depend on the password.
    PrefManager other;
    other.password = "another password";
    // Unauthenticated DES: a wrong key passes the padding check about once in 256 random
    // vectors and reads as garbage, so only "never the secret" holds every time.
    const std::string wrong = other.Read(PrefManager::Keys::buyCoin, "nu");
    EXPECT_NE(wrong, "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85");
    EXPECT_NE(wrong, "nu");
    // Written past the encryption, so the entry exists but cannot be decoded; that gives empty
    // text, not the default.
    engine::Prefs::SetString(SecurePrefs::GenerateMD5("buyCoin"), "%%%not base64");
    EXPECT_EQ(prefs.Read(PrefManager::Keys::buyCoin, "nu"), "");
    prefs.Delete(PrefManager::Keys::buyCoin);
    EXPECT_FALSE(SecurePrefs::HasKey("buyCoin"));
    EXPECT_EQ(SecurePrefs::GetString("buyCoin", "pw"), "");
}

TEST_F(ProtectedStore, TryDecryptRejectsEveryBrokenInput) {
    const std::string good = DESEncryption::Encrypt(std::string_view("x"), std::string_view("pw"));
    struct Case {
        std::string text, password;
    };
    // Four Base64 characters hold 3 bytes, too few for a vector; the 12 ending in "=" hold exactly
    // 8, a vector with no ciphertext. Cutting 4 characters from the good text leaves 15 bytes, so
    // 7 of ciphertext, not a whole block.
    for (const Case& c : {Case{"", "pw"}, Case{good, ""}, Case{"!!!!", "pw"}, Case{"AQID", "pw"},
                          Case{"AQIDBAUGBwg=", "pw"}, Case{good.substr(0, good.size() - 4), "pw"},
                          Case{good, "wrong"}}) {
        SCOPED_TRACE(c.text + " / " + c.password);
        // Filled beforehand to show that a failed call clears the output.
        std::string plain = "left over";
        // A wrong password can by chance give valid padding; then the text differs.
        const bool ok = DESEncryption::TryDecrypt(c.text, c.password, plain);
        if (ok) {
            EXPECT_NE(plain, "x");
        } else {
            EXPECT_EQ(plain, "");
        }
    }
    std::string plain;
    EXPECT_TRUE(DESEncryption::TryDecrypt(good, "pw", plain));
    EXPECT_EQ(plain, "x");
}

TEST_F(ProtectedStore, EncryptNamesTheMissingArgument) {
    // Returns the exception's text, which is the name of the offending parameter. An exception of
    // another type passes through and fails the test.
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const std::invalid_argument& e) {
            return std::string(e.what());
        }
        return std::string("no throw");
    };
    EXPECT_EQ(message([] { DESEncryption::Encrypt(std::nullopt, std::string_view("pw")); }),
              "plainText");
    EXPECT_EQ(message([] { DESEncryption::Encrypt(std::string_view("x"), std::nullopt); }),
              "password");
    // An empty password counts as a missing one.
    EXPECT_EQ(message([] { DESEncryption::Encrypt(std::string_view("x"), std::string_view("")); }),
              "password");
}

TEST_F(ProtectedStore, PasswordComesFromTheSettings) {
    // Must come before the PrefManager is built, as its password field is filled from this
    // setting.
    SecuritySettings::Current().protectedEntryPassword = "configured";
    PrefManager prefs;
    EXPECT_EQ(prefs.password, "configured");
    EXPECT_EQ(SecuritySettings{}.protectedEntryPassword.size(), 27u);
    EXPECT_EQ(SecuritySettings{}.utilityPassword.size(), 36u);
    EXPECT_EQ(SecuritySettings{}.utilitySalt.size(), 13u);
}

using Vel::DataProtection;

TEST(DataProtectionText, PersianDigitsBecomeAsciiAndNothingElseChanges) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Some literals are split because a hex escape swallows any hex digit that follows: "\xB1a"
    // would be read as one escape.
    for (const Case& c : {
             Case{"\xDB\xB1\xDB\xB2\xDB\xB3\xDB\xB4", "1234"},  // ۱۲۳۴
             Case{"\xDB\xB0\xDB\xB5\xDB\xB6\xDB\xB7\xDB\xB8\xDB\xB9", "056789"},
             Case{"4321", "4321"},
             Case{"\xD9\xA1\xD9\xA2", "\xD9\xA1\xD9\xA2"},  // Arabic-Indic stay
             Case{"\xDB\xB1"
                  "a\xD8\xB3\xDB\xB2",
                  "1a\xD8\xB3"
                  "2"},
             Case{"", ""},
         })
        EXPECT_EQ(DataProtection::PersianToEnglish(c.in), c.out) << c.in;
}

TEST(DataProtectionText, CodeUnitListsRoundTripWithEitherSeparator) {
    const std::string persian = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 A,1";
    EXPECT_EQ(DataProtection::Encrypt("Ab"), "65,98");
    // The numbers are UTF-16 code units, so a two-byte letter gives one number. The comma in the
    // text becomes 44 and cannot be mistaken for a separator.
    EXPECT_EQ(DataProtection::Encrypt(persian), "1587,1604,1575,1605,32,65,44,49");
    EXPECT_EQ(DataProtection::Decrypt(DataProtection::Encrypt(persian)), persian);
    EXPECT_EQ(DataProtection::Decrypt("1587-1604-1575-1605-32-65-44-49"), persian);
    EXPECT_EQ(DataProtection::Decrypt(""), "");
    EXPECT_EQ(DataProtection::Decrypt("  \t"), "");
    // One bad piece empties the whole result: "65,x" does not give "A". Also refused are an empty
    // piece, 70000 as above the 16-bit limit of 65535, an unknown separator and a separator alone.
    for (const char* bad : {"65,x", "65,,66", "70000", "65;66", "-"})
        EXPECT_EQ(DataProtection::Decrypt(bad), "") << bad;
}

TEST(DataProtectionText, SplitKeepsEmptyPiecesAndReverseWorksOnCodeUnits) {
    using V = std::vector<std::string>;
    // Three separators give four pieces, and text without any gives one, even when empty.
    EXPECT_EQ(DataProtection::VelSplit("a,,b,", ','), (V{"a", "", "b", ""}));
    EXPECT_EQ(DataProtection::VelSplit("", ','), (V{""}));
    // The two-byte letter moves as one unit; reversing bytes would break its UTF-8.
    EXPECT_EQ(DataProtection::Reverse("ab\xD8\xB3"),
              "\xD8\xB3"
              "ba");
    EXPECT_EQ(DataProtection::Reverse(""), "");
}

TEST(DataProtectionText, AesPairMatchesIndependentVectorAndRoundTrips) {
    // No fixture resets the settings here, so the test restores the defaults itself.
    SecuritySettings::Current() = SecuritySettings{};
    // openssl enc -aes-256-cbc with the first 48 bytes of
    // hashlib.pbkdf2_hmac('sha1', password, salt, 1000, 48) over UTF-16LE of the text.
    const std::string text = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 abc";
    // The 48 derived bytes are a 32-byte key and a 16-byte vector, so equal text gives equal
    // output. Eight characters make 16 bytes of UTF-16; padding adds a full block, and 32 bytes
    // make 44 Base64 characters.
    EXPECT_EQ(DataProtection::encrypt_(text), "KPRc3aNnu0dfYsWdjLeIxhTe3ZXy1ESaNSrfRdO2D7U=");
    EXPECT_EQ(DataProtection::decrypt_("KPRc3aNnu0dfYsWdjLeIxhTe3ZXy1ESaNSrfRdO2D7U="), text);
    // A Base64 "+" that travelled as a space still decrypts.
    const std::string c = DataProtection::encrypt_("x+y");
    std::string spaced = c;
    for (char& ch : spaced)
        if (ch == '+') ch = ' ';
    EXPECT_EQ(DataProtection::decrypt_(spaced), "x+y");
    EXPECT_THROW(DataProtection::decrypt_("not base64!"), std::runtime_error);
    // Valid Base64, but its 3 bytes are no whole 16-byte block. Unlike the DES reader, this one
    // throws on bad input.
    EXPECT_THROW(DataProtection::decrypt_("AAAA"), std::runtime_error);
}

}  // namespace
