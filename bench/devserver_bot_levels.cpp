// How strong the classic bots are: for each bot level, plays simulated classic matches on
// the real server (in process, normal timers on a manual clock) with one modelled
// "attentive new player" against three bots of that level, and prints per level the
// bots' mean points per round, how often a bot wins a round and how often the player
// does. Usage: bench_devserver_bot_levels [--rounds 200] [--seed 1] [--data DIR]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Catalog.h"
#include "Game.h"
#include "Log.h"
#include "Settings.h"
#include "match/Bots.h"
#include "match/MatchTimers.h"
#include "match/Matches.h"
#include "match/Words.h"

namespace {

using namespace devserver;
using JsonDoc = nlohmann::json;

// The modelled new player: knows a word for 60 % of the categories, needs 6-10 s to read
// the letter and the categories, then 7-11 s per word (thinking of it and typing it on a
// phone keyboard), writes a word that scores nothing 15 % of the time, reaches for a
// common word 60 % of the time, and asks to stop 1-3 s after filling the sheet. It is
// planned by the same sheet planner as the bots, with these numbers.
match::BotLevel NewPlayer() {
    match::BotLevel p;
    p.name = "attentive new player";
    p.share = 0.6;
    p.firstMinS = 6;
    p.firstMaxS = 10;
    p.wordMinS = 7;
    p.wordMaxS = 11;
    p.wrongShare = 0.15;
    p.commonShare = 0.6;
    return p;
}

// The shipped data with only `level` seated by the rooms (every level, by its shipped
// weight, for kMixed).
constexpr size_t kMixed = size_t(-1);
std::string PrepareData(const std::string& shipped, size_t level) {
    namespace fs = std::filesystem;
    std::string dir =
        fs::temp_directory_path() /
        ("devserver_bot_levels_" + std::to_string(getpid()) + "_" + std::to_string(level));
    fs::remove_all(dir);
    fs::copy(shipped, dir, fs::copy_options::recursive);
    fs::remove(dir + "/devserver.db");
    JsonDoc rules = JsonDoc::parse(std::ifstream(dir + "/matches.json"));
    auto& levels = rules["bots"]["levels"];
    if (level != kMixed)
        for (size_t i = 0; i < levels.size(); ++i) levels[i]["weight"] = i == level ? 1 : 0;
    std::ofstream(dir + "/matches.json") << rules.dump(1);
    return dir;
}

struct Figures {
    int rounds = 0, playerWins = 0, draws = 0, stoppedEarly = 0, matches = 0, matchWins = 0;
    double botPoints = 0, playerPoints = 0, roundSeconds = 0;
};

// The simulated player's connection: reacts to the room's events with the model's
// actions, which the main loop delivers when their time comes.
class SimPeer : public Peer {
  public:
    SimPeer(Game& g, const match::BotLevel& model, uint64_t seed, Figures& f)
        : game_(g), model_(model), rng_(seed), f_(f) {}

    struct Action {
        int64_t at;
        std::string name, payload;
    };
    std::deque<Action> actions;
    bool done = false;

    void Send(std::string_view name, std::string_view payload) override {
        int64_t now = game_.GetContext().now();
        if (name == "ChosenUser") {
            JsonDoc j = JsonDoc::parse(payload);
            letters_ = match::DecodeUtf8(j["L"].get<std::string>());
            if (j["M"].get<bool>())
                Later(now + 3000, "UserChooseALetter", std::to_string(rng_() % 4));
        } else if (name == "SelectedLetter") {
            letter_ = letters_.at(size_t(std::stoi(std::string(payload))));
        } else if (name == "GameData") {
            rows_.clear();
            JsonDoc data = JsonDoc::parse(payload);
            for (const auto& c : data["C"])
                for (const auto& cat : game_.GetMatches().Words().Categories())
                    if (cat.caption == c.get<std::string>()) rows_.push_back(&cat);
        } else if (name == "StartTimer") {
            startedAt_ = now;
            auto sheet = match::PlanBotSheet(model_, game_.GetMatches().Rules().botHabits, rows_,
                                             letter_, {}, 1.0, rng_);
            for (const auto& w : sheet.words) {
                JsonDoc a;
                a["R"] = w.row;
                a["A"] = w.text;
                Later(now + w.atMs, "UpdateAnswer", a.dump());
            }
            if (sheet.stopAtMs) Later(now + *sheet.stopAtMs, "RequestStop", "");
        } else if (name == "Scoreboard") {
            actions.clear();
            Round(JsonDoc::parse(payload), now);
        } else if (name == "GameComplete") {
            ++f_.matches;
            bool sole = true;
            for (int s = 1; s < 4; ++s) sole = sole && totals_[0] > totals_[size_t(s)];
            f_.matchWins += sole;
            done = true;
        }
    }
    void Close() override {}

