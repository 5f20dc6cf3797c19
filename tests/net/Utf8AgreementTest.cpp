// The UTF-8 decoder on a whole text and fed piece by piece, as the network feeds it, replaces
// the same bytes, so a text reads the same whether it came off the wire or out of a file.
#include <gtest/gtest.h>

#include <random>

#include "engine/Utf8.h"

namespace {
std::string ThroughTheStream(const std::string& bytes, std::size_t piece) {
    engine::Utf8::Stream decoder;
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += piece)
        decoder.Decode({bytes.data() + i, std::min(piece, bytes.size() - i)}, out);
    if (decoder.Held() > 0) out += "\xEF\xBF\xBD";
    return out;
}
}  // namespace

TEST(Utf8Agreement, EngineAndStreamDecodersReplaceTheSameBytes) {
    // Lead bytes, second-byte limits and continuation bytes, shuffled into short texts.
    const unsigned char pool[] = {0x41, 0x80, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0,
                                  0xF4, 0xF5, 0xFF, 0x90, 0x9F, 0xA0, 0x8F, 0xD8, 0xB3, 0xDB};
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        std::string s;
        for (int k = static_cast<int>(rng() % 9); k > 0; --k)
            s += static_cast<char>(pool[rng() % sizeof pool]);
        const std::string engine = engine::Utf8::Encode(engine::Utf8::Decode(s));
        ASSERT_EQ(engine, ThroughTheStream(s, s.size() + 1)) << testing::PrintToString(s);
        ASSERT_EQ(engine, ThroughTheStream(s, 1)) << testing::PrintToString(s);
    }
}

TEST(Utf8Agreement, Utf16KeepsCharactersPastTheBasicPlaneAsPairs) {
    EXPECT_EQ(engine::Utf8::ToUtf16("\xD8\xB3\xF0\x9F\x98\x80"),
              (std::u16string{0x0633, 0xD83D, 0xDE00}));
    EXPECT_EQ(engine::Utf8::Encode(std::u16string{0x0633, 0xD83D, 0xDE00}),
              "\xD8\xB3\xF0\x9F\x98\x80");
    EXPECT_EQ(engine::Utf8::Encode(std::u16string{0xD83D, 'a'}),
              "\xEF\xBF\xBD"
              "a");  // lone surrogate
}
