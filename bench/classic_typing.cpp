// A scripted 60-second classic round on the answer screen (seven fields, keyboard):
// taps keys through hit-testing every few frames, moves between fields, and measures
// the CPU time of every frame, drawing included: of the whole process, so the GL worker
// threads count, and the wall time. In a window (SDL under Xvfb) when a display is
// there, else headless. The baselines are the same screen left idle and, from
// bench/classic_typing.sh, a bare SDL2 program's frame (bench/bare_sdl.cpp).
// TYPING_FRAMES shortens the typing part (default 3600 frames).
//   xvfb-run -s '-screen 0 1080x1920x24' build/bench/bench_classic_typing
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "account/DataManager.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "input/GameUi.h"
#include "input/Wire.h"
#include "net/Client.h"

int main() {
    bench::Window w = bench::OpenWindow("classic typing");
    engine::SdlBackend* window = w.sdl;
    auto& backend = w.backend;
    const std::string& where = w.where;
    engine::Engine eng(backend.get());
    bench::RegisterScenes(eng);

    bench::NewPlayer(1000);

    // "UpdateAnswer" timing: which frame sent it, and how long after the frame began.
    long long frameNo = 0, sentFrame = -1;
    double frameStart = 0, sendDelay = 0, worstSendDelay = 0;
    int updates = 0;
    Manager::Game::Wire::hook = [&](const std::string& name, const std::string&) {
        if (name != "UpdateAnswer") return;
        sentFrame = frameNo;
        sendDelay =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count() -
            frameStart;
        worstSendDelay = std::max(worstSendDelay, sendDelay);
        ++updates;
    };
    auto now = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    const double dt = 1.0 / 60;
    double lastWall = 0;
    auto tick = [&](std::vector<engine::InputEvent> events) {
        for (auto& e : backend->Poll(0)) events.push_back(e);
        frameStart = now();
        const double c0 = bench::ProcessCpu();
        eng.Tick(dt, events);
        ++frameNo;
        lastWall = now() - frameStart;
        return bench::ProcessCpu() - c0;
    };

    eng.LoadScene("EsmFamilMode");
    for (int i = 0; i < 5; ++i) tick({});
    bench::Server("NewUserJoin",
                  R"([{"I":1,"N":"سارا","A":3,"S":10},{"I":2,"N":"علی","A":4,"S":20},)"
                  R"({"I":3,"N":"نگار","A":5,"S":30}])");
    bench::Server("StartGame", "");
    bench::Server("GameData", R"({"C":["اسم","فامیل","شهر","کشور","حیوان","میوه","غذا"],)"
                              R"("W":["سارا","سعیدی","ساری","سوریه","سگ","سیب","سوپ"],)"
                              R"("K":"ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی","R":"00:01:30"})");
    bench::Server("StartTimer", "");
    for (int i = 0; i < 60; ++i) tick({});  // warm-up: first draws, text cache

    // Baselines: the same screen idle (drawn only when the clock changes), and
    // drawn whole and presented every frame without input.
    std::vector<double> idle, redraw;
    for (int i = 0; i < 600; ++i) idle.push_back(tick({}));
    eng.SetAlwaysRedraw(true);
    if (window) window->SetDrawWhole(true);
    for (int i = 0; i < 600; ++i) redraw.push_back(tick({}));
    eng.SetAlwaysRedraw(false);
    if (window) window->SetDrawWhole(false);

    auto centre = [&](const std::string& path) {
        auto r = eng.Find(path)->WorldRect();
        return engine::Vec2{r.x + r.w / 2, r.y + r.h / 2};
    };
    std::vector<double> typing, tapFrames, typingWall, shownFrames, shownWall;
    int taps = 0, sameFrame = 0, late = 0;
    long long pendingTap = -1;  // frame of a tap whose UpdateAnswer has not been seen
    const int frames =
        std::getenv("TYPING_FRAMES") ? std::atoi(std::getenv("TYPING_FRAMES")) : 3600;
    for (int f = 0; f < frames; ++f) {
        std::vector<engine::InputEvent> ev;
        // Per field visit: five letters, four backspaces, then the next field; the
        // answers grow by one letter a visit (up to the two-row layout).
        const int step = (f / 6) % 10;
        const bool tapped = f % 6 == 0 && step < 5;
        if (f % 6 == 0) {
            const int visit = f / 60;
            const std::string path = step < 5 ? "Canvas/Panel Game/Keyboard/Keyboard 30/Key " +
                                                    std::to_string((visit * 5 + step) % 32)
                                     : step < 9 ? std::string("Canvas/Panel Game/Actions/Backspace")
                                                : std::string("Canvas/Panel Game/Actions/Down");
            auto p = centre(path);
            ev.push_back({engine::InputKind::PointerDown, p.x, p.y});
            ev.push_back({engine::InputKind::PointerUp, p.x, p.y});
            if (tapped) ++taps;
        }
        const long long before = sentFrame;
        const long long thisFrame = frameNo;
        if (tapped) pendingTap = -1;
        const auto presented = eng.PresentedFrames();
        const auto skipped = window ? window->SkippedFrames() : 0;
        typing.push_back(tick(ev));
        typingWall.push_back(lastWall);
        // Shown: the frame's list changed something on screen, so it was drawn and presented.
        if (eng.PresentedFrames() > presented && (!window || window->SkippedFrames() == skipped)) {
            shownFrames.push_back(typing.back());
            shownWall.push_back(lastWall);
        }
        if (!ev.empty()) tapFrames.push_back(typing.back());
        if (tapped && sentFrame == thisFrame) ++sameFrame;
        if (tapped && sentFrame == before) pendingTap = thisFrame;
        if (!tapped && pendingTap >= 0 && sentFrame != before) {
            ++late;
            pendingTap = -1;
        }
    }
    const bench::Stats a = bench::Summarise(idle), r = bench::Summarise(redraw),
                       b = bench::Summarise(typing), t = bench::Summarise(tapFrames);
    bench::PrintWorst(typing);
    std::printf("classic answer screen (%s), %d frames typing, %d key taps, %d UpdateAnswer\n",
                where.c_str(), frames, taps, updates);
    bench::PrintStats("idle   frame cpu", a);
    bench::PrintStats("redraw frame cpu", r);
    char ratio[40];
    std::snprintf(ratio, sizeof ratio, " (median %.2fx redraw)", b.median / r.median);
    bench::PrintStats("typing frame cpu", b, ratio);
    std::printf("typing frame: process cpu median %.3f ms, wall median %.3f ms\n", b.median,
                bench::Summarise(typingWall).median);
    bench::PrintStats("frames with a tap", t);
    if (!shownFrames.empty()) {
        const bench::Stats s = bench::Summarise(shownFrames);
        std::printf(
            "shown frames: %zu of %d, process cpu median %.3f ms, p99 %.3f ms, wall median %.3f "
            "ms\n",
            shownFrames.size(), frames, s.median, s.p99, bench::Summarise(shownWall).median);
    }
    std::printf(
        "key tap to UpdateAnswer: %d taps sent it within their own frame, %d in a later "
        "frame, %d sent nothing (a one-time key taking its letter back); latest %.3f ms "
        "after its frame began\n",
        sameFrame, late, taps - sameFrame - late, worstSendDelay * 1e3);
    Manager::Game::Wire::hook = nullptr;
    return 0;
}