  private:
    void Later(int64_t at, std::string name, std::string payload) {
        actions.push_back({at, std::move(name), std::move(payload)});
        std::stable_sort(actions.begin(), actions.end(),
                         [](const Action& a, const Action& b) { return a.at < b.at; });
    }
    void Round(const JsonDoc& board, int64_t now) {
        std::vector<int> points;
        for (const auto& seat : board) {
            int sum = 0;
            for (const auto& a : seat["ScoreBoardAnswer"]) sum += a["S"].get<int>();
            points.push_back(sum);
        }
        for (size_t s = 0; s < points.size() && s < 4; ++s) totals_[s] += points[s];
        ++f_.rounds;
        f_.playerPoints += points[0];
        for (size_t s = 1; s < points.size(); ++s) f_.botPoints += points[s];
        int best = *std::max_element(points.begin() + 1, points.end());
        if (points[0] > best) ++f_.playerWins;
        if (points[0] == best) ++f_.draws;
        double seconds = double(now - startedAt_) / 1000;
        f_.roundSeconds += seconds;
        if (seconds < game_.GetMatches().Rules().classicRoundSeconds) ++f_.stoppedEarly;
    }

    Game& game_;
    match::BotLevel model_;
    std::mt19937_64 rng_;
    Figures& f_;
    std::u32string letters_;
    char32_t letter_ = 0;
    std::vector<const match::Category*> rows_;
    int64_t startedAt_ = 0;
    int totals_[4] = {0, 0, 0, 0};
};

Figures PlayLevel(const std::string& data, int rounds, uint64_t seed) {
    Figures f;
    int64_t now = 1'800'000'000'000;
    Game game(
        Settings::Load(data + "/settings.json"), Catalog::Load(data + "/catalog.json"),
        ":memory:", [&] { return now; }, seed);
    match::BotLevel model = NewPlayer();
    for (int m = 0; f.rounds < rounds; ++m) {
        SimPeer p(game, model, seed * 1000 + uint64_t(m), f);
        p.id = uint64_t(m) + 1;
        p.remote = "sim";
        game.GetHub().Attach(p);
        game.GetHub().Dispatch(p, "SignIn:{\"I\":\"sim-" + std::to_string(m) +
                                      "\",\"O\":\"os\",\"T\":\"\",\"P\":\"\",\"G\":true,"
                                      "\"H\":\"2.6c\",\"F\":false,\"GV\":\"2.6c\"}");
        game.GetHub().Dispatch(p, "JoinNostaloji:");
        auto& timers = game.GetMatchTimers();
        while (!p.done) {
            std::optional<int64_t> next = timers.NextDue();
            if (!p.actions.empty() && (!next || p.actions.front().at < *next))
                next = p.actions.front().at;
            if (!next) {
                std::fprintf(stderr, "match %d stalled\n", m);
                break;
            }
            now = std::max(now, *next);
            while (!p.actions.empty() && p.actions.front().at <= now) {
                auto a = p.actions.front();
                p.actions.pop_front();
                game.GetHub().Dispatch(p, a.name + ":" + a.payload);
            }
            timers.RunDue();
        }
        game.Disconnected(p);
        timers.RunDue();
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 200;
    uint64_t seed = 1;
    std::string data = std::string(SOURCE_ROOT) + "/devserver/data";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
        if (!std::strcmp(argv[i], "--data")) data = argv[i + 1];
    }
    if (!std::getenv("BOT_LEVELS_LOG")) SetLogSink([](std::string_view) {});
    JsonDoc shipped = JsonDoc::parse(std::ifstream(data + "/matches.json"));
    const auto& levels = shipped["bots"]["levels"];
    match::BotLevel model = NewPlayer();
    std::printf("%d rounds per level (4-round matches), seed %llu; the player: %s\n", rounds,
                static_cast<unsigned long long>(seed), model.name.c_str());
    std::printf(
        "| level | bot points per round | a bot wins the round | player points per round "
        "| player wins the round | shared top | player wins the match | rounds stopped "
        "before 90 s | mean round |\n|---|---|---|---|---|---|---|---|---|\n");
    for (size_t l = 0; l <= levels.size(); ++l) {
        bool mixed = l == levels.size();
        std::string dir = PrepareData(data, mixed ? kMixed : l);
        Figures f = PlayLevel(dir, rounds, seed);
        std::filesystem::remove_all(dir);
        double n = std::max(1, f.rounds);
        std::string name = mixed ? std::string("mixed, as rooms seat them")
                                 : std::to_string(l + 1) + " " + levels[l].value("name", "");
        std::printf(
            "| %s | %.1f | %.0f %% | %.1f | %.0f %% | %.0f %% | %.0f %% (%d of %d) | "
            "%.0f %% | %.0f s |\n",
            name.c_str(), f.botPoints / (3 * n), 100.0 * (f.rounds - f.playerWins - f.draws) / n,
            f.playerPoints / n, 100.0 * f.playerWins / n, 100.0 * f.draws / n,
            100.0 * f.matchWins / std::max(1, f.matches), f.matchWins, f.matches,
            100.0 * f.stoppedEarly / n, f.roundSeconds / n);
    }
    return 0;
}
