// The chat record on the shared record mechanism: its exact JSON, reading it back, and
// the checks that keep a bad message from being shown.
#include <gtest/gtest.h>

#include "social/ChatData.h"
#include "ui/VelExtensions.h"

using SerializedData::ChatData;
using SerializedData::ReadError;

namespace {

ChatData Sample() {
    ChatData d;
    // 2^53 + 1: a reader that passed through a double would give back ...992, and the round trip
    // below would fail.
    d.UserId = 9007199254740993LL;  // beyond a double's exact integers
    d.NickName = "نیما \"N\"";
    d.ColorCode = "#FF8800";
    // The record holds the text as Base64, and DecodedMessage undoes it. Assigning plain text here
    // would make a record that Parse refuses.
    d.Message = Vel::Tools::VelExtensions::Base64Encode("سلام world");
    d.Avatar = 5;
    d.SendTime = Tools::DateTime::FromDate(2026, 12, 24, 9, 5, 7);
    d.IsAdmin = true;
    d.ChatId = 42;
    d.Frame = 47;
    return d;
}

TEST(ChatData, WritesTheNineShortKeysInOrderWithTheTextAsBase64AndAnIsoTime) {
    EXPECT_EQ(Sample().ToString(),
              "{\"Id\":9007199254740993,\"N\":\"نیما \\\"N\\\"\",\"C\":\"#FF8800\","
              "\"M\":\"2LPZhNin2YUgd29ybGQ=\",\"A\":5,\"T\":\"2026-12-24T09:05:07\",\"IA\":true,"
              "\"CI\":42,\"F\":47}");
}

TEST(ChatData, ReadsBackWhatItWritesAndTheServersTimeForms) {
    const ChatData d = ChatData::Parse(Sample().ToString());
    EXPECT_EQ(d.ToString(), Sample().ToString());
    EXPECT_EQ(d.DecodedMessage(), "سلام world");
    std::string json = Sample().ToString();
    // 19 is the length of the replaced time. 12:35:07.5 at +03:30 is 09:05:07.5 in UTC, so Parse
    // takes the offset off, and ToIsoString writes seven decimals once there is a fraction.
    json.replace(json.find("2026-12-24T09:05:07"), 19, "2026-12-24T12:35:07.5+03:30");
    EXPECT_EQ(ChatData::Parse(json).SendTime.ToIsoString(), "2026-12-24T09:05:07.5000000");
}

TEST(ChatData, AMessageThatCannotBeShownIsRefusedWithItsReason) {
    const std::string good = Sample().ToString();
    // Puts one fault into a good record. `from` has to occur in it, because replace throws when
    // find returns npos.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        std::string json, reason;
    } cases[] = {
        {with("2LPZhNin2YUgd29ybGQ=", "2LPZ*Nin"), "not Base64"},
        {with("2LPZhNin2YUgd29ybGQ=", "ww=="), "not UTF-8"},  // a lone lead byte
        {with("2LPZhNin2YUgd29ybGQ=", "7aCA"), "not UTF-8"},  // an encoded surrogate
        {with("2026-12-24T09:05:07", "24/12/2026"), "ISO 8601"},
        {with("2026-12-24T09:05:07", "2026-02-30T10:00:00"), "ISO 8601"},
        {with(",\"T\":\"2026-12-24T09:05:07\"", ""), "\"T\" missing"},
        {with("\"A\":5", "\"A\":\"5\""), "expected an integer"},
        {"[1,2]", "JSON object"},
        {"Chat", "not JSON"},
    };
    // The reason is looked for as a part of the error's text. A case that is accepted records a
    // failure and lets the remaining cases run.
    for (const Case& c : cases) {
        try {
            ChatData::Parse(c.json);
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const ReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.json << " -> " << e.what();
        }
    }
}

TEST(ChatData, ABacklogKeepsItsGoodMessagesInOrderAndMarksTheBadOnes) {
    const std::string good = Sample().ToString();
    // A bad entry leaves an empty slot instead of being dropped, so the list still has four
    // places: "%%" is not Base64, and 7 is not an object.
    const auto list = ChatData::ParseBacklog(
        "[" + good + ",{\"M\":\"%%\",\"T\":\"2026-01-01T00:00:00\"},7," + good + "]");
    ASSERT_EQ(list.size(), 4u);
    EXPECT_TRUE(list[0] && list[3]);
    EXPECT_FALSE(list[1] || list[2]);
    // Without the surrounding array there are no entries to mark, so the whole call throws.
    EXPECT_THROW(ChatData::ParseBacklog(good), ReadError);
}

TEST(ChatData, ShowableTextKeepsLineFeedsAndPicturesOtherControlCharacters) {
    // The literal is split after \x07 because a hex escape would take the following "e" as another
    // digit. The tab becomes a space, and 0x07 becomes U+2407, which is 0x2400 plus its code.
    EXPECT_EQ(Social::ShowableText("a\tb\nc\rd\x07"
                                   "e\x7f"),
              "a b\nc\u240Dd\u2407e\u2421");
    EXPECT_EQ(Social::ShowableText("سلام <eof>"), "سلام <eof>");
}

}  // namespace
