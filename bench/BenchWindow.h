#pragma once
// What the frame benchmarks on real scenes share: an SDL window when a display is there
// (Xvfb), else the headless backend; the game's scenes on the engine; the clocks they
// time frames with and the summary of a run of frames.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "account/DataManager.h"
#include "engine/Engine.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "net/Client.h"
#include "scenes/Scenes.h"

namespace bench {

inline double Clock(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
// CPU of this thread; of the whole process, so the GL worker threads count; wall time.
inline double ThreadCpu() {
    return Clock(CLOCK_THREAD_CPUTIME_ID);
}
inline double ProcessCpu() {
    return Clock(CLOCK_PROCESS_CPUTIME_ID);
}
inline double Wall() {
    return Clock(CLOCK_MONOTONIC);
}

struct Stats {
    double median, p99, max;  // milliseconds
};

inline Stats Summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
        return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
    };
    return {at(0.5) * 1e3, at(0.99) * 1e3, v.back() * 1e3};
}

// "LABEL: median …, p99 …, max …", then `tail`, one line.
inline void PrintStats(const char* label, const Stats& s, const std::string& tail = "") {
    std::printf("%s: median %.3f ms, p99 %.3f ms, max %.3f ms%s\n", label, s.median, s.p99, s.max,
                tail.c_str());
}

// With BENCH_WORST set, the eight slowest frames of a run.
inline void PrintWorst(const std::vector<double>& frames) {
    if (!std::getenv("BENCH_WORST")) return;
    std::vector<std::pair<double, int>> worst;
    for (int i = 0; i < static_cast<int>(frames.size()); ++i) worst.push_back({frames[i], i});
    std::sort(worst.rbegin(), worst.rend());
    for (int i = 0; i < 8 && i < static_cast<int>(worst.size()); ++i)
        std::printf("frame %d: %.3f ms\n", worst[i].second, worst[i].first * 1e3);
}

struct Window {
    std::unique_ptr<engine::Backend> backend;
    engine::SdlBackend* sdl = nullptr;  // null when headless
    std::string where = "headless";
};

// RENDERER=gpu|software forces the window's renderer; else what the client picks here.
inline Window OpenWindow(const char* title) {
    Window w;
    if (std::getenv("DISPLAY")) {
        try {
            engine::SdlOptions o;
            o.assetsDir = SOURCE_ROOT "/assets";
            o.title = title;
            o.audio = false;
            o.vsync = false;
            if (const char* r = std::getenv("RENDERER")) {
                if (std::string(r) == "gpu") o.renderer = engine::SdlRenderer::Gpu;
                if (std::string(r) == "software") o.renderer = engine::SdlRenderer::Software;
            }
            auto b = std::make_unique<engine::SdlBackend>(o);
            w.sdl = b.get();
            w.where = "window, " + b->RendererName();
            w.backend = std::move(b);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "no window (%s); headless\n", e.what());
        }
    }
    if (!w.backend) w.backend = std::make_unique<engine::HeadlessBackend>();
    return w;
}

// The game's scenes, with their preferences under the temp folder's `dataDir` when given.
inline void RegisterScenes(engine::Engine& eng, const std::string& dataDir = {}) {
    scenes::Config config;
    config.assetsDir = SOURCE_ROOT "/assets";
    if (!dataDir.empty())
        config.dataDir = (std::filesystem::temp_directory_path() / dataDir).string();
    scenes::RegisterAll(eng, config);
}

// A fresh player; with `matchmakingWait`, a room that waits that long for each opponent.
inline void NewPlayer(int matchmakingWait = 0) {
    if (matchmakingWait > 0) {
        SerializedData::GameSettingData settings;
        settings.WaitForEachUserInMatchMaking = matchmakingWait;
        Data::DataManager::SetGameSetting(settings);
    }
    Data::DataManager::User = std::make_shared<Types::User>();
}

// A server message, as the pump hands it over.
inline void Server(const std::string& name, const std::string& payload) {
    TcpClientKit::Client::Dispatch(name + ":" + payload);
}

}  // namespace bench
