// Colour texts of chat nicknames: the HTML forms, and what is refused.
#include <gtest/gtest.h>

#include "ui/HtmlColor.h"

namespace {

// Short forms double each digit: #f80 reads as FF8800, where 88 is 136 and gives 136/255. Alpha is
// 1 unless the text carries its own digits, as in #f808. Names match regardless of case, while a
// missing hash, a wrong length or a trailing space is refused.
TEST(HtmlColor, ReadsTheHexFormsAndNamesAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        engine::Color want;
    } cases[] = {
        {"#FF8800", true, {1, 136 / 255.0f, 0, 1}},
        {"#ff880080", true, {1, 136 / 255.0f, 0, 128 / 255.0f}},
        {"#f80", true, {1, 136 / 255.0f, 0, 1}},
        {"#f808", true, {1, 136 / 255.0f, 0, 136 / 255.0f}},
        {"Red", true, {1, 0, 0, 1}},
        {"grey", true, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
        {"", false, {}},
        {"#", false, {}},
        {"FF8800", false, {}},
        {"#FF880", false, {}},
        {"#GG8800", false, {}},
        {"#FF8800 ", false, {}},
        {"rgb(1,2,3)", false, {}},
    };
    for (const Case& c : cases) {
        // Starts from a value that no case asks for, so the test can tell that refused text leaves
        // the caller's colour untouched.
        engine::Color got{0.5f, 0.5f, 0.5f, 0.5f};
        EXPECT_EQ(UI::TryParseHtmlColor(c.text, got), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(got.r, c.want.r, 1e-6) << c.text;
            EXPECT_NEAR(got.g, c.want.g, 1e-6) << c.text;
            EXPECT_NEAR(got.b, c.want.b, 1e-6) << c.text;
            EXPECT_NEAR(got.a, c.want.a, 1e-6) << c.text;
        } else {
            EXPECT_EQ(got, (engine::Color{0.5f, 0.5f, 0.5f, 0.5f})) << c.text;
        }
    }
}

}  // namespace
