// Text on the SDL backend (offscreen video driver): the first draw of 200 Persian labels
// (bidi, shaping, rasterising, upload) against redrawing them unchanged from the cache,
// the same for 200 paragraphs wrapped to their width (line breaking too), with 200 plain
// rectangles drawn in the same run as the baseline.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "engine/backend/sdl/SdlBackend.h"

namespace {

constexpr int kLabels = 200;

engine::SdlBackend& Backend() {
    static std::unique_ptr<engine::SdlBackend> backend = [] {
        engine::SdlOptions o;
        o.assetsDir = SOURCE_ROOT "/assets";
        o.windowWidth = 540;
        o.windowHeight = 960;
        o.audio = false;
        o.vsync = false;
        return std::make_unique<engine::SdlBackend>(o);
    }();
    return *backend;
}

engine::DrawItem Background() {
    engine::DrawItem bg;
    bg.rect = {0, 0, 1080, 1920};
    bg.color = {0.1f, 0.1f, 0.3f, 1};
    return bg;
}

// 200 different labels of the kind a menu or a scoreboard shows.
engine::DrawList Labels() {
    const char* words[] = {"امتیاز", "سکه", "بازیکن", "اسم فامیل", "شهر", "کشور", "حیوان", "میوه"};
    engine::DrawList list{Background()};
    for (int i = 0; i < kLabels; ++i) {
        engine::DrawItem d;
        d.kind = engine::DrawKind::Text;
        d.rtl = true;
        d.text =
            std::string(words[i % 8]) + ": " + std::to_string(i * 37) + " " + words[(i + 3) % 8];
        d.rect = {static_cast<float>(i % 4) * 270, static_cast<float>(i / 4) * 38, 270, 38};
        d.fontSize = 28;
        list.push_back(d);
    }
    return list;
}

// 200 different sentences of the kind a message box shows, each wrapped over a few lines.
engine::DrawList Paragraphs() {
    const char* sentences[] = {
        "برای شروع بازی، یک حرف انتخاب کنید و در ۹۰ ثانیه جواب\u200Cها را "
        "بنویسید.",
        "«اسم فامیل» را با دوستانتان بازی کنید؛ هر جواب درست ۱۰ امتیاز دارد!",
        "آیا می\u200Cخواهید از بازی خارج شوید؟ امتیاز این دور از دست "
        "می\u200Cرود.",
        "سکه\u200Cهای شما: ۱۲٬۵۰۰ — با تماشای ویدیو ۲۰ سکهٔ دیگر "
        "بگیرید."};
    engine::DrawList list{Background()};
    for (int i = 0; i < kLabels; ++i) {
        engine::DrawItem d;
        d.kind = engine::DrawKind::Text;
        d.rtl = true;
        d.wrap = true;
        d.text = std::string(sentences[i % 4]) + " " + std::to_string(i);
        d.rect = {static_cast<float>(i % 4) * 270, static_cast<float>(i / 4) * 38, 270, 38};
        d.fontSize = 24;
        list.push_back(d);
    }
    return list;
}

engine::DrawList Rects() {
    engine::DrawList list{Background()};
    for (int i = 0; i < kLabels; ++i) {
        engine::DrawItem d;
        d.rect = {static_cast<float>(i % 4) * 270 + 10, static_cast<float>(i / 4) * 38 + 5, 250,
                  28};
        d.color = {1, 1, 1, 0.5f};
        list.push_back(d);
    }
    return list;
}

void PerLabel(benchmark::State& state, std::uint64_t shapingBefore) {
    state.counters["label"] = benchmark::Counter(
        kLabels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["shaping/frame"] =
        static_cast<double>(Backend().ShapingCalls() - shapingBefore) / state.iterations();
}

// The frame without labels: clearing and the full-screen background.
void BM_EmptyFrame(benchmark::State& state) {
    const engine::DrawList list{Background()};
    Backend().Present(list);
    for (auto _ : state) Backend().Present(list);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_RectsBaseline(benchmark::State& state) {
    const engine::DrawList list = Rects();
    Backend().Present(list);
    const auto before = Backend().ShapingCalls();
    for (auto _ : state) Backend().Present(list);
    PerLabel(state, before);
}
BENCHMARK(BM_RectsBaseline)->Unit(benchmark::kMicrosecond);

// The first draw of `list` (shaping, breaking and rasterising every label) and its redraw
// from the cache.
void FirstDraw(benchmark::State& state, const engine::DrawList& list) {
    const auto before = Backend().ShapingCalls();
    for (auto _ : state) {
        state.PauseTiming();
        Backend().ClearCaches();
        state.ResumeTiming();
        Backend().Present(list);
    }
    PerLabel(state, before);
}

void CachedDraw(benchmark::State& state, const engine::DrawList& list) {
    Backend().ClearCaches();
    Backend().Present(list);
    const auto before = Backend().ShapingCalls();
    for (auto _ : state) Backend().Present(list);
    PerLabel(state, before);
}

void BM_TextFirstDraw(benchmark::State& state) {
    FirstDraw(state, Labels());
}
BENCHMARK(BM_TextFirstDraw)->Unit(benchmark::kMicrosecond);

void BM_TextCachedDraw(benchmark::State& state) {
    CachedDraw(state, Labels());
}
BENCHMARK(BM_TextCachedDraw)->Unit(benchmark::kMicrosecond);

void BM_WrappedFirstDraw(benchmark::State& state) {
    FirstDraw(state, Paragraphs());
}
BENCHMARK(BM_WrappedFirstDraw)->Unit(benchmark::kMicrosecond);

void BM_WrappedCachedDraw(benchmark::State& state) {
    CachedDraw(state, Paragraphs());
}
BENCHMARK(BM_WrappedCachedDraw)->Unit(benchmark::kMicrosecond);

// Prints the figures as ratios against the rectangles of the same run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With --benchmark_repetitions the median stands for the benchmark.
        for (const Run& r : runs) {
            const std::string& name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                times_[name] = r.GetAdjustedRealTime();
                medians_[name] = true;
            } else if (r.run_type == Run::RT_Iteration && !medians_[name]) {
                times_[name] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double empty = times_["BM_EmptyFrame"], base = times_["BM_RectsBaseline"],
                     first = times_["BM_TextFirstDraw"], cached = times_["BM_TextCachedDraw"];
        if (base > 0 && first > 0 && cached > 0) {
            // Per label: what 200 labels add to a frame that only clears and fills.
            const double f = (first - empty) / kLabels, c = (cached - empty) / kLabels,
                         r = (base - empty) / kLabels;
            std::printf(
                "per label, over the empty frame (%.0f us): first draw %.2f us, cached "
                "draw %.2f us (%.1fx), plain rect %.2f us\n",
                empty, f, c, f / c, r);
            std::printf("whole frame against 200 plain rects: first draw %.1fx, cached %.2fx\n",
                        first / base, cached / base);
        }
        const double wFirst = times_["BM_WrappedFirstDraw"],
                     wCached = times_["BM_WrappedCachedDraw"];
        if (base > 0 && wFirst > 0 && wCached > 0)
            std::printf(
                "wrapped paragraphs, whole frame against 200 plain rects: first draw %.1fx, "
                "cached %.2fx\n",
                wFirst / base, wCached / base);
    }

  private:
    std::map<std::string, double> times_;
    std::map<std::string, bool> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    // No window on screen: SDL's offscreen driver unless the caller chose one.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
