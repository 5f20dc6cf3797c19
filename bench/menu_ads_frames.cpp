// Frame times of the real menu in a window, with the ads or without them (the baseline):
// the client's engine and scenes against a running reference server, every frame drawn
// (--redraw-every-frame), through a script of the same steps in both modes: the menu
// with its native ad, a rewarded video card counting down, the card closed, the banner
// the server calls up, and the store dialog. bench/menu_ads_frames.sh runs both modes
// under Xvfb and prints the ratio.
//   bench_menu_ads_frames --server HOST:PORT [--baseline] [--seconds S]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ads/DesktopServices.h"
#include "ads/Placements.h"
#include "ads/VideoAds.h"
#include "app/Options.h"
#include "app/WindowBackend.h"
#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "platform/Device.h"
#include "platform/Services.h"
#include "scenes/Scenes.h"

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    app::Options o;
    bool baseline = false;
    double seconds = 20;
    std::string only;  // one step alone: "menu", "video", "banner" or "store"
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--baseline")) baseline = true;
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
        if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
        if (!std::strcmp(argv[i], "--server") && i + 1 < argc &&
            !app::ParseHostPort(argv[++i], o.serverHost, o.serverPort))
            return 2;
    }
    const std::string data =
        (std::filesystem::temp_directory_path() / ("menu-ads-frames-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(data);
    engine::Prefs::Open(data);
    platform::Device::OverrideId(baseline ? "frames-baseline" : "frames-ads");
    if (!baseline) Ads::InstallDesktopServices(data);
    const std::string assets = SOURCE_ROOT "/assets";
    std::string error;
    auto backend = app::CreateWindowBackend(o, assets, error);
    if (!backend) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        return 1;
    }
    std::vector<double> frames;
    {
        engine::Engine engine(backend.get());
        engine.SetAlwaysRedraw(true);
        scenes::Config config;
        config.serverHost = o.serverHost;
        config.serverPort = o.serverPort;
        config.assetsDir = assets;
        config.dataDir = data;
        scenes::RegisterAll(engine, config);
        engine.LoadScene(scenes::DefaultScene());
        auto last = Clock::now();
        auto tick = [&]() {
            auto now = Clock::now();
            double dt = std::chrono::duration<double>(now - last).count();
            last = now;
            auto t0 = Clock::now();
            engine.Tick(dt, backend->Poll(0));
            double took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            // Keep to 60 frames a second, as the app's loop does.
            double left = 1000.0 / 60 - took;
            if (left > 0)
                std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(left));
            return took;
        };
        const auto give_up = Clock::now() + std::chrono::seconds(60);
        while (engine.ActiveSceneName() != "Menu" && Clock::now() < give_up) tick();
        if (engine.ActiveSceneName() != "Menu") {
            std::fprintf(stderr, "the menu did not come\n");
            return 1;
        }
        for (int i = 0; i < 240; ++i) tick();  // the loading image fades, the ads arrive
        const auto start = Clock::now();
        auto skip = [&](const char* step) { return !only.empty() && only != step; };
        bool video = skip("video"), closed = skip("video"), banner = skip("banner"),
             store = skip("store");
        while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
            double at = std::chrono::duration<double>(Clock::now() - start).count();
            if (!video && at > 1) {
                video = true;
                if (auto* v = Ads::VideoAds::instance) v->ShowVideo();
            }
            if (!closed && at > 1 + seconds * 0.45) {
                closed = true;
                if (auto* c = engine.Find("Desktop Services/Video Card/Card/Close"))
                    if (auto* b = c->GetComponent<engine::Button>()) b->Click();
            }
            if (!banner && at > 1 + seconds * 0.55) {
                banner = true;
                if (auto* o2 = engine.Find("Ads/Interstitial Banner"))
                    if (auto* ib = o2->GetComponent<Ads::InterstitialBanner>())
                        ib->ShowInterstitialBanner();
            }
            if (!store && at > 1 + seconds * 0.75) {
                store = true;
                if (auto* v = Ads::VideoAds::instance) v->Purchase("coin_pack_1");
            }
            frames.push_back(tick());
        }
        engine.NotifyQuit();
    }
    engine::Prefs::Close();
    std::filesystem::remove_all(data);
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    auto pct = [&](double p) {
        return sorted[std::min(sorted.size() - 1, size_t(p * sorted.size()))];
    };
    long over = std::count_if(frames.begin(), frames.end(), [](double f) { return f > 16.0; });
    std::printf("%s frames %zu p50 %.2f ms p99 %.2f ms max %.2f ms over16ms %ld\n",
                baseline ? "baseline" : "ads", frames.size(), pct(0.5), pct(0.99), sorted.back(),
                over);
    return 0;
}
