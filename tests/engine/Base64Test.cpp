// The engine's Base64: the standard vectors, what a strict decode refuses, and the
// whitespace the protected store's texts may carry.
#include <gtest/gtest.h>

#include "engine/Base64.h"

using engine::Base64Decode;
using engine::Base64Encode;

// The vectors cover all three padding lengths and the empty text, which decodes to an empty string
// and not to a refusal. The last one has bytes above 0x7f: ff fe splits into 63, 63 and 56, giving
// //4=.
TEST(Base64, StandardVectorsRoundTrip) {
    const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                           {"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"},
                                                           {"\xff\xfe", "//4="}};
    for (auto [plain, coded] : vectors) {
        EXPECT_EQ(Base64Encode(plain), coded);
        EXPECT_EQ(Base64Decode(coded), plain) << coded;
        EXPECT_EQ(Base64Decode(coded, true), plain) << coded;
    }
}

// Zh== has a valid shape, but h is 33, binary 100001, and its low four bits belong to no byte. A
// strict decode demands zeros there, as in Zg==.
TEST(Base64, MalformedTextIsRefused) {
    for (const char* bad :
         {"Zm9", "Zm=9", "=Zm9", "Zg==Zg==", "====", "Zg===", "Zm9*", "Zm9v\n", " Zm9v", "Zh=="})
        EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
}

TEST(Base64, WhitespaceIsPassedOverOnlyWhenAsked) {
    EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy", true), "foobar");
    // Whitespace may even split the padding: what remains is Zm9vYQ==.
    EXPECT_EQ(Base64Decode(" Zm 9v YQ = = ", true), "fooa");
    EXPECT_FALSE(Base64Decode("Zm9v Y", true).has_value());  // five letters are no whole group
    EXPECT_FALSE(Base64Decode("Zm9v\r\nYmFy").has_value());
}
