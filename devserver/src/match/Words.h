// The word lists of the matches: Persian categories with their captions, pair lists for
// mode A, and the normal form under which answers are compared.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Text.h"

namespace devserver::match {

using devserver::DecodeUtf8;
using devserver::EncodeUtf8;

// The form answers are compared in: Arabic letter forms become their Persian ones
// (ي ى ئ → ی, ك → ک, ة ۀ → ه, أ إ آ → ا, ؤ → و), hamza, diacritics, tatweel,
// zero-width characters, NUL, spaces of every kind are dropped.
std::u32string Normalise(std::u32string_view text);
std::string Normalise(std::string_view utf8);

// Letters a list entry may hold: the 32 Persian letters, آ and ئ, ZWNJ and a space.
bool IsListWord(std::u32string_view word);
bool IsPersianLetter(char32_t c);

struct Category {
    std::string key, caption;
    bool everyLetter = false;  // may be asked for every offered letter
    std::vector<std::string> words;
    std::unordered_set<std::u32string> normal;         // normalised entries
    std::map<char32_t, std::vector<size_t>> byLetter;  // normalised first letter → entries

    size_t CountFor(char32_t letter) const;
    // Entries that begin with `letter`, in list order.
    std::vector<const std::string*> For(char32_t letter) const;
    // Whether `answer` is right for this category and letter.
    bool Accepts(std::string_view answer, char32_t letter) const;
};

using Pair = std::pair<std::string, std::string>;

class WordBank {
  public:
    // Reads the lists named in the match rules from `dir`; throws std::runtime_error
    // naming the file and line of a bad entry.
    static WordBank Load(const std::string& dir, const nlohmann::json& rules);

    const std::vector<Category>& Categories() const { return categories_; }
    const Category* Find(std::string_view key) const;
    const std::u32string& Offered() const { return offered_; }  // letters the rooms offer
    const std::u32string& Keyboard() const { return keyboard_; }
    size_t MinWords() const { return minWords_; }
    // A letter can be asked for a category when it has at least MinWords() entries.
    bool Askable(const Category& c, char32_t letter) const;
    const std::vector<std::vector<Pair>>& PairLists() const { return pairLists_; }

  private:
    std::vector<Category> categories_;
    std::u32string offered_, keyboard_;
    size_t minWords_ = 2;
    std::vector<std::vector<Pair>> pairLists_;
};

}  // namespace devserver::match
