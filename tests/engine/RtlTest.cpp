// Display shaping against presentation-form sequences worked out by hand from the
// Unicode joining types (ArabicShaping.txt) and the FB50–FEFF compatibility forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/Rtl.h"

namespace {

using engine::Rtl;

std::string Hex(const std::u32string& s) {
    std::string out;
    char buf[16];
    for (char32_t c : s) {
        std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
        out += buf;
    }
    return out;
}

struct ShapingCase {
    const char* name;
    const char* logical;
    std::u32string display;  // left to right as seen on screen
};

class RtlShaping : public ::testing::TestWithParam<ShapingCase> {};

TEST_P(RtlShaping, MatchesHandWorkedPresentationForms) {
    const ShapingCase& c = GetParam();
    const std::u32string got = Rtl::ToUtf32(Rtl::ToDisplay(c.logical));
    EXPECT_EQ(Hex(got), Hex(c.display)) << c.name;
}

// Seen left to right; every case lists the letters' forms (i initial, m medial,
// f final, s isolated) as the joining rules give them.
const ShapingCase kCases[] = {
    // س(i) لا(f, lam-alef ligature after a joining letter) م(s)
    {"salam", "سلام", U"\uFEE1\uFEFC\uFEB3"},
    // lam-alef on its own is the isolated ligature
    {"la", "لا", U"\uFEFB"},
    // پ(i) چ(m) ژ(f, right-joining) گ(i) ی(m) ک(f): the Persian letters outside
    // the basic Arabic block take their forms from FB50–FDFF
    {"persian letters", "پچژگیک", U"\uFB8F\uFBFF\uFB94\uFB8B\uFB7D\uFB58"},
    // گ(i) لا(f) ب(i) ی(f)
    {"golabi", "گلابی", U"\uFBFD\uFE91\uFEFC\uFB94"},
    // ا(s) س(i) م(f) | ف(i) ا(f) م(i) ی(m) ل(f)
    {"esm famil", "اسم فامیل", U"\uFEDE\uFBFF\uFEE3\uFE8E\uFED3 \uFEE2\uFEB3\uFE8D"},
    // Persian digits stay in reading order at the left end of the line
    {"persian digits", "سلام دنیا ۱۲۳",
     U"\u06F1\u06F2\u06F3 \uFE8E\uFBFF\uFEE7\uFEA9 \uFEE1\uFEFC\uFEB3"},
    // Latin digits inside Persian: "25" reads left to right, the colon follows امتیاز
    {"score with latin digits", "امتیاز: 25 سکه",
     U"\uFEEA\uFB91\uFEB3 25 :\uFEAF\uFE8E\uFBFF\uFE98\uFEE3\uFE8D"},
    // a Latin word keeps its order and sits at the right, where the line starts
    {"latin word first", "Hello دنیا", U"\uFE8E\uFBFF\uFEE7\uFEA9 Hello"},
    // ZWNJ breaks the join: ی is final before it, خ initial after it
    {"zwnj", "می\u200Cخواهم", U"\uFEE2\uFEEB\uFE8D\uFEEE\uFEA7\u200C\uFBFD\uFEE3"},
    // brackets are mirrored in right-to-left text
    {"brackets", "(سلام)", U"(\uFEE1\uFEFC\uFEB3)"},
    // each line is reordered on its own; the line order stays
    {"two lines", "سلام\nلا", U"\uFEE1\uFEFC\uFEB3\n\uFEFB"},
    {"empty", "", U""},
    {"plain latin", "abc 12", U"abc 12"},
};

INSTANTIATE_TEST_SUITE_P(Words, RtlShaping, ::testing::ValuesIn(kCases));

TEST(RtlUtf8, MalformedBytesBecomeReplacementWithoutOverreading) {
    struct Case {
        std::string in;
        std::u32string out;
    };
    const Case cases[] = {
        {std::string("\xD8", 1), U"\uFFFD"},                    // truncated two-byte lead
        {std::string("\xD8\xB3\xE2\x82", 4), U"\u0633\uFFFD"},  // truncated three-byte
        // Overlong forms and surrogates start no character: every byte is one U+FFFD, as in
        // the network's stream decoder.
        {std::string("\xC0\xAF", 2), U"\uFFFD\uFFFD"},                      // overlong '/'
        {std::string("\xED\xA0\x80", 3), U"\uFFFD\uFFFD\uFFFD"},            // surrogate
        {std::string("\xF4\x90\x80\x80", 4), U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {std::string("\xF0\x9F\x98", 3), U"\uFFFD"},  // a cut emoji is one maximal subpart
        {std::string("\xFF"
                     "a",
                     2),
         U"\uFFFDa"},
        {std::string("\xD8"
                     "z",
                     2),
         U"\uFFFDz"},  // broken sequence resumes at 'z'
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(Rtl::ToUtf32(c.in)), Hex(c.out));
    // Shaping malformed text does not crash and keeps the valid letters.
    EXPECT_FALSE(Rtl::ToDisplay(std::string("\xD8\xB3\xD8", 3)).empty());
}

TEST(RtlUtf8, RoundTripsEveryPlane) {
    const std::u32string s = U"a\u00E9\u0633\uFEFB\U0001F600";
    EXPECT_EQ(Rtl::ToUtf32(Rtl::ToUtf8(s)), s);
}

TEST(RtlRuns, MixedLineSplitsIntoDirectionalRunsInVisualOrder) {
    using Run = Rtl::Run;
    struct Case {
        const char* name;
        const char* line;
        bool rtlBase;
        std::vector<Run> runs;
    };
    const Case cases[] = {
        // ا0 م1 ت2 ی3 ا4 ز5 :6 _7 '2'8 '5'9 _10 س11 ک12 ه13
        {"number in persian", "امتیاز: 25 سکه", true, {{10, 4, true}, {8, 2, false}, {0, 8, true}}},
        {"persian after latin, ltr base", "abc دنیا", false, {{0, 4, false}, {4, 4, true}}},
        {"latin only, rtl base", "abc", true, {{0, 3, false}}},
        {"persian only", "سلام", true, {{0, 4, true}}},
        {"empty", "", true, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rtl::VisualRuns(Rtl::ToUtf32(c.line), c.rtlBase), c.runs) << c.name;
    }
}

}  // namespace

TEST(RtlUtf16, PairsJoinAndLoneSurrogatesBecomeReplacement) {
    struct Case {
        std::u16string in;
        std::string out;
    };
    for (const auto& c : std::vector<Case>{
             {u"اسم", "اسم"},
             {std::u16string{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},  // U+1F600 from its pair
             {std::u16string{0xD83D, u'a'},
              "\xEF\xBF\xBD"
              "a"},                                     // high surrogate alone
             {std::u16string{0xDE00}, "\xEF\xBF\xBD"},  // low surrogate alone
             {u"", ""}})
        EXPECT_EQ(engine::Rtl::ToUtf8(std::u16string_view(c.in)), c.out);
}

namespace {

TEST(RtlDigits, AsciiDigitsBecomePersianAndNothingElseChanges) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"0123456789", "۰۱۲۳۴۵۶۷۸۹"},
        {"مهمان12", "مهمان۱۲"},
        {"حریف 7 ثانیه", "حریف ۷ ثانیه"},
        {"۳۲ و 32", "۳۲ و ۳۲"},  // already Persian stays
        {"abc-x", "abc-x"},
    };
    for (const auto& c : cases) EXPECT_EQ(Rtl::PersianDigits(c.in), c.out) << c.in;
}

}  // namespace

#include "EngineFixture.h"
#include "engine/Graphic.h"

namespace {

struct DigitsOnScreen : EngineFixture {};

TEST_F(DigitsOnScreen, PersianLabelsDrawPersianDigitsAndKeepTheirText) {
    StartEmptyScene();
    auto* label = engine.CreateObject("Coins")->AddComponent<engine::RtlText>();
    label->SetText("1250 سکه");
    auto* latin = engine.CreateObject("Log")->AddComponent<engine::Text>();
    latin->SetText("pong 12 ms");
    Frames(1);
    std::vector<std::string> drawn;
    for (const auto& d : backend.LastFrame())
        if (d.kind == engine::DrawKind::Text) drawn.push_back(d.text);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "۱۲۵۰ سکه"), drawn.end());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "pong 12 ms"), drawn.end())
        << "plain texts keep their digits";
    EXPECT_EQ(label->GetText(), "1250 سکه") << "what the game reads and sends stays ASCII";
}

}  // namespace
