// Scripted attackers with text that shows other players something it does not say (reordered,
// hidden, invisible or stacked characters) in chat and in nicknames, and a banned player coming
// back to the chat as a new guest on the same device.
#include <gtest/gtest.h>

#include "Admin.h"
#include "Support.h"
#include "Text.h"

namespace devserver {
namespace {

using namespace test;

// Lets the table below write invisible and reordering characters as code points, which stay
// readable in an editor, and turns them into the UTF-8 that goes over the wire.
std::string U8(std::u32string_view s) {
    return EncodeUtf8(s);
}

// Chat and nicknames have separate verdicts because line breaks and tabs are allowed in chat but
// not in a name. Those two rows are the ones where the verdicts differ.
struct TextCase {
    const char* what;
    std::string text;
    bool chatOk, nickOk;
};

// Every row is 2 to 20 characters, so a nickname is judged by its characters, not its length.
std::vector<TextCase> Cases() {
    // Five marks on the b, one more than allowed: the honest row with four marks on one letter
    // must pass, so the two rows together fix the limit.
    const std::string zalgo = U8(U"ab\u0336\u0337\u0338\u0334\u0335");
    // Some literals are split in two because a \x escape swallows every hex digit after it:
    // "\x7Fcd" would be read as one number. Several refused rows have an honest partner, such as
    // the black flag with an unfinished tag run and the same flag with its closing tag, so a rule
    // that bans whole groups of characters fails as well.
    return {
        // Reordering.
        {"right-to-left override", U8(U"gpj.\u202Eexe"), false, false},
        {"left-to-right override", U8(U"\u202Dسلام\u202C"), false, false},
        {"embeddings", U8(U"\u202Aab\u202B\u202C"), false, false},
        {"right-to-left isolate", U8(U"\u2067abc\u2069"), false, false},
        {"first-strong isolate", U8(U"a\u2068b\u2069"), false, false},
        {"left-to-right isolate", U8(U"a\u2066b"), false, false},
        {"Arabic letter mark", U8(U"ab\u061Ccd"), false, false},
        {"deprecated format control", U8(U"ab\u206Acd"), false, false},
        {"line separator", U8(U"ab\u2028cd"), false, false},
        {"paragraph separator", U8(U"ab\u2029cd"), false, false},
        {"interlinear annotation", U8(U"a\uFFF9b\uFFFAc\uFFFB"), false, false},
        // Controls.
        {"escape sequence", "ab\x1B[2Jcd", false, false},
        {"carriage return", "ab\rcd", false, false},
        {"backspace", "abc\b\b\bxyz", false, false},
        {"delete",
         "ab\x7F"
         "cd",
         false, false},
        {"C1 next line",
         U8(U"ab\x85"
            U"cd"),
         false, false},
        {"C1 control sequence introducer",
         U8(U"ab\x9B"
            U"2J"),
         false, false},
        // Hidden text.
        {"tag characters only", U8(U"\U000E0068\U000E0069\U000E0021"), false, false},
        {"tags smuggled after a letter", U8(U"hi\U000E0061\U000E0062\U000E007F"), false, false},
        {"language tag", U8(U"ab\U000E0001\U000E0065\U000E006E"), false, false},
        {"flag with an unterminated tag run", U8(U"\U0001F3F4\U000E0067\U000E0062"), false, false},
        {"private use", U8(U"ab\uE000cd"), false, false},
        {"private use plane", U8(U"ab\U000F0000"), false, false},
        {"noncharacter", U8(U"ab\uFDD0"), false, false},
        {"noncharacter at the end of a plane", U8(U"ab\U0001FFFF"), false, false},
        {"byte order noncharacter", U8(U"ab\uFFFE"), false, false},
        {"shorthand format control", U8(U"ab\U0001BCA0"), false, false},
        // Nothing visible.
        {"zero-width spaces", U8(U"\u200B\u200B\u200B"), false, false},
        {"zero-width joiners and non-joiners", U8(U"\u200C\u200D\u200C"), false, false},
        {"directional marks only", U8(U"\u200E\u200F"), false, false},
        {"no-break and ideographic spaces", U8(U"\u00A0\u3000\u202F"), false, false},
        {"en, em, thin and hair spaces", U8(U"\u2002\u2003\u2009\u200A"), false, false},
        {"Hangul filler", U8(U"\u3164\u3164"), false, false},
        {"Hangul choseong and jungseong fillers", U8(U"\u115F\u1160"), false, false},
        {"halfwidth Hangul filler", U8(U"\uFFA0\uFFA0"), false, false},
        {"Braille blank", U8(U"\u2800\u2800\u2800"), false, false},
        {"byte order mark", U8(U"\uFEFF\uFEFF"), false, false},
        {"word joiner and invisible operators", U8(U"\u2060\u2061\u2062"), false, false},
        {"Mongolian vowel separator", U8(U"\u180E\u180E"), false, false},
        {"soft hyphens", U8(U"\u00AD\u00AD"), false, false},
        {"spaces around a zero-width space", U8(U"\u200B \u200B"), false, false},
        // Marks without a base, or too many on one.
        {"combining marks only", U8(U"\u0301\u0308\u0327"), false, false},
        {"Arabic harakat only", U8(U"\u064E\u064F\u0650"), false, false},
        {"variation selectors only", U8(U"\uFE0F\uFE0F"), false, false},
        {"supplementary variation selectors only", U8(U"\U000E0100\U000E0101"), false, false},
        {"combining grapheme joiners only", U8(U"\u034F\u034F"), false, false},
        {"leading mark", U8(U"\u0301abc"), false, false},
        {"mark after a space", U8(U"ab \u0301"), false, false},
        {"mark after a zero-width space", U8(U"ab\u200B\u0301"), false, false},
        {"mark after a Hangul filler", U8(U"ab\u3164\u0301"), false, false},
        {"enclosing marks only", U8(U"\u20DD\u20DE\u0489"), false, false},
        {"five marks on one letter", zalgo, false, false},
        {"five harakat on one letter", U8(U"سل\u064E\u064E\u0651\u0652\u064B"), false, false},
        {"five Thai tone marks on one letter", U8(U"ab\u0E01\u0E48\u0E49\u0E4A\u0E4B\u0E48"), false,
         false},
        // Chat only: a line break may not open a blank line.
        {"blank lines", "ab\n\n\n\ncd", false, false},
        {"a line of spaces", "ab\n   \ncd", false, false},
        {"a line of zero-width spaces", U8(U"ab\n\u200B\u200B\ncd"), false, false},
        // Honest text.
        {"Persian with ZWNJ", "می‌خواهم بازی کنم", true, true},
        {"Persian name with ZWNJ", "علی‌رضا", true, true},
        {"Persian digits", "بازیکن ۱۲۳", true, true},
        {"ASCII digits and letters", "Player_2027", true, true},
        {"punctuation", "خوبی؟ «بله»، (آره)!", true, true},
        {"Arabic harakat on letters", "مُحَمَّد", true, true},
        {"four marks on one letter", U8(U"ab\u0301\u0302\u0303\u0304"), true, true},
        {"decomposed Vietnamese", U8(U"Vie\u0323\u0302t"), true, true},
        {"directional marks among letters", U8(U"سلام \u200Fok\u200E!"), true, true},
        {"emoji with skin tone and variation selector", U8(U"\U0001F44D\U0001F3FD\u2764\uFE0F"),
         true, true},
        {"emoji joined with ZWJ", U8(U"\U0001F468\u200D\U0001F469\u200D\U0001F467"), true, true},
        {"flag of Iran", U8(U"\U0001F1EE\U0001F1F7 ایران"), true, true},
        {"subdivision flag",
         U8(U"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"), true, true},
        {"keycap", U8(U"1\uFE0F\u20E3 2"), true, true},
        {"Hangul syllables", U8(U"\uD55C\uAE00"), true, true},
        {"tatweel", "ســـلام", true, true},
        {"two lines", "سلام\nخوبی؟", true, false},
        {"a tab", "ab\tcd", true, false},
    };
}

// Two guests in one game: liar sends and reader is the other player, whose received messages
// decide whether a chat was relayed.
struct TextAttack : ::testing::Test {
    static Settings Roomy() {
        // Each honest row renames the same account, so the usual limit on nickname changes could
        // refuse a later row for a reason that has nothing to do with its text.
        Settings s = LoopbackSettings();
        s.rules.freeNickChanges = 1000;
        s.rules.maxNickChanges = 1000;
        return s;
    }
    TestGame g{Roomy()};
    FakePeer liar{1}, reader{2};
    void SetUp() override {
        g.Guest(liar, "liar");
        g.Guest(reader, "reader");
    }
};

// Sends each row as chat and looks at both ends: an honest one must reach the reader, a refused
// one must bring the sender one popup and the reader nothing.
TEST_F(TextAttack, LyingChatIsNotRelayedAndHonestChatIs) {
    // The refusal text comes from the settings, so rewording it does not break the test, while a
    // refusal for another reason, with another text, does.
    const std::string invalid = g.game.GetContext().settings.Text("chatInvalid");
    for (const auto& c : Cases()) {
        g.now += 60000;  // past the sending rate
        // Messages pile up over the rows, so each row is judged by how far the counts grow from
        // here.
        size_t seen = reader.Named("Chat").size();
        size_t popups = liar.Named("PopupMessage").size();
        // Chat text travels as Base64 in both directions, here as the whole payload and in the
        // relayed message in its "M" field.
        g.Send(liar, "Chat", Base64Encode(c.text));
        auto got = reader.Named("Chat");
        if (c.chatOk) {
            ASSERT_EQ(got.size(), seen + 1) << c.what;
            // Compares the whole text, so honest chat must arrive unchanged: dropping a joiner or
            // recomposing the Vietnamese letter would fail here.
            EXPECT_EQ(Base64Decode(got.back().Json()["M"].get<std::string>()), c.text) << c.what;
        } else {
            EXPECT_EQ(got.size(), seen) << c.what << " was relayed";
            // ASSERT, since the next line reads the last popup, which could otherwise be the one
            // from an earlier row.
            ASSERT_EQ(liar.Named("PopupMessage").size(), popups + 1) << c.what;
            EXPECT_EQ(liar.Last("PopupMessage").payload, invalid) << c.what;
        }
    }
    // Nothing refused reached the backlog either.
    size_t honest = 0;
    // Adds 1 for each row that chat accepts, 18 at present. The backlog must be able to hold them
    // all, so keep its size in mind when adding honest rows.
    for (const auto& c : Cases()) honest += c.chatOk;
    g.Send(reader, "RequestCashedMessage");
    EXPECT_EQ(reader.Last("CashedChat").Json().size(), honest);
}

TEST_F(TextAttack, LyingNicknamesAreRefusedAndHonestOnesTaken) {
    const std::string invalid = g.game.GetContext().settings.Text("nickInvalid");
    for (const auto& c : Cases()) {
        // The name from the last accepted row, or "liar" at the start. A refused row must leave it
        // in place.
        std::string before = g.Acc(liar).nickname;
        // The two outcomes arrive under different names: success as EditNickName with "Ok",
        // refusal as Message. An unchanged EditNickName count therefore means the name was not
        // taken.
        size_t replies = liar.Named("EditNickName").size();
        g.Send(liar, "EditNickName", c.text);
        if (c.nickOk) {
            ASSERT_EQ(liar.Named("EditNickName").size(), replies + 1) << c.what;
            EXPECT_EQ(liar.Last("EditNickName").payload, "Ok") << c.what;
            // The stored name must equal the sent one byte for byte, so a name that was quietly
            // cleaned up and then accepted does not pass.
            EXPECT_EQ(g.Acc(liar).nickname, c.text) << c.what;
        } else {
            EXPECT_EQ(liar.Named("EditNickName").size(), replies) << c.what << " was accepted";
            EXPECT_EQ(liar.Last("Message").payload, invalid) << c.what;
            EXPECT_EQ(g.Acc(liar).nickname, before) << c.what;
        }
    }
}

// The phone sign-up takes its nickname through the same rule.
TEST_F(TextAttack, SignUpRefusesALyingNickname) {
    const std::string invalid = g.game.GetContext().settings.Text("nickInvalid");
    // Catches the log from here on, because the sign-up codes are read from there in these tests.
    // No DEV-SMS line at the end means that each name was refused before a code went out.
    LogCapture log;
    // The names are written as raw bytes since they go straight into the JSON string. In the first
    // one the escape ends before "nimda" because n is not a hex digit.
    for (const char* name :
         {"\xE2\x80\xAEnimda", "\xCC\x81\xCC\x81\xCC\x81", "\xF3\xA0\x81\xA1\xF3\xA0\x81\xA2"}) {
        g.Send(liar, "SignUp", R"({"N":")" + std::string(name) + R"(","P":"09121234567"})");
        EXPECT_EQ(liar.Last("Message").payload, invalid);
    }
    EXPECT_EQ(log.Count("DEV-SMS"), 0u);
}

TEST(TextRule, TheCharacterTableIsInOrder) {
    // A search by halves in an unsorted table misses entries without any error, so a row added in
    // the wrong place would let its characters through. This check is what notices it.
    EXPECT_TRUE(CharTableIsSorted()) << "the table is searched by halves";
    // The byte 0xFF occurs nowhere in valid UTF-8, so this must be reported as bad encoding before
    // any character is looked up.
    EXPECT_EQ(TextMisleads("\xFF", true), "not UTF-8");
}

// A banned player signs in again as a new guest on the same device.
struct BanEvasion : ::testing::Test {
    static Settings WithModerator() {
        Settings s = LoopbackSettings();
        // Names the moderator by account id before any account exists. This works because the
        // first guest gets id 1, so the moderator must sign in first; SetUp asserts it.
        s.moderators.insert(1);
        return s;
    }
    TestGame g{WithModerator()};
    FakePeer mod{1}, banned{2}, reader{3};
    // Starts at 10 to stay clear of the connection ids given out by hand, which are 1 to 4.
    uint64_t next = 10;
    void SetUp() override {
        g.Guest(mod, "moderator");
        ASSERT_EQ(mod.userId, 1);
        // Attached and signed in by hand, because the tests need to know both identifiers of this
        // device.
        g.game.GetHub().Attach(banned);
        SignIn(banned, "device-imei", "device-os");
        g.Guest(reader, "reader");
    }
    // Signs in as a guest with the identifiers in "I" and "O". A failing ASSERT leaves this helper
    // only, not the test that called it.
    void SignIn(FakePeer& p, const std::string& imei, const std::string& os) {
        g.Send(p, "SignIn", R"({"I":")" + imei + R"(","O":")" + os + R"(","T":"","G":true})");
        ASSERT_NE(p.userId, 0);
    }
    // A new connection signed in with these identifiers; true when its chat is relayed.
    bool Chats(const std::string& imei, const std::string& os, int64_t* user = nullptr,
               bool moderator = false) {
        auto p = std::make_unique<FakePeer>(next++);
        g.game.GetHub().Attach(*p);
        SignIn(*p, imei, os);
        if (user) *user = p->userId;
        // Must come before the chat below, since that one message decides the result.
        if (moderator) g.game.GetAdmin().Execute("mod " + std::to_string(p->userId));
        // Moves the clock a minute on, so a refused chat is due to the ban and not to the sending
        // rate.
        g.now += 60000;
        size_t seen = reader.Named("Chat").size();
        g.Send(*p, "Chat", Base64Encode("دوباره سلام"));
        // Judged by what the reader receives and not by the sender's reply, so it also holds when
        // a message is dropped in silence.
        bool relayed = reader.Named("Chat").size() > seen;
        g.game.GetHub().Detach(*p);
        // Keeps the peer until the fixture goes, so a pointer to it that is still held somewhere
        // does not dangle once this function returns.
        peers.push_back(std::move(p));
        return relayed;
    }
    std::vector<std::unique_ptr<FakePeer>> peers;
};

TEST_F(BanEvasion, ANewGuestOnTheBannedDeviceStaysBannedUntilUnban) {
    const int64_t bannedId = banned.userId;
    g.Send(mod, "BanAdminFromGame", std::to_string(bannedId));
    // Makes sure the ban took hold; without it the refusals below would say nothing about devices.
    ASSERT_TRUE(g.Acc(banned).chatBanned);
    struct Case {
        const char* what;
        // Each case brings at least one identifier of the banned device, in its own place or in
        // the other one. A single match must be enough, whichever field it comes in.
        std::string imei, os;
    } cases[] = {{"same first identifier", "device-imei", "forged-os"},
                 {"same second identifier", "forged-imei", "device-os"},
                 {"identifiers swapped", "device-os", "device-imei"},
                 {"second identifier alone", "", "device-os"}};
    std::vector<int64_t> evaders;
    for (const auto& c : cases) {
        int64_t user = 0;
        EXPECT_FALSE(Chats(c.imei, c.os, &user)) << c.what;
        // The sign-in must end in an account other than the banned one. Otherwise the account's
        // own ban would explain the refusal and the device rule would go untested.
        EXPECT_NE(user, bannedId) << c.what << ": a new account was made";
        evaders.push_back(user);
    }
    EXPECT_TRUE(Chats("other-imei", "other-os")) << "another device is not banned";
    // Shares the first identifier with the banned device, as the first case does, but is made a
    // moderator before it chats. The role must outweigh the device's ban.
    EXPECT_TRUE(Chats("device-imei", "moderator-os", nullptr, true))
        << "a moderator on the banned computer";
    // Names the banned account alone. The guests made in the loop above are not mentioned, yet
    // each pair of identifiers must be able to chat again.
    g.game.GetAdmin().Execute("unban " + std::to_string(bannedId));
    for (const auto& c : cases) EXPECT_TRUE(Chats(c.imei, c.os)) << c.what << " after unban";
}

// The banned account took a phone number, so the device no longer finds it; the device's new
// guest is still banned, and so is a device the phone account signed in on later.
TEST_F(BanEvasion, PhoneAccountsCarryTheBanToTheirDevices) {
    // Must exist before the sign-up, as both codes sent to this number are read back from the
    // captured log.
    LogCapture log;
    g.Send(banned, "SignUp", R"({"N":"نیما","P":"09121234567"})");
    g.Send(banned, "ConfirmSignUp", R"({"C":)" + std::to_string(log.LastCode("09121234567")) + "}");
    ASSERT_FALSE(banned.Named("ConfirmSignUp").empty());
    // Read after the confirmation, so it is the id of the account that now holds the phone number,
    // whatever the sign-up did to it.
    const int64_t owner = banned.userId;
    FakePeer second(4);
    g.game.GetHub().Attach(second);
    SignIn(second, "second-imei", "second-os");
    // Lets an hour pass before the same number asks for its second code, which LastCode then has
    // to find as the newest.
    g.now += 3600 * 1000;
    g.Send(second, "RequestSignInWithPhoneNumber", "09121234567");
    g.Send(second, "ConfirmSignIn", R"({"C":)" + std::to_string(log.LastCode("09121234567")) + "}");
    // Ties the second device to the phone account. If this sign-in failed, the ban would have no
    // reason to reach that device, so the test stops here.
    ASSERT_EQ(second.Last("SignIn").payload, "ConfirmSignIn");

    g.Send(mod, "BanAdminFromGame", std::to_string(owner));
    int64_t user = 0;
    EXPECT_FALSE(Chats("device-imei", "device-os", &user)) << "the first device";
    // The device now leads to a new guest and not to the phone account, so the refusal above can
    // only come from the device.
    EXPECT_NE(user, owner);
    EXPECT_FALSE(Chats("second-imei", "second-os")) << "the device signed in on later";
    // One unban of the phone account has to free both devices, the one it started on and the one
    // it signed in on later.
    g.game.GetAdmin().Execute("unban " + std::to_string(owner));
    EXPECT_TRUE(Chats("device-imei", "device-os"));
    EXPECT_TRUE(Chats("second-imei", "second-os"));
}

}  // namespace
}  // namespace devserver
