// Persian text on the SDL backend: where it lands, its order and joining, wrapping,
// and the cache that keeps unchanged labels from being shaped again.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "SdlFixture.h"
#include "engine/Rtl.h"

namespace {

using namespace sdltest;
using engine::DrawItem;
using engine::DrawList;
using engine::HAlign;
using engine::RectF;
using engine::VAlign;

// White text on the dark background: a bright red channel is ink.
bool Ink(Uint32 p) {
    return Image::R(p) > 128;
}

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive; count 0 when empty
    int count = 0;
};

// Ink inside screenshot pixels [x0,x1)×[y0,y1).
Box InkBox(const Image& img, int x0, int y0, int x1, int y1) {
    Box b;
    for (int y = std::max(0, y0); y < std::min(img.h, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(img.w, x1); ++x) {
            if (!Ink(img.At(x, y))) continue;
            ++b.count;
            b.x0 = std::min(b.x0, x);
            b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x);
            b.y1 = std::max(b.y1, y);
        }
    }
    return b;
}

// The window is half the design size.
int Px(float design) {
    return static_cast<int>(std::lround(design / 2));
}
Box InkIn(const Image& img, const RectF& r) {
    return InkBox(img, Px(r.x), Px(r.y), Px(r.x + r.w), Px(r.y + r.h));
}

// Ink per column over rows [y0,y1), columns [x0,x1).
std::vector<double> Columns(const Image& img, int x0, int x1, int y0, int y1) {
    std::vector<double> v(static_cast<std::size_t>(std::max(0, x1 - x0)));
    for (int x = x0; x < x1; ++x) {
        for (int y = y0; y < y1; ++y) v[x - x0] += Ink(img.At(x, y)) ? 1 : 0;
    }
    return v;
}

// The profile squeezed into a fixed number of bins, so two renderings whose glyph
// advances differ by a pixel or two still line up.
std::vector<double> Bins(const std::vector<double>& v, std::size_t n = 40) {
    std::vector<double> out(n);
    for (std::size_t i = 0; i < v.size(); ++i) out[std::min(n - 1, i * n / v.size())] += v[i];
    return out;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) ma += a[i], mb += b[i];
    ma /= a.size();
    mb /= b.size();
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

class SdlTextDrawing : public SdlFixture {};
class SdlTextCache : public SdlFixture {};

TEST_F(SdlTextDrawing, PersianLabelsDrawInkInsideTheirRectsAndNowhereElse) {
    Open();
    DrawList list{Background()};
    list.push_back(Label("اسم فامیل", {40, 200, 1000, 160}, 110));
    list.push_back(Label("سلام دنیا ۱۲۳", {40, 420, 1000, 120}, 80));
    list.push_back(Label("امتیاز: 25 سکه", {40, 600, 1000, 120}, 80));
    list.push_back(Label("Hello دنیا (2024)", {40, 780, 1000, 120}, 70));
    DrawItem wrapped = Label(
        "این یک متن بلند است که باید در چند خط شکسته شود تا در عرض کادر جا بگیرد و ۳ عدد "
        "داشته باشد",
        {140, 960, 800, 500}, 56, HAlign::Right);
    wrapped.wrap = true;
    list.push_back(wrapped);
    // Already in display form: drawn as given.
    list.push_back(Label(engine::Rtl::ToDisplay("پچژگیک گلابی لا"), {40, 1520, 1000, 120}, 80));
    list.back().rtl = false;
    const Image img = Shot(list, "sample");
    ASSERT_EQ(img.w, kWidth);
    ASSERT_EQ(img.h, kHeight);
    int inside = 0;
    for (std::size_t i = 1; i < list.size(); ++i) {
        const Box b = InkIn(img, list[i].rect);
        EXPECT_GT(b.count, 300) << list[i].text;
        inside += b.count;
    }
    EXPECT_EQ(InkBox(img, 0, 0, img.w, img.h).count, inside) << "ink outside every label";
}

