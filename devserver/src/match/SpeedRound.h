// The speed-format round shared by the speed mode and mode B: one letter, a row per
// category with the accepted words of the expected word's length, letters given in
// advance, and a keyboard pool that can spell every row.
#pragma once

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "match/Room.h"
#include "match/Words.h"

namespace devserver::match {

struct SpeedRow {
    const Category* category = nullptr;
    std::string expected;               // the first of `accepted`
    std::vector<std::string> accepted;  // same first letter and length, expected first
    std::vector<std::u32string> normal;
};

struct SpeedRound {
    char32_t letter = 0;
    std::vector<SpeedRow> rows;
    std::vector<std::pair<char32_t, int>> helps;  // letter, position across the rows
    std::u32string keyboard;

    Json ToJson(int level, int64_t roundMs) const;
    // Whether `answer` (cells as the client sends them: NUL for empty, spaces) solves row.
    bool Solves(size_t row, std::string_view answer) const;
};

// Words a speed field can hold: one word of 3 to 7 letters, typed exactly as listed.
bool SpeedWord(std::u32string_view w);
std::optional<SpeedRound> BuildSpeedRound(const WordBank& bank, std::mt19937_64& rng, int rows,
                                          int helps);

}  // namespace devserver::match
