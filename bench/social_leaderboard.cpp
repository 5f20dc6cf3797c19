// The leaderboard window's redraw with two full lists (20 rows and the own row each) on
// the real menu scene, in a window (SDL under Xvfb) when a display is there: the
// refresher's redraw when no board changed (no shaping, no frame) and when every row
// changed, against the same window idle and redrawn every frame, in the same run.
//   xvfb-run -a -s '-screen 0 1080x1920x24' build/bench/bench_social_leaderboard
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "account/DataManager.h"
#include "engine/Engine.h"
#include "social/LeaderBoardDataParent.h"
#include "social/LeaderBoardWindowController.h"
#include "social/LeaderboardManager.h"

namespace {

// Builds one board as JSON text, the own row first and then rows 1 to 20. In round 2, row 5 gets
// number 205 in its name, 2005 wins, score 101995 and avatar 7. Nothing is escaped, so a name must
// hold no quote or backslash.
std::string Board(const std::string& name, int round) {
    auto row = [](const std::string& nick, int wins, int score, int pos, int avatar) {
        return "{\"Nickname\":\"" + nick + "\",\"WinsCount\":" + std::to_string(wins) +
               ",\"Score\":" + std::to_string(score) + ",\"Position\":" + std::to_string(pos) +
               ",\"AvatarId\":" + std::to_string(avatar) + "}";
    };
    std::string data = row("من", 3 + round, 55 + round, 7, 1);
    for (int i = 1; i <= 20; ++i)
        data += "," + row("بازیکن شماره " + std::to_string(round * 100 + i), 1000 * round + i,
                          100000 + 1000 * round - i, i, (i + round) % 24);
    return "{\"Name\":\"" + name + "\",\"StartDate\":\"2026-12-19T00:00:00\",\"Data\":[" + data +
           "]}";
}

// Hands the same rows to the manager under each of four board names, directly and without a
// server.
void Fill(int round) {
    for (const char* n : {"TopPlayers", "NostaljiPlayers", "ABTopPlayers", "SpeedPlayers"})
        Social::LeaderboardManager::LeaderboardsDataReceived(Board(n, round));
}

}  // namespace

int main() {
    bench::Window w = bench::OpenWindow("leaderboard");
    engine::SdlBackend* sdl = w.sdl;
    auto& backend = w.backend;
    const std::string& where = w.where;
    engine::Engine eng(backend.get());
    bench::RegisterScenes(eng, "bench-social-board");
    bench::NewPlayer();
    const double dt = 1.0 / 60;
    auto tick = [&] { eng.Tick(dt, backend->Poll(0)); };
    eng.LoadScene("Menu");
    for (int i = 0; i < 10; ++i) tick();
    Fill(0);
    eng.Find("Leaderboard")->GetComponent<Social::LeaderBoardWindowController>()->LeaderBoardOpen();
    for (int i = 0; i < 120; ++i) tick();
    auto* refresher = eng.Find("Leaderboard/Window")->GetComponent<Social::LeaderBoardDataParent>();
    auto shaping = [&] { return sdl ? sdl->ShapingCalls() : 0; };

    // One redraw: the refresher's pass over the held boards, then the frame it causes.
    auto redraw = [&](std::vector<double>& times) {
        const double w0 = bench::Wall();
        refresher->Check();
        tick();
        times.push_back(bench::Wall() - w0);
    };
    constexpr int kRuns = 300;
    std::vector<double> idle, forced, same, changed;
    for (int i = 0; i < kRuns; ++i) {
        const double w0 = bench::Wall();
        tick();
        idle.push_back(bench::Wall() - w0);
    }
    eng.SetAlwaysRedraw(true);
    for (int i = 0; i < kRuns; ++i) {
        const double w0 = bench::Wall();
        tick();
        forced.push_back(bench::Wall() - w0);
    }
    eng.SetAlwaysRedraw(false);
    tick();

    const auto shape0 = shaping();
    const auto frames0 = eng.PresentedFrames();
    for (int i = 0; i < kRuns; ++i) redraw(same);
    const auto sameShaping = shaping() - shape0;
    const auto sameFrames = eng.PresentedFrames() - frames0;

    const auto shape1 = shaping();
    const auto frames1 = eng.PresentedFrames();
    for (int i = 0; i < kRuns; ++i) {
        Fill(i + 1);  // every name, wins count and score differs from the last redraw
        redraw(changed);
    }
    const auto changedShaping = shaping() - shape1;
    const auto changedFrames = eng.PresentedFrames() - frames1;

    const bench::Stats a = bench::Summarise(idle), f = bench::Summarise(forced),
                       s = bench::Summarise(same), c = bench::Summarise(changed);
    std::printf("leaderboard window (%s), two lists of 20 rows and two own rows, %d redraws each\n",
                where.c_str(), kRuns);
    std::printf("idle frame:            median %.3f ms, p99 %.3f ms, max %.3f ms\n", a.median,
                a.p99, a.max);
    std::printf("frame redrawn anyway:  median %.3f ms, p99 %.3f ms, max %.3f ms\n", f.median,
                f.p99, f.max);
    std::printf(
        "redraw, boards same:   median %.3f ms, p99 %.3f ms, max %.3f ms (%.2fx idle); "
        "%llu shaping calls, %lld frames drawn\n",
        s.median, s.p99, s.max, s.median / a.median, static_cast<unsigned long long>(sameShaping),
        static_cast<long long>(sameFrames));
    std::printf(
        "redraw, boards new:    median %.3f ms, p99 %.3f ms, max %.3f ms (%.2fx the frame "
        "redrawn anyway); %.1f shaping calls and %.2f frames a redraw\n",
        c.median, c.p99, c.max, c.median / f.median, static_cast<double>(changedShaping) / kRuns,
        static_cast<double>(changedFrames) / kRuns);
    return 0;
}
