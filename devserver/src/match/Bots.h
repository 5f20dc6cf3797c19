// How a classic bot fills its sheet: its level decides how many categories it knows a
// word for, how fast it reads and writes, how often a word is wrong and how often it
// reaches for a common word (which other players are likely to write too).
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "match/Words.h"

namespace devserver::match {

struct BotLevel {
    std::string name;
    double weight = 1;                    // how often rooms seat this level
    double share = 0.7;                   // chance of knowing a word for a category
    double firstMinS = 4, firstMaxS = 7;  // reading the letter and the categories
    double wordMinS = 4, wordMaxS = 7;    // thinking of one word and typing it
    double wrongShare = 0.1;              // words that score nothing
    double commonShare = 0.5;             // words taken from the first few of the list
};

// Habits every level shares.
struct BotHabits {
    double skipShare = 0.5;             // a category it gives up on costs this share of a word
    double stopMinS = 1, stopMaxS = 3;  // from the last word to asking to stop
};

struct PlannedWord {
    int64_t atMs = 0;  // from the moment the bot starts on the sheet
    size_t row = 0;
    std::string text;
};

struct BotSheet {
    std::vector<PlannedWord> words;   // in time order
    std::optional<int64_t> stopAtMs;  // set when the sheet ends up full
};

// Plans a sheet: the rows in sheet order, skipping those already `written`; a known row
// gets a word after the level's time, an unknown one costs part of that time and stays
// empty. Times are multiplied by `timeScale` (the fast timers shrink them with the round).
BotSheet PlanBotSheet(const BotLevel& level, const BotHabits& habits,
                      const std::vector<const Category*>& rows, char32_t letter,
                      const std::vector<bool>& written, double timeScale, std::mt19937_64& rng);

// A level index drawn by the levels' weights.
size_t PickBotLevel(const std::vector<BotLevel>& levels, std::mt19937_64& rng);

}  // namespace devserver::match
