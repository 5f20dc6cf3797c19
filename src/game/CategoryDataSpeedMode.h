#pragma once
// The speed-format round data ("GameData" of the speed mode and mode B): the
// keyboard's letters, the round time, the letters given in advance and, per
// category, its caption and accepted words (the first is the expected word).
#include <string>
#include <string_view>
#include <vector>

#include "game/WordIndex.h"
#include "input/CategoryData.h"

namespace Categories {

class CategoryDataSpeedMode : public CategoryData {
  public:
    std::vector<HelpData> HelpsList;

    CategoryDataSpeedMode() = default;
    // Reads the whole payload before it returns; throws std::runtime_error saying what
    // is wrong (no "header", a row without words, an empty list, a help letter that is
    // not a letter, ...), so a bad payload never yields a half-built round.
    static CategoryDataSpeedMode Parse(std::string_view json);

    // Some category has exactly that caption and its list holds exactly `value`.
    bool Contain(const std::string& caption, const std::string& value) const {
        return index.Contains(caption, value);
    }
    // The expected word of category i as cells, or empty.
    std::u16string FirstWord(std::size_t i) const;

  private:
    WordIndex index;
};

// Whether a help's letter code is a letter the keyboard could carry.
bool IsLetterCode(long long code);

}  // namespace Categories
