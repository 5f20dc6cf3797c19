// A window that shows a small menu-like frame and then only waits for input, as the
// engine's loop does when nothing changes; with --redraw it presents every frame.
// bench/idle_cpu.sh runs it under Xvfb and reads its CPU time from outside.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/backend/sdl/SdlBackend.h"

namespace {

engine::DrawList Frame(int tick) {
    engine::DrawList list;
    engine::DrawItem bg;
    bg.rect = {0, 0, 1080, 1920};
    bg.color = {0.1f, 0.1f, 0.3f, 1};
    list.push_back(bg);
    engine::DrawItem panel;
    panel.rect = {90, 300, 900, 1200};
    panel.color = {1, 1, 1, 0.15f};
    panel.cornerRadius = 40;
    list.push_back(panel);
    const char* texts[] = {"اسم فامیل", "شروع بازی", "فروشگاه", "تنظیمات"};
    for (int i = 0; i < 4; ++i) {
        engine::DrawItem t;
        t.kind = engine::DrawKind::Text;
        t.rtl = true;
        t.text = texts[i];
        t.rect = {90, 400 + i * 250.0f, 900, 200};
        t.fontSize = i == 0 ? 110 : 70;
        list.push_back(t);
    }
    engine::DrawItem count;
    count.kind = engine::DrawKind::Text;
    count.rtl = true;
    count.text = "زمان: " + std::to_string(tick);
    count.rect = {90, 1600, 900, 150};
    count.fontSize = 60;
    list.push_back(count);
    return list;
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    bool redraw = false;
    double seconds = 12;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--redraw") == 0) {
            redraw = true;
        } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--redraw] [--seconds N]\n", argv[0]);
            return 2;
        }
    }
    engine::SdlOptions o;
    o.assetsDir = SOURCE_ROOT "/assets";
    o.title = "idle";
    o.audio = false;
    o.vsync = false;       // Xvfb has no vertical blank; the loop paces itself at 60 Hz
    o.drawWhole = redraw;  // presented every frame, though it changes once a second
    engine::SdlBackend backend(o);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const double cpu0 = CpuSeconds();
    const double frame = 1.0 / 60;
    auto next = start;
    int frames = 0, presents = 0;
    bool dirty = true;
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        // Sleep in Poll until the next logic frame is due, as the engine loop does.
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frame));
        const double wait = std::chrono::duration<double>(next - Clock::now()).count();
        for (const engine::InputEvent& e : backend.Poll(wait > 0 ? wait : 0)) {
            if (e.kind == engine::InputKind::Quit) return 0;
            if (e.kind == engine::InputKind::Resize) dirty = true;
        }
        ++frames;
        if (redraw || dirty) {
            backend.Present(Frame(redraw ? frames / 60 : 0));
            ++presents;
            dirty = false;
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%s: %d logic frames, %d presented, %.1f s, cpu %.2f%% of one core (%s)\n",
                redraw ? "redraw" : "idle", frames, presents, wall,
                100 * (CpuSeconds() - cpu0) / wall, backend.RendererName().c_str());
    return 0;
}
