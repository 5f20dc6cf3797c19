// 1,000 chat messages arriving within one second while the chat tab is open, on the
// real menu scene: in a window (SDL under Xvfb) when a display is there, else headless.
// Arrivals are queued and handed over the way the client's pump does it (at most one
// message per frame); a second run hands every arrival over in the frame it arrives.
// Baselines in the same run: the open chat tab idle, and redrawn every frame.
//   xvfb-run -a -s '-screen 0 1080x1920x24' build/bench/bench_social_chat_flood
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "account/DataManager.h"
#include "engine/Engine.h"
#include "engine/Graphic.h"
#include "engine/Object.h"
#include "net/Client.h"
#include "social/ChatRoom.h"
#include "ui/VelExtensions.h"
#include "ui/VelTabMenu.h"

namespace {

long RssKiB() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, rss = 0;
    f >> pages >> rss;
    return rss * 4;
}

// Messages of the lengths people write: short lines, mixed lines, long paragraphs.
std::string Text(int i) {
    static const char* parts[] = {
        "سلام",
        "کسی هست بازی کنیم؟",
        "امروز سه بار اول شدم 😀",
        "the word list has Paris and پاریس",
        "کلاسیک ۳۲ رو امتحان کنید",
        "خیلی سخت بود ولی خوش گذشت و دوباره بازی می‌کنم"};
    std::string s = "پیام " + std::to_string(i) + ": " + parts[i % 6];
    if (i % 7 == 0)
        for (int k = 0; k < 4; ++k) s += " " + std::string(parts[(i + k) % 6]);
    return s;
}

std::string ChatPayload(int i) {
    return "{\"Id\":" + std::to_string(100 + i % 9) + ",\"N\":\"بازیکن " + std::to_string(i % 9) +
           "\",\"C\":\"#2E7D32\",\"M\":\"" + Vel::Tools::VelExtensions::Base64Encode(Text(i)) +
           "\",\"A\":" + std::to_string(i % 24) +
           ",\"T\":\"2026-12-24T09:00:00\",\"IA\":false,\"CI\":" + std::to_string(i) +
           ",\"F\":" + std::to_string(40 + i % 7) + "}";
}

}  // namespace

