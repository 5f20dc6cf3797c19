// The classic bots' sheet planner, their levels and the rules file's checks of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <tuple>

#include "Support.h"
#include "match/Bots.h"
#include "match/MatchRules.h"
#include "match/Words.h"

namespace devserver {
namespace {

using namespace match;

// The file is read and parsed again on each call, so a test can edit its own copy, as the refusal
// test does, without changing what another test sees.
nlohmann::json RulesDoc() {
    std::ifstream in(test::DataDir() + "/matches.json");
    return nlohmann::json::parse(in);
}

// The bank is loaded once, on first use, and lives until the program ends. A Sheet stores bare
// Category pointers into it, so a bank with a shorter life would leave those rows dangling.
const WordBank& Bank() {
    static const WordBank bank = WordBank::Load(test::DataDir() + "/words", RulesDoc());
    return bank;
}

// The five categories asked for every letter and two more, for the letter ب.
struct Sheet {
    // The order of the keys is the row order that the tests index by: 0 is first_name and 6 is
    // job. The tests dereference the pointers, so each key has to exist in the word bank.
    Sheet() {
        for (const char* key :
             {"first_name", "family_name", "city", "animal", "fruit", "object", "job"})
            rows.push_back(Bank().Find(key));
    }
    std::vector<const Category*> rows;
    char32_t letter = U'ب';
};

// Minimum and maximum are equal in both ranges, which takes chance out of the timing: 2 s before
// the first word and 3 s per word. Expected times can then be worked out by hand.
BotLevel Level(double share, double wrong, double common) {
    BotLevel l;
    l.share = share;
    l.firstMinS = l.firstMaxS = 2;
    l.wordMinS = l.wordMaxS = 3;
    l.wrongShare = wrong;
    l.commonShare = common;
    return l;
}

// The pause before the stop is fixed at 1 s for the same reason. With a share of 1 the rows are
// still all filled, whatever the skip share.
BotHabits Habits() {
    BotHabits h;
    h.skipShare = 0.5;
    h.stopMinS = h.stopMaxS = 1;
    return h;
}

TEST(BotSheets, AFullSheetIsWrittenRowByRowAtTheLevelsPaceThenStopped) {
    Sheet s;
    struct Case {
        double scale;
        // At scale 1 the first word lands at 2 + 3 = 5 s, six more steps of 3 s reach 23 s, and
        // the stop follows at 24 s. Scaled by 2/90 these become about 111, 67 and 533 ms.
        int64_t firstMs, stepMs, stopMs;
    } cases[] = {{1.0, 5000, 3000, 24000}, {2.0 / 90, 111, 67, 533}};
    for (const auto& c : cases) {
        std::mt19937_64 rng(3);
        BotSheet sheet =
            PlanBotSheet(Level(1, 0, 0.5), Habits(), s.rows, s.letter, {}, c.scale, rng);
        ASSERT_EQ(sheet.words.size(), s.rows.size()) << c.scale;
        for (size_t i = 0; i < sheet.words.size(); ++i) {
            const PlannedWord& w = sheet.words[i];
            EXPECT_EQ(w.row, i) << "in sheet order";
            // The expected step is already rounded, so the error grows with the row: at row 6 the
            // table gives 111 + 6 * 67 = 513 ms, while 23000 * 2 / 90 is 511.1. The tolerance of 2
            // ms just covers that.
            EXPECT_NEAR(double(w.atMs), double(c.firstMs + int64_t(i) * c.stepMs), 2.0) << c.scale;
            EXPECT_TRUE(s.rows[i]->Accepts(w.text, s.letter)) << w.text;
        }
        ASSERT_TRUE(sheet.stopAtMs.has_value());
        EXPECT_NEAR(double(*sheet.stopAtMs), double(c.stopMs), 2.0) << "one second after the last";
    }
}

TEST(BotSheets, MissesWrongWordsAndWrittenRowsShapeTheSheet) {
    Sheet s;
    // An empty vector stands for nothing written. The other one marks rows 0, 2 and 5, which
    // leaves four rows to plan. The cases hold references to both, so the vectors must outlive the
    // table.
    std::vector<bool> none, someWritten{true, false, true, false, false, true, false};
    struct Case {
        const char* what;
        BotLevel level;
        const std::vector<bool>& written;
        size_t words;
        bool right, stops;
    } cases[] = {
        {"knows nothing", Level(0, 0, 0.5), none, 0, false, false},
        {"only wrong words", Level(1, 1, 0.5), none, 7, false, true},
        {"a leaver's rows stay", Level(1, 0, 0.5), someWritten, 4, true, true},
    };
    for (const auto& c : cases) {
        std::mt19937_64 rng(5);
        BotSheet sheet = PlanBotSheet(c.level, Habits(), s.rows, s.letter, c.written, 1.0, rng);
        EXPECT_EQ(sheet.words.size(), c.words) << c.what;
        EXPECT_EQ(sheet.stopAtMs.has_value(), c.stops) << c.what;
        int64_t last = 0;
        for (const auto& w : sheet.words) {
            EXPECT_FALSE(w.text.empty()) << c.what;
            EXPECT_EQ(s.rows[w.row]->Accepts(w.text, s.letter), c.right) << c.what << " " << w.text;
            if (w.row < c.written.size()) {
                EXPECT_FALSE(c.written[w.row]) << c.what;
            }
            // Starting from 0, this demands a first word after the start and strictly rising
            // times, even where rows were skipped.
            EXPECT_GT(w.atMs, last) << c.what;
            last = w.atMs;
        }
    }
    // Rows already written cost no time: the one row left comes after the first word's.
    std::mt19937_64 rng(5);
    BotSheet one = PlanBotSheet(Level(1, 0, 0.5), Habits(), s.rows, s.letter,
                                {true, true, true, true, true, true, false}, 1.0, rng);
    ASSERT_EQ(one.words.size(), 1u);
    EXPECT_EQ(one.words[0].row, 6u);
    EXPECT_EQ(one.words[0].atMs, 5000);
}

TEST(BotSheets, CommonWordsComeFromTheHeadOfTheListSoPlayersShareThem) {
    Sheet s;
    std::mt19937_64 rng(9);
    std::set<std::string> seen;
    // One generator runs through the 50 sheets, so they can differ from each other. Making it anew
    // inside the loop would repeat a single sheet.
    for (int i = 0; i < 50; ++i) {
        BotSheet sheet = PlanBotSheet(Level(1, 0, 1), Habits(), s.rows, s.letter, {}, 1.0, rng);
        for (const auto& w : sheet.words) {
            auto list = s.rows[w.row]->For(s.letter);
            auto at = std::find_if(list.begin(), list.end(), [&](auto* x) { return *x == w.text; });
            ASSERT_NE(at, list.end());
            // With a common share of 1, a word must sit at index 0, 1 or 2 of its list.
            EXPECT_LT(at - list.begin(), 3) << w.text;
            seen.insert(w.text);
        }
    }
    // If each of the seven rows stuck to one word, at most seven different texts could turn up.
    EXPECT_GT(seen.size(), 7u) << "not always the same word";
}

TEST(BotSheets, TheSameSeedPlansTheSameSheet) {
    Sheet s;
    BotLevel l;  // the defaults: ranges, misses and wrong words all in play
    auto plan = [&] {
        // The generator is created inside the lambda, so both calls start from the same seed.
        // Twenty sheets in a row also show up a difference in how many random draws a sheet uses.
        std::mt19937_64 rng(21);
        std::vector<std::tuple<int64_t, size_t, std::string>> out;
        for (int i = 0; i < 20; ++i) {
            BotSheet sheet = PlanBotSheet(l, Habits(), s.rows, s.letter, {}, 1.0, rng);
            for (const auto& w : sheet.words) out.emplace_back(w.atMs, w.row, w.text);
            // The stop time is added as a marker entry, with row 99, which no sheet has, and -1
            // when there is no stop. Differences in stopping are thus compared too.
            out.emplace_back(sheet.stopAtMs.value_or(-1), 99, "");
        }
        return out;
    };
    EXPECT_EQ(plan(), plan());
}

TEST(BotLevels, LevelsAreDrawnByWeightAndNeverWithWeightZero) {
    std::vector<BotLevel> levels(3);
    levels[0].weight = 0;
    levels[1].weight = 3;
    levels[2].weight = 1;
    std::mt19937_64 rng(1);
    int count[3] = {0, 0, 0};
    // Weights 0, 3 and 1 should give about 0, 3000 and 1000 of the 4000 draws. The tolerance of
    // 0.05 is 200 draws, far more than chance would move them.
    for (int i = 0; i < 4000; ++i) ++count[PickBotLevel(levels, rng)];
    EXPECT_EQ(count[0], 0);
    EXPECT_NEAR(count[1] / 4000.0, 0.75, 0.05);
    EXPECT_NEAR(count[2] / 4000.0, 0.25, 0.05);
}

TEST(BotLevels, TheRulesFileRefusesLevelsThatCannotWork) {
    auto shipped = MatchRules::FromJson(RulesDoc(), false);
    EXPECT_GE(shipped.botLevels.size(), 3u);
    EXPECT_EQ(shipped.botTimeScale, 1.0);
    EXPECT_LT(MatchRules::FromJson(RulesDoc(), true).botTimeScale, 0.1) << "fast bots keep pace";
    struct Case {
        const char* what;
        nlohmann::json levels;
    } cases[] = {
        {"no level", nlohmann::json::array()},
        {"negative weight", nlohmann::json::parse(R"([{"weight":-1}])")},
        {"no weight at all", nlohmann::json::parse(R"([{"weight":0},{"weight":0}])")},
        {"share above 1", nlohmann::json::parse(R"([{"weight":1,"share":1.5}])")},
        {"seconds the wrong way round",
         nlohmann::json::parse(R"([{"weight":1,"wordSeconds":[5,2]}])")},
        {"seconds not a pair", nlohmann::json::parse(R"([{"weight":1,"firstSeconds":3}])")},
    };
    for (const auto& c : cases) {
        auto doc = RulesDoc();
        doc["bots"]["levels"] = c.levels;
        // The exceptions of nlohmann::json do not derive from std::runtime_error, so a raw type
        // error, say from reading 3 as a pair, would not pass. The rules must do their own
        // checking.
        EXPECT_THROW(MatchRules::FromJson(doc, false), std::runtime_error) << c.what;
    }
}

}  // namespace
}  // namespace devserver
