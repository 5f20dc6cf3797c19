// A scripted 60-second speed round on the answer screen (five self-checking fields,
// the dial, one-time keys): taps keys through hit-testing every few frames, takes
// letters back with their keys, leaves fields with the arrow (which clears them),
// solves a field now and then, and measures the CPU time of every frame, drawing
// included. In a window (SDL under Xvfb) when a display is there, else headless.
// The baselines are the same screen idle and redrawn every frame without input.
//   xvfb-run -s '-screen 0 1080x1920x24' build/bench/bench_speed_typing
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
    bench::Window w = bench::OpenWindow("speed typing");
    auto& backend = w.backend;
    const std::string& where = w.where;
    engine::Engine eng(backend.get());
    bench::RegisterScenes(eng);

    bench::NewPlayer(1000);

    // Fields solved: each right answer sends one "UpdateAnswer".
    int updates = 0;
    Manager::Game::Wire::hook = [&](const std::string& name, const std::string&) {
        if (name == "UpdateAnswer") ++updates;
    };
    const double dt = 1.0 / 60;
    auto tick = [&](std::vector<engine::InputEvent> events) {
        for (auto& e : backend->Poll(0)) events.push_back(e);
        const double c0 = bench::ThreadCpu();
        eng.Tick(dt, events);
        return bench::ThreadCpu() - c0;
    };

    const std::string round =
        R"({"header":{"keyboardLetters":"ارسینمانبوهیگ","level":1,"roundTime":"00:01:00"},)"
        R"("helps":{"helpDataLetters 0":{"letter":1606,"indexOf":6}},)"
        R"("rows":{"row 0":{"caption":"اسم","words":["سارا","سینا"]},)"
        R"("row 1":{"caption":"شهر","words":["سمنان"]},)"
        R"("row 2":{"caption":"حیوان","words":["سار"]},)"
        R"("row 3":{"caption":"میوه","words":["سیب"]},)"
        R"("row 4":{"caption":"کشور","words":["سوریه"]}}})";
    auto start = [&] {
        eng.LoadScene("SpeedMode");
        for (int i = 0; i < 5; ++i) tick({});
        bench::Server("NewUserJoin", R"([{"I":1,"N":"سارا","A":3,"S":10}])");
        bench::Server("StartGame", "");
        bench::Server("GameData", round);
        bench::Server("StartTimer", "");
        for (int i = 0; i < 60; ++i) tick({});  // warm-up: first draws, text cache
    };
    start();

    // Baselines: the same screen idle (the dial turns, so it redraws), and redrawn
    // every frame without input.
    std::vector<double> idle, redraw;
    for (int i = 0; i < 600; ++i) idle.push_back(tick({}));
    eng.SetAlwaysRedraw(true);
    for (int i = 0; i < 600; ++i) redraw.push_back(tick({}));
    eng.SetAlwaysRedraw(false);

    auto centre = [&](const std::string& path) {
        auto r = eng.Find(path)->WorldRect();
        return engine::Vec2{r.x + r.w / 2, r.y + r.h / 2};
    };
    const std::string keys = "Canvas/Panel Game/Keyboard/Keyboard 30/Key ";
    // Field 0 solved by ر ا (keys 1, 0, 6); a visit to an open field: three letters,
    // two taken back with their keys, then the arrow down.
    std::vector<double> typing, tapFrames;
    int taps = 0, solved = 0;
    const int frames = 60 * 60;
    for (int f = 0; f < frames; ++f) {
        std::vector<engine::InputEvent> ev;
        if (f % 6 == 0) {
            const int visit = f / 60, step = (f / 6) % 10;
            std::string path;
            if (visit % 6 == 5) {
                // Every sixth second the scene starts over and field 0 is solved.
                if (step == 0) start();
                const int solve[] = {0, 1, 6};
                path = step < 3 ? keys + std::to_string(solve[step]) : "";
            } else if (step < 3) {
                path = keys + std::to_string((visit * 3 + step) % 13);
            } else if (step < 5) {
                path = keys + std::to_string((visit * 3 + step - 3) % 13);
            } else if (step == 9) {
                path = "Canvas/Panel Game/Actions/Down";
            }
            if (!path.empty()) {
                auto p = centre(path);
                ev.push_back({engine::InputKind::PointerDown, p.x, p.y});
                ev.push_back({engine::InputKind::PointerUp, p.x, p.y});
                ++taps;
            }
        }
        typing.push_back(tick(ev));
        if (!ev.empty()) tapFrames.push_back(typing.back());
    }
    solved = updates;
    const bench::Stats a = bench::Summarise(idle), r = bench::Summarise(redraw),
                       b = bench::Summarise(typing), t = bench::Summarise(tapFrames);
    bench::PrintWorst(typing);
    std::printf("speed answer screen (%s), %d frames typing, %d taps, %d fields solved\n",
                where.c_str(), frames, taps, solved);
    bench::PrintStats("idle   frame cpu", a);
    bench::PrintStats("redraw frame cpu", r);
    char ratio[40];
    std::snprintf(ratio, sizeof ratio, " (median %.2fx redraw)", b.median / r.median);
    bench::PrintStats("typing frame cpu", b, ratio);
    bench::PrintStats("frames with a tap", t);
    std::printf("frames over 16 ms while typing: %d\n",
                static_cast<int>(std::count_if(typing.begin(), typing.end(),
                                               [](double s) { return s > 0.016; })));
    Manager::Game::Wire::hook = nullptr;
    return 0;
}
