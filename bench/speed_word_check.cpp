// The check a speed or mode-B field runs after every letter: is the spelled text one
// of the category's accepted words? Against a 5,000-word list, each typed word checked
// after each of its letters, for four ways of holding the list: the linear scan of the
// plain category record (the baseline), a sorted list with binary search, a trie over
// the cells' UTF-16 letters, and the hash set the speed-format round data uses.
// Prints per-check time and the ratio to the linear scan.
//   build/bench/bench_speed_word_check
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/CategoryDataSpeedMode.h"
#include "input/CategoryData.h"
#include "input/Utf16.h"

namespace {

using UI::Input::ToUtf16;
using UI::Input::ToUtf8;

constexpr int kWords = 5000;
const std::u16string kAlphabet = u"ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی";

// Distinct words of 3 to 7 letters; every one begins with the round's letter, as on
// the server, so no first letter shortens the search.
std::vector<std::string> MakeList() {
    std::mt19937 rng(7);
    std::vector<std::string> out;
    std::map<std::u16string, bool> seen;
    while (static_cast<int>(out.size()) < kWords) {
        std::u16string w(1, u'س');
        const int n = 3 + static_cast<int>(rng() % 5);
        while (static_cast<int>(w.size()) < n) w.push_back(kAlphabet[rng() % kAlphabet.size()]);
        if (seen.emplace(w, true).second) out.push_back(ToUtf8(w));
    }
    return out;
}

// What the fields spell: 400 words typed letter by letter, half of them on the list;
// one check after each letter after the first (which is given).
struct Typing {
    std::vector<std::u16string> checks;
};

const std::vector<std::string>& List() {
    static const auto list = MakeList();
    return list;
}

const Typing& Typed() {
    static const Typing t = [] {
        std::mt19937 rng(11);
        Typing t;
        for (int i = 0; i < 400; ++i) {
            std::u16string w;
            if (i % 2 == 0) {
                w = ToUtf16(List()[rng() % List().size()]);
            } else {
                w = u"س";
                while (w.size() < 6) w.push_back(kAlphabet[rng() % kAlphabet.size()]);
            }
            for (std::size_t n = 2; n <= w.size(); ++n) t.checks.push_back(w.substr(0, n));
        }
        return t;
    }();
    return t;
}

class Trie {
  public:
    void Add(const std::u16string& w) {
        int node = 0;
        for (char16_t c : w) {
            auto& kids = nodes[node].kids;
            auto it = std::lower_bound(kids.begin(), kids.end(), c,
                                       [](const auto& p, char16_t x) { return p.first < x; });
            if (it == kids.end() || it->first != c) {
                it = kids.insert(it, {c, static_cast<int>(nodes.size())});
                const int next = it->second;
                nodes.emplace_back();
                node = next;
            } else {
                node = it->second;
            }
        }
        nodes[node].end = true;
    }
    bool Contains(const std::u16string& w) const {
        int node = 0;
        for (char16_t c : w) {
            const auto& kids = nodes[node].kids;
            auto it = std::lower_bound(kids.begin(), kids.end(), c,
                                       [](const auto& p, char16_t x) { return p.first < x; });
            if (it == kids.end() || it->first != c) return false;
            node = it->second;
        }
        return nodes[node].end;
    }

  private:
    struct Node {
        std::vector<std::pair<char16_t, int>> kids;
        bool end = false;
    };
    std::vector<Node> nodes = std::vector<Node>(1);
};

template <class Check>
void Run(benchmark::State& state, Check check) {
    const auto& typed = Typed().checks;
    std::size_t hits = 0;
    for (auto _ : state) {
        for (const auto& t : typed) hits += check(t);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * typed.size()));
}

void BM_LinearScan(benchmark::State& state) {
    Categories::WordData row("اسم", List());
    Run(state, [&](const std::u16string& t) { return row.Contain(ToUtf8(t)); });
}

void BM_SortedList(benchmark::State& state) {
    std::vector<std::string> sorted = List();
    std::sort(sorted.begin(), sorted.end());
    Run(state, [&](const std::u16string& t) {
        return std::binary_search(sorted.begin(), sorted.end(), ToUtf8(t));
    });
}

void BM_Trie(benchmark::State& state) {
    Trie trie;
    for (const auto& w : List()) trie.Add(ToUtf16(w));
    Run(state, [&](const std::u16string& t) { return trie.Contains(t); });
}

// The client's own path: the round data's Contain by caption, as the field calls it.
void BM_RoundHashSet(benchmark::State& state) {
    std::string json =
        R"({"header":{"keyboardLetters":"ا","level":1,"roundTime":"00:01:00"},"helps":{},)"
        R"("rows":{"row 0":{"caption":"اسم","words":[)";
    for (std::size_t i = 0; i < List().size(); ++i) json += (i ? ",\"" : "\"") + List()[i] + "\"";
    json += "]}}}";
    const auto round = Categories::CategoryDataSpeedMode::Parse(json);
    const std::string caption = round[0].Caption();
    Run(state, [&](const std::u16string& t) { return round.Contain(caption, ToUtf8(t)); });
}

BENCHMARK(BM_LinearScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortedList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Trie)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundHashSet)->Unit(benchmark::kMicrosecond);

class PerCheck : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!median && r.run_type != Run::RT_Iteration) continue;
            const std::string name = r.run_name.function_name;
            if (median || !haveMedian[name]) rate[name] = r.counters.at("items_per_second");
            if (median) haveMedian[name] = true;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double base = rate["BM_LinearScan"];
        std::printf("%zu checks per pass over %d words\n", Typed().checks.size(), kWords);
        for (const char* n : {"BM_LinearScan", "BM_SortedList", "BM_Trie", "BM_RoundHashSet"})
            if (rate[n] > 0)
                std::printf("%-16s %8.3f us per check, %7.1fx faster than the linear scan\n", n,
                            1e6 / rate[n], base > 0 ? rate[n] / base : 0.0);
    }

  private:
    std::map<std::string, double> rate;
    std::map<std::string, bool> haveMedian;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    PerCheck reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
