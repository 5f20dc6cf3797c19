// The shared line breaker with a measure of one unit per code point: breaks at spaces,
// long words cut without splitting a letter from its marks, and the headless backend's
// wrapped measure that labels size themselves by.
#include <gtest/gtest.h>

#include "engine/Rtl.h"
#include "engine/TextWrap.h"
#include "engine/backend/headless/HeadlessBackend.h"

namespace {

using engine::Rtl;

std::vector<std::string> Wrap(const std::string& text, float width) {
    const engine::LineMeasure measure = [](std::u32string_view s) {
        return static_cast<float>(s.size());
    };
    std::vector<std::string> out;
    for (const auto& l : engine::WrapParagraph(Rtl::ToUtf32(text), width, measure))
        out.push_back(Rtl::ToUtf8(l));
    return out;
}

struct WrapCase {
    std::string text;
    float width;
    std::vector<std::string> lines;
};

TEST(TextWrap, BreaksAtSpacesAndCutsOnlyWordsLongerThanALine) {
    const WrapCase cases[] = {
        {"سلام دنیا", 20, {"سلام دنیا"}},
        {"سلام دنیای خوب", 9, {"سلام", "دنیای خوب"}},
        {"abc defg hi", 4, {"abc", "defg", "hi"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"ab abcdefghij", 4, {"ab", "abcd", "efgh", "ij"}},
        {"", 4, {""}},
        {"abcdef", 0, {"a", "b", "c", "d", "e", "f"}},  // always progress, one letter a line
        // A mark stays with its letter: "بِ" is two code points that never part.
        {"ابِپ", 2, {"ا", "بِ", "پ"}},
        {"می\u200Cشود", 2, {"م", "ی\u200C", "شو", "د"}},
    };
    for (const WrapCase& c : cases) EXPECT_EQ(Wrap(c.text, c.width), c.lines) << c.text;
}

// Where a Persian reader expects lines to break: never at a zero-width non-joiner or inside
// a number, never before closing punctuation even after a space, quotes kept with what
// they enclose; a word longer than the line is still cut inside.
TEST(TextWrap, PersianBreaksWhereAReaderExpects) {
    const WrapCase cases[] = {
        {"می\u200Cخواهم بروم", 8, {"می\u200Cخواهم", "بروم"}},
        {"کتاب\u200Cها را خواندم", 7, {"کتاب\u200Cها", "را", "خواندم"}},
        {"چرا نمی\u200Cآیی ؟", 11, {"چرا", "نمی\u200Cآیی ؟"}},
        {"سلام دوست ، خوبی", 9, {"سلام", "دوست ،", "خوبی"}},
        {"گفتم بله ؛ رفت", 8, {"گفتم", "بله ؛", "رفت"}},
        {"او گفت «سلام» و رفت", 10, {"او گفت", "«سلام» و", "رفت"}},
        {"او گفت « سلام » رفت", 9, {"او گفت", "« سلام »", "رفت"}},
        {"قیمت ۱۲٬۵۰۰ تومان", 7, {"قیمت", "۱۲٬۵۰۰", "تومان"}},
        {"از ۱۴۰۲/۰۵/۱۰ تا 3.14", 10, {"از", "۱۴۰۲/۰۵/۱۰", "تا 3.14"}},
        {"ساعت ۱۰:۳۰ تا 12:45", 8, {"ساعت", "۱۰:۳۰ تا", "12:45"}},
        // Longer than a line: cut between characters, the non-joiner kept with its letter.
        {"ناامیدکننده\u200Cترین", 6, {"ناامید", "کننده\u200C", "ترین"}},
        {"خیلی ناامیدکننده\u200Cترین", 6, {"خیلی", "ناامید", "کننده\u200C", "ترین"}},
    };
    for (const WrapCase& c : cases) EXPECT_EQ(Wrap(c.text, c.width), c.lines) << c.text;
}

TEST(TextWrap, HeadlessMeasureGrowsByWholeLinesAndKeepsLineFeeds) {
    engine::HeadlessBackend b;
    float w = 0, h = 0;
    b.MeasureWrappedText("یک دو سه", true, 10, false, 1000, w, h);
    EXPECT_FLOAT_EQ(h, 14);  // one line of 1.4 × the size
    EXPECT_FLOAT_EQ(w, 40);  // 8 code points of half the size
    b.MeasureWrappedText("یک دو سه", true, 10, false, 25, w, h);
    EXPECT_FLOAT_EQ(h, 28);
    b.MeasureWrappedText("یک\nدو سه", true, 10, false, 1000, w, h);
    EXPECT_FLOAT_EQ(h, 28);
    b.MeasureWrappedText("abcdefghijkl", false, 10, false, 20, w, h);
    EXPECT_FLOAT_EQ(h, 14 * 3);
    EXPECT_LE(w, 20);
}

}  // namespace