TEST_F(SdlTextDrawing, AlignmentPlacesTheTextAtTheRequestedSideOfItsRect) {
    Open();
    const RectF r{100, 600, 880, 400};
    struct Case {
        HAlign h;
        VAlign v;
    };
    for (const Case c : {Case{HAlign::Left, VAlign::Top}, Case{HAlign::Center, VAlign::Middle},
                         Case{HAlign::Right, VAlign::Bottom}}) {
        DrawItem label = Label("سلام", r, 80, c.h);
        label.vAlign = c.v;
        const Image img = Shot({Background(), label});
        const Box b = InkIn(img, r);
        ASSERT_GT(b.count, 100);
        const int left = Px(r.x), right = Px(r.x + r.w) - 1, mid = Px(r.x + r.w / 2);
        const int top = Px(r.y), bottom = Px(r.y + r.h) - 1;
        switch (c.h) {
            case HAlign::Left:
                EXPECT_LE(b.x0 - left, 4);
                break;
            case HAlign::Right:
                EXPECT_LE(right - b.x1, 4);
                break;
            case HAlign::Center:
                EXPECT_LE(std::abs((b.x0 + b.x1) / 2 - mid), 4);
                break;
        }
        // The font's line box is taller than the ink, so allow for its margins.
        switch (c.v) {
            case VAlign::Top:
                EXPECT_LT(b.y0 - top, 40);
                break;
            case VAlign::Bottom:
                EXPECT_LT(bottom - b.y1, 40);
                break;
            case VAlign::Middle:
                EXPECT_LE(std::abs((b.y0 + b.y1) / 2 - Px(r.y + r.h / 2)), 12);
        }
        EXPECT_GT(b.x1 - b.x0, 40);
        EXPECT_LT(b.x1 - b.x0, right - left - 100) << "one short word, not the whole rect";
    }
}

TEST_F(SdlTextDrawing, ShapedPersianMatchesFriBidiPresentationFormsNotIsolatedOrReversed) {
    Open();
    const std::string word = "گلابی سلام";
    const RectF top{100, 300, 880, 200}, bottom{100, 900, 880, 200};
    DrawItem shaped = Label(word, top, 100, HAlign::Left);
    DrawItem forms = Label(engine::Rtl::ToDisplay(word), bottom, 100, HAlign::Left);
    forms.rtl = false;
    const Image img = Shot({Background(), shaped, forms});
    const Box s = InkIn(img, top), f = InkIn(img, bottom);
    ASSERT_GT(s.count, 500);
    ASSERT_GT(f.count, 500);
    // HarfBuzz (joined, right to left) and FriBidi's forms drawn left to right agree.
    EXPECT_NEAR(s.x1 - s.x0, f.x1 - f.x0, 0.05 * (f.x1 - f.x0));
    const auto ps = Bins(Columns(img, s.x0, s.x1 + 1, Px(top.y), Px(top.y + top.h)));
    auto pf = Columns(img, f.x0, f.x1 + 1, Px(bottom.y), Px(bottom.y + bottom.h));
    EXPECT_GT(Correlation(ps, Bins(pf)), 0.75);
    // The same measure tells the word from its mirror image.
    std::reverse(pf.begin(), pf.end());
    EXPECT_LT(Correlation(ps, Bins(pf)), 0.5);

    // Unjoined letters in the order given are much wider than the joined word.
    DrawItem isolated = Label(word, bottom, 100, HAlign::Left);
    isolated.rtl = false;
    const Box i = InkIn(Shot({Background(), isolated}), bottom);
    EXPECT_GT(i.x1 - i.x0, 1.2 * (s.x1 - s.x0));
}

TEST_F(SdlTextDrawing, NumberInsidePersianKeepsItsReadingOrderAtTheLineStart) {
    Open();
    const RectF r{100, 600, 880, 200};
    // "سلام 12345": the number comes last in reading order, so it sits at the left.
    const Image alone = Shot({Background(), Label("12345", r, 80, HAlign::Left)}, "alone");
    const Image mixed = Shot({Background(), Label("سلام 12345", r, 80, HAlign::Left)}, "mixed");
    const Box d = InkIn(alone, r);
    ASSERT_GT(d.count, 100);
    int differing = 0;
    for (int y = Px(r.y); y < Px(r.y + r.h); ++y) {
        for (int x = d.x0; x <= d.x1; ++x) differing += alone.At(x, y) != mixed.At(x, y);
    }
    EXPECT_EQ(differing, 0) << "the digits are drawn exactly as on their own";
    EXPECT_GT(InkBox(mixed, d.x1 + 2, Px(r.y), Px(r.x + r.w), Px(r.y + r.h)).count, 100)
        << "the Persian word follows to the right";
}

