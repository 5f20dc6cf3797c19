// The word lists as shipped, the normal form of answers, classic scoring and the
// speed-format round builder.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "Support.h"
#include "match/MatchRules.h"
#include "match/Room.h"
#include "match/Scoring.h"
#include "match/SpeedRound.h"
#include "match/Words.h"

namespace devserver {
namespace {

using namespace match;

// Parses the file anew on each call, so a test can change its copy without touching the others.
nlohmann::json Rules() {
    std::ifstream in(test::DataDir() + "/matches.json");
    return nlohmann::json::parse(in);
}

// Loaded on first use and shared as const by the tests, which spares them reading the word files
// again.
const WordBank& Bank() {
    static const WordBank bank = WordBank::Load(test::DataDir() + "/words", Rules());
    return bank;
}

// Reads a list file as it is, independently of the loader.
std::vector<std::string> FileLines(const std::string& file) {
    // A file that cannot be opened gives no lines, which the caller's minimum count then reports.
    std::ifstream in(test::DataDir() + "/words/" + file);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

TEST(WordLists, EveryCategoryHasAtLeast150PersianEntriesWithoutDuplicates) {
    auto rules = Rules();
    ASSERT_GE(rules["categories"].size(), 12u);
    for (const auto& c : rules["categories"]) {
        std::string file = c["file"];
        auto lines = FileLines(file);
        EXPECT_GE(lines.size(), 150u) << file;
        std::set<std::u32string> seen;
        for (const auto& w : lines) {
            std::u32string u = DecodeUtf8(w);
            // The entry is checked as written, but repeats are looked for in the normal form. Two
            // spellings that differ only by a space or a zero-width non-joiner would be the same
            // answer in play, so they count as one word.
            EXPECT_TRUE(IsListWord(u)) << file << ": " << w;
            EXPECT_TRUE(seen.insert(Normalise(u)).second) << file << " repeats " << w;
        }
    }
}

TEST(WordLists, EveryOfferedLetterCanBeAskedInEveryRoundItCanBeOffered) {
    const WordBank& bank = Bank();
    ASSERT_GE(bank.Offered().size(), 20u);
    // A classic round needs this many categories, so each offered letter must be askable in at
    // least as many.
    int perRound = Rules()["classic"]["categories"];
    for (char32_t l : bank.Offered()) {
        int askable = 0;
        for (const auto& c : bank.Categories()) {
            if (bank.Askable(c, l)) ++askable;
            // A category marked everyLetter is asked whatever the letter is, so a single offered
            // letter without words in it would break a round.
            if (c.everyLetter) {
                EXPECT_TRUE(bank.Askable(c, l)) << c.key << " lacks words for " << EncodeUtf8(l)
                                                << " but is asked for every letter";
            }
        }
        EXPECT_GE(askable, perRound) << "a round with " << EncodeUtf8(l) << " cannot be built";
        // The round's hint word per category shows the letter itself in the first cell, so
        // each askable list has one written exactly (no madda, space or ZWNJ) for it.
        for (const auto& c : bank.Categories()) {
            if (!bank.Askable(c, l)) continue;
            bool plain = false;
            for (const std::string* w : c.For(l)) {
                std::u32string u = DecodeUtf8(*w);
                // Both conditions matter: the first letter must be the asked one as written, and
                // nothing in the word may fold away. "سگ آبی" normalises to "سگابی" and so does
                // not count as plain.
                plain = plain || (u.front() == l && Normalise(u) == u);
            }
            EXPECT_TRUE(plain) << c.key << " has no plain word for " << EncodeUtf8(l);
        }
    }
    // The other lists spread over the letters too.
    for (const auto& c : bank.Categories()) {
        int letters = 0;
        // Askable yields a bool, which adds 1 for each letter the category can serve.
        for (char32_t l : bank.Offered()) letters += bank.Askable(c, l);
        EXPECT_GE(letters, 14) << c.key << " covers too few letters";
    }
}

TEST(WordLists, PairListsHoldEnoughDistinctPersianPairs) {
    auto rules = Rules();
    ASSERT_FALSE(Bank().PairLists().empty());
    for (const auto& list : Bank().PairLists()) {
        // Four times the pairs of one round, so that rounds drawn from the same list can differ.
        EXPECT_GE(list.size(), size_t(rules["modeA"]["pairs"].get<int>()) * 4);
        std::set<std::string> words;
        for (const auto& [a, b] : list) {
            // Both sides go into one set, so a word may occur once in the whole list, on either
            // side. A repeated word would leave a card with two possible partners. The set is new
            // for each list, so separate lists may share words.
            EXPECT_TRUE(words.insert(Normalise(a)).second) << a;
            EXPECT_TRUE(words.insert(Normalise(b)).second) << b;
        }
    }
}

TEST(WordLists, TheLoaderRejectsDuplicatesAndForeignLetters) {
    std::string dir = ::testing::TempDir() + "/words_bad";
    std::filesystem::create_directories(dir);
    auto rules = Rules();
    // The rules are cut down to one category and no pair lists, so x.txt is the only word file the
    // loader needs from this directory.
    rules["categories"] =
        nlohmann::json::array({{{"key", "x"}, {"caption", "x"}, {"file", "x.txt"}}});
    rules["pairLists"] = nlohmann::json::array();
    struct Case {
        const char* content;
        const char* error;
    } cases[] = {
        {"سگ آبی\nسگ\u200cآبی\n", "duplicate"},  // a space and a ZWNJ fold together
        {"apple\n", "not a Persian word"},
        {"سیب\nكتاب\n", "not a Persian word"},  // Arabic kaf is not written in the lists
    };
    for (const auto& c : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Load reads it. Opening it also empties the file of the previous case.
        std::ofstream(dir + "/x.txt") << c.content;
        try {
            WordBank::Load(dir, rules);
            // Reached only when Load did not throw; the loop still goes on to the other cases.
            ADD_FAILURE() << c.content << " loaded";
        } catch (const std::runtime_error& e) {
            // The text of the error is compared too, so a refusal for another reason, such as a
            // file that cannot be found, does not pass.
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

TEST(Normalise, ArabicFormsZeroWidthAndSpacesFoldAway) {
    struct Case {
        // A std::string, not a char pointer, because one case holds a zero byte in the middle: 2 +
        // 1 + 2 bytes make its length of 5.
        std::string in;
        const char* out;
    } cases[] = {
        {"علي", "علی"},                  // Arabic yeh
        {"كيوان", "کیوان"},              // Arabic kaf and yeh
        {"لاک\u200cپشت", "لاکپشت"},      // zero-width non-joiner
        {"  سگ آبی ", "سگابی"},          // spaces and the madda
        {"خانة", "خانه"},                // teh marbuta
        {"مسئول", "مسیول"},              // yeh with hamza
        {"سَلام", "سلام"},                // diacritics
        {std::string("ب\0ه", 5), "به"},  // cells the client leaves empty
    };
    for (const auto& c : cases) EXPECT_EQ(Normalise(c.in), c.out) << c.in;
}

TEST(ClassicScoring, UniqueSharedWrongLetterUnknownAndNormalisedAnswers) {
    const WordBank& bank = Bank();
    const Category* animal = bank.Find("animal");
    const Category* city = bank.Find("city");
    ASSERT_TRUE(animal && city);
    // The Persian kaf, U+06A9. Answers typed with the Arabic kaf are folded to it before their
    // first letter is compared.
    const char32_t kaf = U'\u06A9';
    struct Case {
        const char* what;
        std::vector<std::string> answers;  // one per seat, row 0 is animal
        std::vector<int> points;
    } cases[] = {
        {"unique", {"کبوتر", "", "", ""}, {10, 0, 0, 0}},
        {"shared by two", {"کبوتر", "کبوتر", "کلاغ", ""}, {5, 5, 10, 0}},
        {"wrong letter", {"گربه", "", "", ""}, {0, 0, 0, 0}},
        {"not in the list", {"کتاب", "", "", ""}, {0, 0, 0, 0}},
        {"Arabic kaf and yeh count and share", {"كبوتر", "کبوتر", "", ""}, {5, 5, 0, 0}},
        {"zero-width and spaces", {"کرم\u200cابریشم", " کرم ابریشم ", "", ""}, {5, 5, 0, 0}},
        {"first letter alone", {"ک", "", "", ""}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<std::string>> answers;
        // Each seat answers the animal row only; the city row stays empty and must score 0 in
        // every case.
        for (const auto& a : c.answers) answers.push_back({a, ""});
        // Answers and results are indexed by seat, then by category. A word given by one seat
        // earns 10, a shared one 5: with two seats on the same word and a third on another, the
        // row gives 5, 5 and 10.
        auto got = ScoreClassicRound({animal, city}, kaf, answers, 10, 5);
        for (size_t s = 0; s < 4; ++s) {
            EXPECT_EQ(got[s][0], c.points[s]) << c.what << " seat " << s;
            EXPECT_EQ(got[s][1], 0) << c.what;
        }
    }
}

TEST(ClassicScoring, RanksShareTheBetterPlace) {
    // A rank is the number of seats with a strictly higher score, counted from 0. The two 50s
    // share rank 0, 30 has two above it and gets 2, and rank 1 stays empty.
    EXPECT_EQ(Ranks({30, 50, 50, 10}), (std::vector<int>{2, 0, 0, 3}));
    EXPECT_EQ(Ranks({0, 0, 0, 0}), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(RankWord(0), "اول");
    EXPECT_EQ(RankWord(3), "چهارم");
}

TEST(SpeedRounds, RowsHelpsAndKeyboardFitTheFields) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        // Fixed seeds make a failing round repeatable; the seed is printed when no round could be
        // built.
        std::mt19937_64 rng(seed);
        auto round = BuildSpeedRound(Bank(), rng, 5, 3);
        ASSERT_TRUE(round) << seed;
        ASSERT_EQ(round->rows.size(), 5u);
        // The expected words of all rows laid end to end; the position of a help is an index into
        // this text.
        std::u32string laid;
        std::set<std::string> captions;
        for (const auto& row : round->rows) {
            EXPECT_TRUE(captions.insert(row.category->caption).second) << "category twice";
            std::u32string e = DecodeUtf8(row.expected);
            EXPECT_EQ(row.accepted.front(), row.expected);
            EXPECT_EQ(e.front(), round->letter);
            for (const auto& w : row.accepted) {
                std::u32string u = DecodeUtf8(w);
                // A row has as many cells as its expected word has letters, so any other accepted
                // word must have the same length.
                EXPECT_EQ(u.size(), e.size()) << w;
                EXPECT_EQ(u.front(), e.front()) << w;
                EXPECT_TRUE(SpeedWord(u)) << w;
            }
            laid += e;
        }
        EXPECT_EQ(round->helps.size(), 3u);
        std::set<int> given;
        for (auto [letter, at] : round->helps) {
            // A negative position becomes a huge size_t here and fails too, before it is used as
            // an index.
            ASSERT_LT(size_t(at), laid.size());
            EXPECT_EQ(laid[size_t(at)], letter) << "help letter does not match its cell";
            given.insert(at);
        }
        // Every row can be spelled with the pool, each key used once per row.
        EXPECT_LE(round->keyboard.size(), 32u);
        size_t offset = 0;
        for (const auto& row : round->rows) {
            std::u32string e = DecodeUtf8(row.expected);
            std::map<char32_t, int> need, have;
            // Starts at 1 because the first cell holds the round's letter and needs no key. Cells
            // filled by a help need none either.
            for (size_t i = 1; i < e.size(); ++i)
                if (!given.count(int(offset + i))) ++need[e[i]];
            // Counted afresh for each row, since the keys are free again when the next row is
            // typed.
            for (char32_t c : round->keyboard) ++have[c];
            for (auto [c, n] : need) EXPECT_GE(have[c], n) << row.expected;
            // Moves past the whole word, first letter included, to match the help positions. After
            // a row of 4 letters, cell 2 of the next row is position 6.
            offset += e.size();
        }
    }
}

}  // namespace
}  // namespace devserver
