// Cost of a frame with many waiting routines, headless.
#include <benchmark/benchmark.h>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/backend/headless/HeadlessBackend.h"

using namespace engine;

namespace {
struct Waiter : Component {
    Routine Wait(double s) { co_await Seconds{s}; }
    Routine WaitFlag(const bool* f) {
        co_await Until{[f] { return *f; }};
    }
};
}  // namespace

// Frames with N routines all waiting on scaled time that does not come.
static void BM_FrameWithWaitingRoutines(benchmark::State& state) {
    HeadlessBackend backend;
    Engine engine(&backend);
    engine.RegisterScene("s", 0, [](Scene&) {});
    engine.LoadScene("s");
    engine.Tick(0);
    auto* w = engine.CreateObject("w")->AddComponent<Waiter>();
    const int n = static_cast<int>(state.range(0));
    bool never = false;
    for (int i = 0; i < n; ++i) w->StartRoutine(i % 2 ? w->Wait(1e9) : w->WaitFlag(&never));
    engine.Tick(1.0 / 60);
    for (auto _ : state) engine.Tick(1.0 / 60);
    state.counters["routines"] = static_cast<double>(engine.Routines().Count());
}
BENCHMARK(BM_FrameWithWaitingRoutines)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