TEST_F(SdlTextDrawing, WrappingBreaksLogicalWordsIntoLinesThatEachReadRightToLeft) {
    Open();
    const std::vector<std::string> words{"یک", "دو", "سه", "چهار", "پنج", "شش", "هفت", "هشت"};
    // At a scale of one half, 56 design pixels are drawn at 28: measure at 28 to work out
    // the expected lines the same way.
    float w3 = 0, h = 0;
    backend->MeasureText("یک دو سه", true, 28, false, w3, h);
    const float width = 2 * (w3 + 6);  // design pixels: the first three words just fit
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& word : words) {
        float w = 0;
        const std::string candidate = line.empty() ? word : line + " " + word;
        backend->MeasureText(candidate, true, 28, false, w, h);
        if (!line.empty() && 2 * w > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
    }
    lines.push_back(line);
    ASSERT_GE(lines.size(), 3u);

    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    const RectF r{100, 200, width, 1600};
    DrawItem wrapped = Label(text, r, 56, HAlign::Right);
    wrapped.wrap = true;
    wrapped.vAlign = VAlign::Top;
    wrapped.lineSpacing = 2;  // clear gaps between the lines' ink
    const Image img = Shot({Background(), wrapped}, "wrapped");
    EXPECT_EQ(InkBox(img, 0, 0, Px(r.x) - 1, img.h).count, 0) << "ink left of the rect";
    EXPECT_EQ(InkBox(img, Px(r.x + r.w) + 1, 0, img.w, img.h).count, 0) << "ink right of it";

    // Ink bands, top to bottom, one per line; dots above and below a letter are closer
    // to it than the doubled line spacing leaves between lines.
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < img.h; ++y) {
        if (InkBox(img, 0, y, img.w, y + 1).count == 0) continue;
        if (bands.empty() || y - bands.back().second > 15) bands.push_back({y, y});
        bands.back().second = y;
    }
    ASSERT_EQ(bands.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Each line, right-aligned on its own, has the same columns of ink.
        const Image one = Shot({Background(), Label(lines[i], r, 56, HAlign::Right)}, "line");
        const Box b = InkIn(one, r);
        const auto want = Columns(one, 0, one.w, b.y0, b.y1 + 1);
        const auto got = Columns(img, 0, img.w, bands[i].first, bands[i].second + 1);
        EXPECT_EQ(got, want) << "line " << i << ": " << lines[i];
    }
}

TEST_F(SdlTextDrawing, WordsLongerThanALineAreCutInsideTheRectAndMeasureAsDrawn) {
    Open();
    const RectF r{200, 200, 500, 1400};
    for (const std::string& text :
         {std::string("https://example.com/a/very/long/address/without/any/spaces/at/all"),
          std::string(
              "بیییییییییییییییییییییییییییییییییییییییییییییییییییییییییییییییییییییییییر"),
          std::string("سلام https://example.com/a/very/long/address/without/any/spaces خداحافظ")}) {
        DrawItem item = Label(text, r, 56, HAlign::Right);
        item.wrap = true;
        item.vAlign = VAlign::Top;
        const Image img = Shot({Background(), item}, "long");
        EXPECT_EQ(InkBox(img, 0, 0, Px(r.x) - 1, img.h).count, 0) << "ink left of the rect";
        EXPECT_EQ(InkBox(img, Px(r.x + r.w) + 1, 0, img.w, img.h).count, 0) << "ink right of it";
        const Box ink = InkIn(img, r);
        ASSERT_GT(ink.count, 0);
        // At half scale the window draws 28-pixel text wrapped at 250 pixels: the wrapped
        // measure at that size must cover the ink, and more than one line of it.
        float w = 0, h = 0, lineW = 0, lineH = 0;
        backend->MeasureWrappedText(text, true, 28, false, 250, w, h);
        backend->MeasureText("ب", true, 28, false, lineW, lineH);
        EXPECT_LE(w, 250) << text;
        EXPECT_LE(ink.y1 - Px(r.y), h) << text;
        EXPECT_GT(ink.y1 - ink.y0, h - 2 * lineH) << text;
        EXPECT_GT(h, 2 * lineH) << text;
    }
}

TEST_F(SdlTextDrawing, LineBreaksStartNewLinesAndBoldIsHeavier) {
    Open();
    const RectF r{100, 400, 880, 800};
    const Image two = Shot({Background(), Label("سلام\nدنیا", r, 80)});
    // Two separate bands of ink, the first line on top.
    std::vector<int> rows;
    for (int y = Px(r.y); y < Px(r.y + r.h); ++y) {
        if (InkBox(two, 0, y, two.w, y + 1).count > 0) rows.push_back(y);
    }
    ASSERT_FALSE(rows.empty());
    int gaps = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) gaps += rows[i] - rows[i - 1] > 8;
    EXPECT_EQ(gaps, 1);

    DrawItem bold = Label("سلام", r, 80);
    bold.bold = true;
    const int regularInk = InkIn(Shot({Background(), Label("سلام", r, 80)}), r).count;
    const int boldInk = InkIn(Shot({Background(), bold}), r).count;
    EXPECT_GT(boldInk, regularInk * 1.15);
}

TEST_F(SdlTextDrawing, TextColourTintsTheCachedWhiteText) {
    Open();
    const RectF r{100, 600, 880, 200};
    DrawItem label = Label("سلام", r, 80);
    label.color = {1, 0, 0, 1};
    const Image img = Shot({Background({0, 0, 0, 1}), label});
    int red = 0, other = 0;
    for (int y = Px(r.y); y < Px(r.y + r.h); ++y) {
        for (int x = Px(r.x); x < Px(r.x + r.w); ++x) {
            const Uint32 p = img.At(x, y);
            if (Image::R(p) > 200) ++red;
            if (Image::G(p) > 20 || Image::B(p) > 20) ++other;
        }
    }
    EXPECT_GT(red, 100);
    EXPECT_EQ(other, 0);
}

