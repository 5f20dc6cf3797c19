// Receive-path throughput (zero filter, UTF-8 decoding, framing, queueing)
// against a plain memmem scan for the terminator over the same bytes, for
// 100 B, 10 KB and 1 MiB messages (the longest the client accepts) arriving in
// 2048-byte reads. Prints the
// three ratios after the table (of the medians with --benchmark_repetitions).
#include <benchmark/benchmark.h>
#include <string.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "net/MessageFramer.h"

namespace {

constexpr std::size_t kRead = 2048;

// A stream of messages of `size` bytes each (terminator included), mixed
// ASCII JSON and Persian, about `total` bytes long (at least one message).
std::string MakeStream(std::size_t size, std::size_t total) {
    const std::string persian =
        "\xD9\x86\xD8\xA7\xD9\x85 \xD9\x81\xD8\xA7\xD9\x85\xDB\x8C\xD9\x84 ";
    const std::string ascii = "{\"C\":[1,2,3],\"L\":\"abc\",\"T\":\"00:01:30\"} ";
    std::string message = "GameData:";
    while (message.size() + 5 < size) message += (message.size() / 64) % 2 ? persian : ascii;
    // Cut back to a character boundary that leaves room for the terminator.
    message.resize(size - 5);
    while (!message.empty() && (static_cast<unsigned char>(message.back()) & 0xC0) == 0x80)
        message.back() = 'x';
    if (!message.empty() && static_cast<unsigned char>(message.back()) >= 0xC0)
        message.back() = 'x';
    message += "<eof>";
    std::string stream;
    do stream += message;
    while (stream.size() < total);
    return stream;
}

const std::string& Stream(std::size_t size) {
    static std::map<std::size_t, std::string> cache;
    auto it = cache.find(size);
    if (it == cache.end()) it = cache.emplace(size, MakeStream(size, 1 << 20)).first;
    return it->second;
}

void BM_Memmem(benchmark::State& state) {
    const std::string& s = Stream(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::size_t count = 0;
        const char* p = s.data();
        const char* end = s.data() + s.size();
        while (p < end) {
            const void* hit = memmem(p, static_cast<std::size_t>(end - p), "<eof>", 5);
            if (!hit) break;
            ++count;
            p = static_cast<const char*>(hit) + 5;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size()));
}

void BM_ReceivePath(benchmark::State& state) {
    const std::string& s = Stream(static_cast<std::size_t>(state.range(0)));
    std::vector<std::string> queue;
    std::size_t messages = 0;
    // One framer for the run, as one connection has one.
    TcpClientKit::MessageFramer framer;
    for (auto _ : state) {
        for (std::size_t off = 0; off < s.size(); off += kRead) {
            if (!framer.Feed(s.data() + off, std::min(kRead, s.size() - off), queue)) {
                state.SkipWithError("a message passed the framer's bound");
                return;
            }
            messages += queue.size();
            queue.clear();  // the pump takes them
        }
    }
    benchmark::DoNotOptimize(messages);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size()));
}

BENCHMARK(BM_Memmem)
    ->Arg(100)
    ->Arg(10 * 1024)
    ->Arg(TcpClientKit::MessageFramer::MaxPending)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceivePath)
    ->Arg(100)
    ->Arg(10 * 1024)
    ->Arg(TcpClientKit::MessageFramer::MaxPending)
    ->Unit(benchmark::kMicrosecond);

// Collects bytes per second per (benchmark, size) to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            // With repetitions the median stands for the benchmark; without, the one run.
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!median && r.run_type != Run::RT_Iteration) continue;
            const std::string name = r.run_name.function_name;
            const std::string arg = r.run_name.args;
            const double bps = r.counters.at("bytes_per_second");
            if (median || !haveMedian[name][arg]) rates[name][arg] = bps;
            if (median) haveMedian[name][arg] = true;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* size : {"100", "10240", "1048576"}) {
            const double base = rates["BM_Memmem"][size];
            const double ours = rates["BM_ReceivePath"][size];
            if (base > 0)
                std::printf(
                    "ratio receive path / memmem, %s-byte messages: %.2f (%.0f vs %.0f MB/s)\n",
                    size, ours / base, ours / 1e6, base / 1e6);
        }
    }

  private:
    std::map<std::string, std::map<std::string, double>> rates;
    std::map<std::string, std::map<std::string, bool>> haveMedian;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
