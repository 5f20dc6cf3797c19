/*
 * Checks how a byte stream cut into arbitrary reads is turned into whole text messages, and how
 * broken UTF-8 is replaced on the way. Fixed cases list the messages due after each read, while
 * seeded random tests compare many splits of one stream with a known answer. The bound tests fill
 * a framer until it refuses and look at the memory it keeps. The last tests drive the decoder
 * alone, against itself in other piece sizes and against a plain reference decoder.
 */
#include "net/MessageFramer.h"

#include "Utf8Reference.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using TcpClientKit::MessageFramer;
using Utf8Stream = engine::Utf8::Stream;
using Messages = std::vector<std::string>;

namespace {

// Feeds the reads in order and returns what was queued after each one.
std::vector<Messages> FeedReads(const std::vector<std::string>& reads) {
    // One framer serves all the reads, since a message or character cut by one read is finished by
    // the next.
    MessageFramer f;
    std::vector<Messages> after;
    for (const auto& r : reads) {
        // A fresh list per read makes entry i hold just what read i completed, so a message
        // delivered one read late fails the case.
        Messages out;
        EXPECT_TRUE(f.Feed(r.data(), r.size(), out));
        after.push_back(out);
    }
    return after;
}

// Both lists need the same length, because FeedReads returns one entry per read, empty when
// nothing was completed. The name becomes part of the test's name, so it must be unique and made
// of letters and digits.
struct FramingCase {
    const char* name;
    std::vector<std::string> reads;
    std::vector<Messages> queuedAfterEachRead;
};

const std::string kSalam = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";  // سلام

class ClientFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(ClientFraming, QueuesExactlyTheExpectedMessages) {
    EXPECT_EQ(FeedReads(GetParam().reads), GetParam().queuedAfterEachRead);
}

// Strings with zero bytes need an explicit length (7, 4 and 9 here), as construction from a plain
// literal stops at the first zero. Hex escapes swallow any hex digits that follow, so the next
// character must not be one; Z and x are fine. Replacement counts go by maximal valid part: D8
// before Z gives one, but E0 80 gives two and ED A0 80 three, because the second byte cannot
// follow that lead and each byte is replaced alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClientFraming,
    ::testing::Values(
        FramingCase{"TwoMessagesInOneRead", {"A:1<eof>B:2<eof>"}, {{"A:1", "B:2"}}},
        FramingCase{"ReadEndingInsideSecondMessageDeliversTheFirstAtOnce",
                    {"A:1<eof>B:", "2<eof>"},
                    {{"A:1"}, {"B:2"}}},
        FramingCase{"StreamWhoseReadsNeverEndOnATerminatorDeliversEachMessage",
                    {"A:1<eof>B", ":2<eof>C:", "3<eof>D:4<e", "of>E"},
                    {{"A:1"}, {"B:2"}, {"C:3"}, {"D:4"}}},
        FramingCase{"TerminatorCutByReadBoundary", {"A:1<e", "of>"}, {{}, {"A:1"}}},
        FramingCase{
            "EmptyPiecesAreDropped", {"<eof><eof>A:1<eof><eof><eof>B:<eof>"}, {{"A:1", "B:"}}},
        FramingCase{"ZeroBytesDisappear",
                    {std::string("A\0:1\0<e", 7) + std::string("\0of>", 4)},
                    {{"A:1"}}},
        FramingCase{
            "ZeroInsideTerminatorStillEndsTheMessage", {std::string("A:1<e\0of>", 9)}, {{"A:1"}}},
        FramingCase{"ColonInPayloadIsKept", {"Clock:12:30:00<eof>"}, {{"Clock:12:30:00"}}},
        FramingCase{"PersianCharacterSplitAcrossReadsArrivesIntact",
                    {"N:\xD8", "\xB3\xD9\x84\xD8\xA7\xD9\x85<eof>"},
                    {{}, {"N:" + kSalam}}},
        FramingCase{"FourByteCharacterSplitOverThreeReads",
                    {"E:\xF0\x9F", "\x98", "\x80<eof>"},
                    {{}, {}, {"E:\xF0\x9F\x98\x80"}}},
        FramingCase{"InvalidBytesBecomeReplacementAndTheStreamGoesOn",
                    {"A:\xFF\xFEx<eof>B:ok<eof>"},
                    {{"A:\xEF\xBF\xBD\xEF\xBF\xBDx", "B:ok"}}},
        FramingCase{
            "TruncatedSequenceBeforeAsciiIsReplacedOnce", {"A:\xD8Z<eof>"}, {{"A:\xEF\xBF\xBDZ"}}},
        FramingCase{"OverlongAcrossBoundaryIsReplacedPerMaximalPart",
                    {"A:\xE0", "\x80Z<eof>"},
                    {{}, {"A:\xEF\xBF\xBD\xEF\xBF\xBDZ"}}},
        FramingCase{"SurrogateEncodingIsRejected",
                    {"A:\xED\xA0\x80<eof>"},
                    {{"A:\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}}},
        FramingCase{"LeadByteBeforeTerminatorStartsNextMessage",
                    {"A:1<eof>\xD8", "\xB3<eof>"},
                    {{"A:1"}, {"\xD8\xB3"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClientFramingRandomReads, AnySplitOfAStreamQueuesTheSameMessages) {
    std::string stream;
    Messages expected;
    for (int i = 0; i < 200; ++i) {
        // The digits and the 0 to 36 x's vary the length, so terminators and the two-byte and
        // four-byte characters fall at changing offsets within the reads. The first message is 15
        // bytes long, 20 with its terminator.
        std::string m =
            "E" + std::to_string(i) + ":" + kSalam + std::string(i % 37, 'x') + "\xF0\x9F\x98\x80";
        stream += m + "<eof>";
        expected.push_back(m);
    }
    // A fixed seed makes a failing round repeat on the next run.
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        MessageFramer f;
        Messages got;
        std::size_t off = 0;
        while (off < stream.size()) {
            // Sizes run from 1 to 300 and are never 0, so the loop advances; the minimum stops the
            // last read at the end of the stream.
            const std::size_t n = std::min<std::size_t>(stream.size() - off, 1 + rng() % 300);
            f.Feed(stream.data() + off, n, got);
            off += n;
        }
        ASSERT_EQ(got, expected) << "round " << round;
        // The stream ends on a terminator, so nothing may be left over.
        EXPECT_TRUE(f.Pending().empty());
    }
}

TEST(ClientFramingBound, AnUnfinishedMessagePastTheBoundStopsTheStream) {
    const std::size_t bound = MessageFramer::MaxPending;
    const std::string chunk(8192, 'x');
    MessageFramer f;
    Messages out;
    std::size_t fed = 0;
    bool fits = true;
    // The second condition ends the loop even if Feed never refuses; fed then exceeds the upper
    // limit checked below and the test fails instead of hanging.
    while (fits && fed <= bound + chunk.size()) {
        fits = f.Feed(chunk.data(), chunk.size(), out);
        fed += chunk.size();
    }
    EXPECT_FALSE(fits);
    // fed includes the refused chunk, so the refusal must come after the bound is passed and
    // within one chunk of it.
    EXPECT_GT(fed, bound);
    EXPECT_LE(fed, bound + chunk.size());
    EXPECT_TRUE(out.empty());
    // Nothing more is framed, and the held text is given back at once.
    EXPECT_FALSE(f.Feed("A:1<eof>", 8, out));
    EXPECT_TRUE(out.empty());
    // Comparing with an empty string's capacity shows that the heap buffer was released, not just
    // cleared.
    EXPECT_EQ(f.Pending().capacity(), std::string().capacity());
    // The refusal lasts until Reset; after it the same bytes are framed normally.
    f.Reset();
    EXPECT_TRUE(f.Feed("A:1<eof>", 8, out));
    EXPECT_EQ(out, Messages{"A:1"});
}

TEST(ClientFramingBound, AMessageJustUnderTheBoundArrivesAndItsMemoryIsGivenBack) {
    // Large messages, delivered whole, in reads that end anywhere; then small traffic.
    const std::string big = "Big:" + std::string(MessageFramer::MaxPending - 10, 'y');
    // Each big message is MaxPending - 6 bytes, or MaxPending - 1 with its terminator. S:2 has
    // none, so it must stay pending.
    const std::string stream = big + "<eof>" + big + "<eof>S:1<eof>S:2";
    MessageFramer f;
    Messages out;
    std::size_t peak = 0;
    for (std::size_t off = 0; off < stream.size(); off += 8000) {
        ASSERT_TRUE(
            f.Feed(stream.data() + off, std::min<std::size_t>(8000, stream.size() - off), out));
        // Capacity is sampled after each read, and the limit of three times the bound leaves room
        // for a buffer that grows by doubling.
        peak = std::max(peak, f.Pending().capacity());
    }
    ASSERT_EQ(out, (Messages{big, big, "S:1"}));
    EXPECT_EQ(f.Pending(), "S:2");
    EXPECT_LT(f.Pending().capacity(), std::size_t{1} << 16);
    EXPECT_LT(peak, 3 * MessageFramer::MaxPending);
}

TEST(Utf8Stream, OutputIsAlwaysValidUtf8ForArbitraryBytes) {
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(1 + rng() % 64, '\0');
        for (auto& c : bytes) c = static_cast<char>(rng() % 256);
        Utf8Stream d;
        std::string out;
        // With steps of 3 bytes a four-byte character never fits in one piece, so the decoder must
        // carry state between calls.
        for (std::size_t i = 0; i < bytes.size(); i += 3)
            d.Decode({bytes.data() + i, std::min<std::size_t>(3, bytes.size() - i)}, out);
        // Whole-piece decoding gives the same text as piecewise decoding.
        Utf8Stream whole;
        std::string once;
        whole.Decode({bytes.data(), bytes.size()}, once);
        EXPECT_EQ(out, once);
        // Equal text is not enough: an unfinished sequence at the end must be held alike in both
        // ways of feeding.
        EXPECT_EQ(d.Held(), whole.Held());
    }
}

// Bytes biased towards what breaks decoders: Persian letters, lead bytes of
// every length, lone continuations, overlong and surrogate forms.
std::string TrickyBytes(std::mt19937& rng, std::size_t n) {
    // Neighbouring pieces can also combine: E2 82 followed by 80 becomes a valid character, while
    // the same two bytes before a letter are a truncated one.
    static const std::vector<std::string> pieces = {"a",
                                                    "<eof>",
                                                    "\xD8\xB3",
                                                    "\xDB\xB1",
                                                    "\xE2\x82\xAC",
                                                    "\xF0\x9F\x98\x80",
                                                    "\x80",
                                                    "\xBF",
                                                    "\xC0\x80",
                                                    "\xC1",
                                                    "\xE0\x80",
                                                    "\xE0\xA0",
                                                    "\xED\xA0\x80",
                                                    "\xED\x9F\xBF",
                                                    "\xF0\x8F",
                                                    "\xF4\x90\x80\x80",
                                                    "\xF4\x8F\xBF\xBF",
                                                    "\xF5",
                                                    "\xFF",
                                                    "\xD8",
                                                    "\xE2\x82",
                                                    "\xF0\x9F\x98",
                                                    "0123456789abcdef",
                                                    "{\"k\":1}"};
    std::string s;
    // The last piece is added whole, so the result may be up to 15 bytes longer than n.
    while (s.size() < n) {
        if (rng() % 4 == 0)
            s.push_back(static_cast<char>(rng() % 256));
        else
            s += pieces[rng() % pieces.size()];
    }
    return s;
}

TEST(Utf8Stream, MatchesAPlainReferenceDecoderOnLongAndShortPieces) {
    std::mt19937 rng(5);
    for (int round = 0; round < 3000; ++round) {
        const std::string bytes = TrickyBytes(rng, 1 + rng() % 200);
        const std::size_t piece = 1 + rng() % 80;  // long pieces take the block path
        Utf8Stream d;
        std::string out;
        for (std::size_t i = 0; i < bytes.size(); i += piece)
            d.Decode({bytes.data() + i, std::min(piece, bytes.size() - i)}, out);
        // The stream holds back an unfinished tail in case more bytes come, but the reference sees
        // the end of the input. One replacement stands for the whole tail, for example for a final
        // E2 82.
        if (d.Held() > 0) out += "\xEF\xBF\xBD";
        ASSERT_EQ(out, testing_support::ReferenceUtf8(bytes)) << "round " << round;
    }
}

}  // namespace
