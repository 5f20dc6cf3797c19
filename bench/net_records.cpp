// Writing and reading a SignIn record: time per record and heap allocations
// per record (counted by replacing the global allocator in this program).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "account/SerializedData.h"

// The replaced operators pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<std::size_t> allocations{0};
}

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

const SerializedData::SignIn kRecord("356938035643809", "a1b2c3d4e5f60718", "", "", true, "2.6c",
                                     false, "2.6c");

void BM_SignInWrite(benchmark::State& state) {
    const std::size_t before = allocations.load();
    for (auto _ : state) {
        std::string s = kRecord.ToString();
        benchmark::DoNotOptimize(s);
    }
    state.counters["allocs_per_record"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
}

void BM_SignInRead(benchmark::State& state) {
    const std::string text = kRecord.ToString();
    const std::size_t before = allocations.load();
    for (auto _ : state) {
        auto r = SerializedData::Json::Read<SerializedData::SignIn>(text);
        benchmark::DoNotOptimize(r);
    }
    state.counters["allocs_per_record"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_SignInWrite);
BENCHMARK(BM_SignInRead);

}  // namespace

BENCHMARK_MAIN();
