/*
 * Checks the text helpers, desktop receipts and message framing by feeding small literal inputs
 * and comparing exact results. Accepted forms stand beside near misses, and a refusal shows as an
 * empty optional or as false. The framing tests keep one FrameReader over several Feed calls,
 * because the unfinished tail of one read stays in it until the next. Feed appends to the output
 * vector, so a test clears it between checks.
 */
#include <gtest/gtest.h>

#include "Economy.h"
#include "Framing.h"
#include "Text.h"

namespace devserver {
namespace {

TEST(Text, ParseIntAcceptsOnlyWholeDecimalText) {
    struct Case {
        const char* text;
        // Empty means the text must be refused as a whole; "12abc" must not yield 12, and the
        // twenty nines do not fit in int64_t.
        std::optional<int64_t> want;
    } cases[] = {{"0", 0},
                 {"42", 42},
                 {"-7", -7},
                 {"", std::nullopt},
                 {"+5", std::nullopt},
                 {" 5", std::nullopt},
                 {"5 ", std::nullopt},
                 {"1e3", std::nullopt},
                 {"0x10", std::nullopt},
                 {"99999999999999999999", std::nullopt},
                 {"12abc", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(ParseInt(c.text), c.want) << c.text;
}

TEST(Text, Base64RoundTripsPersianAndRejectsMalformedText) {
    std::string persian = "سلام دنیا";
    EXPECT_EQ(Base64Decode(Base64Encode(persian)), persian);
    // Lengths 0 to 4 cover every remainder modulo 3, so no padding, one "=" and two "=" all occur.
    // Empty text must decode to empty text, not to a refusal.
    for (std::string s : {"", "a", "ab", "abc", "abcd"})
        EXPECT_EQ(Base64Decode(Base64Encode(s)), s);
    EXPECT_EQ(Base64Encode("ab"), "YWI=");
    // In turn: padding missing, padding too early, data after padding, padding alone, a foreign
    // character, and a second group after a padded one.
    for (const char* bad : {"YWI", "Y=WI", "YW=I", "====", "YWI*", "YQ==YQ=="})
        EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
}

// Some encoders leave the unused bits of a padded last group set; such chat still arrives.
TEST(Text, Base64AcceptsUnusedBitsSetInThePaddedLastGroup) {
    // One byte fills 8 of the 12 bits in two characters. R is 17, binary 010001, and its low four
    // bits are unused, so it decodes like Q, 010000.
    EXPECT_EQ(Base64Decode("YR=="), "a");
    EXPECT_EQ(Base64Decode("YWJ="), "ab");
    EXPECT_EQ(Base64Decode("YWJjYR=="), "abca");
    EXPECT_FALSE(Base64Decode("Y*==").has_value());
    EXPECT_FALSE(Base64Decode("YR= =").has_value());
}

TEST(Text, Utf8ValidationRejectsBrokenSequences) {
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("مداد"));
    EXPECT_FALSE(IsValidUtf8("\xD9"));          // cut in the middle
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
    EXPECT_FALSE(IsValidUtf8("\xFF"));
    // The length counts code points, not bytes: these four letters take eight bytes.
    EXPECT_EQ(Utf8Length("مداد"), 4u);
}

TEST(Text, TimeSpansTicksAndDatesUseTheWireForms) {
    EXPECT_EQ(TimeSpanText(0), "00:00:00");
    EXPECT_EQ(TimeSpanText(-5000), "00:00:00");
    EXPECT_EQ(TimeSpanText(20 * 60 * 1000), "00:20:00");
    // 93661 seconds are one day (86400) plus 7261, which is 2 h, 1 min and 1 s; the day part
    // appears only when it is not zero.
    EXPECT_EQ(TimeSpanText((26 * 3600 + 61) * 1000LL), "1.02:01:01");
    EXPECT_EQ(TicksFromUnixMs(0), 621355968000000000LL);
    // A tick is 100 ns, so 1000 ms add 10,000,000 to the value at the Unix epoch.
    EXPECT_EQ(TicksFromUnixMs(1000), 621355968010000000LL);
    EXPECT_EQ(IsoTime(0), "1970-01-01T00:00:00");
    EXPECT_EQ(PersianDigitsToAscii("۱۲۳۴۵"), "12345");
    EXPECT_EQ(AsciiDigitsToPersian("12"), "۱۲");
}

TEST(DesktopReceipt, OnlyASignatureOverTheSameAccountAndProductVerifies) {
    std::string order = MakeDesktopOrderId("key", 7, "abcdef12", "coin_pack_1");
    EXPECT_TRUE(VerifyDesktopReceipt("key", 7, order, "coin_pack_1"));
    EXPECT_FALSE(VerifyDesktopReceipt("key", 8, order, "coin_pack_1"));
    EXPECT_FALSE(VerifyDesktopReceipt("key", 7, order, "coin_pack_2"));
    EXPECT_FALSE(VerifyDesktopReceipt("other", 7, order, "coin_pack_1"));
    std::string tampered = order;
    // Picks a digit that differs from the present last character, so the order id is sure to
    // change.
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    EXPECT_FALSE(VerifyDesktopReceipt("key", 7, tampered, "coin_pack_1"));
    // This id is signed with the right key, account and product, yet the third argument "short"
    // alone makes it fail.
    EXPECT_FALSE(VerifyDesktopReceipt(
        "key", 7, MakeDesktopOrderId("key", 7, "short", "coin_pack_1"), "coin_pack_1"));
    EXPECT_FALSE(VerifyDesktopReceipt("key", 7, "GPA.1234-5678", "coin_pack_1"));
}

TEST(Framing, CutsMessagesAcrossAndWithinReads) {
    FrameReader r;
    std::vector<std::string> out;
    ASSERT_TRUE(r.Feed("Ping:<eof>Chat:a:b<e", out));
    EXPECT_EQ(out, (std::vector<std::string>{"Ping:"}));
    out.clear();
    ASSERT_TRUE(r.Feed("of><eof><eof>Sig", out));
    EXPECT_EQ(out, (std::vector<std::string>{"Chat:a:b"}));  // empty pieces dropped
    out.clear();
    std::string persian = "EditNickName:علی<eof>";
    // A two-byte character split between reads arrives whole.
    ASSERT_TRUE(r.Feed(std::string("nIn:x<eof>") + persian.substr(0, 14), out));
    ASSERT_TRUE(r.Feed(persian.substr(14), out));
    EXPECT_EQ(out, (std::vector<std::string>{"SignIn:x", "EditNickName:علی"}));
}

TEST(Framing, DropsZeroBytesAndSplitsAtTheFirstColonOnly) {
    FrameReader r;
    std::vector<std::string> out;
    // The explicit length of 16 keeps the zero byte and all that follows; built from the bare
    // literal, the string would end at "Pi".
    ASSERT_TRUE(r.Feed(std::string("Pi\0ng:12:30<eof>", 16), out));
    ASSERT_EQ(out.size(), 1u);
    Message m = SplitMessage(out[0]);
    EXPECT_TRUE(m.valid);
    EXPECT_EQ(m.name, "Ping");
    EXPECT_EQ(m.payload, "12:30");
    EXPECT_FALSE(SplitMessage("NoColon").valid);
    EXPECT_FALSE(SplitMessage(":payload").valid);
}

TEST(Framing, AMessageOverTheLimitWithoutTerminatorEndsTheReader) {
    FrameReader r;
    std::vector<std::string> out;
    std::string chunk(8192, 'x');
    bool ok = true;
    // Eight chunks of 8192 bytes make 65536, the largest unfinished message the reader holds.
    for (int i = 0; i < 8 && ok; ++i) ok = r.Feed(chunk, out);
    EXPECT_TRUE(ok) << "exactly 64 KiB is still allowed";
    EXPECT_FALSE(r.Feed("y", out));
    // The failure is lasting: even a short, complete message is refused afterwards.
    EXPECT_FALSE(r.Feed("Ping:<eof>", out));
    EXPECT_TRUE(out.empty());
}

TEST(Framing, ALargeMessageUnderTheLimitPasses) {
    FrameReader r;
    std::vector<std::string> out;
    std::string big = "Chat:" + std::string(60000, 'A');
    // The 60005 bytes arrive in 61 reads, the last one of 5 bytes, and the terminator comes in a
    // read of its own.
    for (size_t i = 0; i < big.size(); i += 1000) ASSERT_TRUE(r.Feed(big.substr(i, 1000), out));
    ASSERT_TRUE(r.Feed("<eof>", out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], big);
}

}  // namespace
}  // namespace devserver