int main() {
    bench::Window w = bench::OpenWindow("chat flood");
    engine::SdlBackend* sdl = w.sdl;
    auto& backend = w.backend;
    const std::string& where = w.where;
    engine::Engine eng(backend.get());
    bench::RegisterScenes(eng, "bench-social-chat");
    bench::NewPlayer();

    const double dt = 1.0 / 60;
    auto tick = [&] {
        const double c0 = bench::ThreadCpu();
        eng.Tick(dt, backend->Poll(0));
        return bench::ThreadCpu() - c0;
    };
    eng.LoadScene("Menu");
    for (int i = 0; i < 10; ++i) tick();
    UI::VelTabMenu::Instance->OpenTab(3);
    for (int i = 0; i < 300; ++i) tick();  // the slide, the loading notice

    auto* room = Social::ChatRoom::instance;
    engine::Object* list = eng.Find("Canvas/Tabs/Panel Chat/Chat Content/Viewport/Messages");
    auto newest = [&]() -> std::string {
        engine::Object* last = nullptr;
        for (auto& c : list->Children())
            if (c->ActiveSelf()) last = c.get();
        return last ? last->Find("Bubble/Message")->GetComponent<engine::Text>()->GetText() : "";
    };

    // Runs `frames` frames; `arrivals(f)` messages arrive in frame f; at most `perFrame`
    // are handed over each frame (0: all). Checks every shown message is the next one.
    int nextShown = 0, outOfOrder = 0;
    auto flood = [&](int total, int perFrame, std::vector<double>& times,
                     std::vector<double>& walls, int& frames) {
        std::deque<int> queue;
        int arrived = 0;
        frames = 0;
        while (nextShown < total || arrived < total) {
            // Uniform arrivals over 60 frames (one second at 60 frames a second).
            const int due = std::min(total, (frames + 1) * total / 60);
            while (arrived < due) queue.push_back(arrived++);
            const double c0 = bench::ThreadCpu(), w0 = bench::Wall();
            for (int n = 0; !queue.empty() && (perFrame == 0 || n < perFrame); ++n) {
                const int i = queue.front();
                queue.pop_front();
                TcpClientKit::Client::Dispatch("Chat:" + ChatPayload(i));
                if (newest() == Social::ShowableText(Text(i)))
                    ++nextShown;
                else
                    ++outOfOrder;
            }
            eng.Tick(dt, backend->Poll(0));
            times.push_back(bench::ThreadCpu() - c0);
            walls.push_back(bench::Wall() - w0);
            ++frames;
        }
    };

    // Warm-up: the 30 views filled once, so the baselines show a full room.
    for (int i = 0; i < 30; ++i) TcpClientKit::Client::Dispatch("Chat:" + ChatPayload(10000 + i));
    for (int i = 0; i < 120; ++i) tick();

    std::vector<double> idle, redraw, redrawWall;
    for (int i = 0; i < 600; ++i) idle.push_back(tick());
    eng.SetAlwaysRedraw(true);
    for (int i = 0; i < 600; ++i) {
        const double w0 = bench::Wall();
        redraw.push_back(tick());
        redrawWall.push_back(bench::Wall() - w0);
    }
    eng.SetAlwaysRedraw(false);

    const long rss0 = RssKiB();
    std::vector<double> pumped, pumpedWall;
    int pumpedFrames = 0;
    nextShown = 0;
    flood(1000, 1, pumped, pumpedWall, pumpedFrames);
    const int pumpedShown = nextShown, pumpedWrong = outOfOrder;
    for (int i = 0; i < 120; ++i) tick();
    const long rss1 = RssKiB();
    const std::size_t cache1 = sdl ? sdl->TextCacheSize() : 0;

    // The same again, every arrival handed over in its own frame (no pump pacing).
    std::vector<double> burst, burstWall;
    int burstFrames = 0;
    nextShown = 0;
    outOfOrder = 0;
    flood(1000, 0, burst, burstWall, burstFrames);
    for (int i = 0; i < 120; ++i) tick();
    const long rss2 = RssKiB();

    // The ring ends holding the last 30 messages in arrival order.
    std::vector<std::string> shown;
    for (auto& c : list->Children())
        if (c->ActiveSelf())
            shown.push_back(c->Find("Bubble/Message")->GetComponent<engine::Text>()->GetText());
    bool lastInOrder = shown.size() == 30;
    for (int k = 0; lastInOrder && k < 30; ++k)
        lastInOrder = shown[k] == Social::ShowableText(Text(970 + k));

    auto over16 = [](const std::vector<double>& v) {
        return std::count_if(v.begin(), v.end(), [](double t) { return t >= 0.016; });
    };
    const bench::Stats a = bench::Summarise(idle), r = bench::Summarise(redraw),
                       p = bench::Summarise(pumped), b = bench::Summarise(burst),
                       rw = bench::Summarise(redrawWall), pw = bench::Summarise(pumpedWall),
                       bw = bench::Summarise(burstWall);
    std::printf("chat tab (%s), %d message views, ring counter %d\n", where.c_str(),
                room->maxChatLoaded, room->counter);
    bench::PrintStats("idle   frame cpu", a);
    bench::PrintStats("redraw frame cpu", r);
    std::printf(
        "1000 arrivals in 1 s, one handed over a frame: %d frames, median %.3f ms (%.2fx "
        "redraw), p99 %.3f ms, max %.3f ms, %ld frames >= 16 ms; %d shown in order, %d not\n",
        pumpedFrames, p.median, p.median / r.median, p.p99, p.max, over16(pumped), pumpedShown,
        pumpedWrong);
    std::printf(
        "1000 arrivals in 1 s, all handed over on arrival: %d frames, median %.3f ms (%.2fx "
        "redraw), p99 %.3f ms, max %.3f ms, %ld frames >= 16 ms; %d shown in order, %d not\n",
        burstFrames, b.median, b.median / r.median, b.p99, b.max, over16(burst), nextShown,
        outOfOrder);
    std::printf(
        "wall time per frame (drawing threads included): redraw median %.3f ms, max %.3f "
        "ms, %ld of 600 >= 16 ms; one a frame median %.3f ms, max %.3f ms, %ld >= 16 ms; all on "
        "arrival median "
        "%.3f ms, max %.3f ms, %ld >= 16 ms\n",
        rw.median, rw.max, over16(redrawWall), pw.median, pw.max, over16(pumpedWall), bw.median,
        bw.max, over16(burstWall));
    std::printf("last 30 views hold messages 970..999 in order: %s\n", lastInOrder ? "yes" : "no");
    std::printf(
        "resident memory: %ld KiB before, %ld KiB after the first 1000, %ld KiB after the "
        "second; text cache %zu blocks\n",
        rss0, rss1, rss2, cache1);
    return 0;
}