// A chat recycles its views: every new line is new text in an old label, and what it
// replaced is never drawn again. Past a budget the cache keeps only what is shown.
TEST_F(SdlTextCache, TextThatLeftTheScreenGoesPastTheBudgetAndWhatIsShownStays) {
    Open();
    DrawList list{Background()};
    for (int i = 0; i < 20; ++i)
        list.push_back(
            Label("برچسب " + std::to_string(i),
                  {static_cast<float>(i % 4) * 270, static_cast<float>(i / 4) * 60, 270, 60}, 36));
    const std::size_t line = list.size();
    list.push_back(Label("", {40, 600, 1000, 900}, 60, HAlign::Right));
    list[line].wrap = true;
    std::size_t most = 0;
    std::string body;
    for (const char* words :
         {"با متنی بلند", "که در چند خط", "شکسته می‌شود", "تا جای یک پیام",
          "گفتگو را بگیرد", "و باز هم ادامه دارد", "تا چند خط دیگر"})
        body = body + " " + words;
    for (int i = 0; i < 150; ++i) {
        list[line].text = "پیام " + std::to_string(i) + " " + body + " " + std::to_string(i);
        backend->Present(list);
        most = std::max(most, backend->TextCacheBytes());
    }
    // Each line's block is large: without the budget the cache would hold all of them.
    EXPECT_LE(most, engine::SdlBackend::kShownTextBytes * 3 / 2 + (1 << 20));
    // The labels shown all along were never dropped: drawing them again shapes nothing.
    list.pop_back();
    const auto shaped = backend->ShapingCalls();
    for (std::size_t i = 1; i < list.size(); ++i) list[i].color = {1, 0.5f, 0, 1};
    backend->Present(list);
    EXPECT_EQ(backend->ShapingCalls(), shaped);
}

TEST_F(SdlTextCache, RedrawingUnchangedLabelsDoesNoShaping) {
    Open();
    DrawList list{Background()};
    for (int i = 0; i < 200; ++i) {
        list.push_back(
            Label("امتیاز " + std::to_string(i) + " سکه",
                  {static_cast<float>(i % 4) * 270, static_cast<float>(i / 4) * 38, 270, 38}, 28));
    }
    backend->Present(list);
    const auto first = backend->ShapingCalls();
    EXPECT_GE(first, 200u) << "every new label is shaped";
    EXPECT_EQ(backend->TextCacheSize(), 200u);

    // An unchanged frame is not drawn again at all.
    const auto hits = backend->TextCacheHits();
    backend->Present(list);
    EXPECT_EQ(backend->ShapingCalls(), first);
    EXPECT_EQ(backend->TextCacheHits(), hits);

    // Colour and alpha are applied per draw, so a fade redraws every label from the
    // cache and reshapes none.
    for (std::size_t i = 1; i < list.size(); ++i) list[i].color = {1, 0.5f, 0, 0.5f};
    backend->Present(list);
    EXPECT_EQ(backend->ShapingCalls(), first);
    EXPECT_GE(backend->TextCacheHits(), hits + 200);

    // A changed label is shaped again; the others are not.
    list[1].text = "سکه";
    backend->Present(list);
    EXPECT_GT(backend->ShapingCalls(), first);
    EXPECT_LE(backend->ShapingCalls(), first + 3);

    float w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    backend->MeasureText("سلام دنیا", true, 40, false, w1, h1);
    const auto measured = backend->ShapingCalls();
    backend->MeasureText("سلام دنیا", true, 40, false, w2, h2);
    EXPECT_EQ(backend->ShapingCalls(), measured);
    EXPECT_EQ(w1, w2);
    EXPECT_GT(w1, 0);
}

TEST_F(SdlTextCache, MeasuredWidthGrowsWithTextAndSizeAndIsInDesignPixels) {
    // Measurements do not depend on the window: a small window measures the same.
    float w = 0, h = 0, wBig = 0, hBig = 0, wLong = 0, hLong = 0, w2 = 0, h2 = 0;
    Open();
    backend->MeasureText("سلام", true, 40, false, w, h);
    backend->MeasureText("سلام", true, 80, false, wBig, hBig);
    backend->MeasureText("سلام سلام", true, 40, false, wLong, hLong);
    backend.reset();
    Open(SOURCE_ROOT "/assets", 270, 480);
    backend->MeasureText("سلام", true, 40, false, w2, h2);
    EXPECT_GT(w, 0);
    EXPECT_NEAR(wBig, 2 * w, 3);
    EXPECT_GT(wLong, 2 * w);
    EXPECT_EQ(h, hLong);
    EXPECT_EQ(w, w2);
    EXPECT_EQ(h, h2);
}

}  // namespace
