#pragma once
// The accepted words of a round's categories, for the exact check a self-checking
// field runs after every letter. A hash set per caption: bench/speed_word_check.cpp
// measures it with a sorted list and a trie; all three are far inside a frame.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Categories {

class WordIndex {
  public:
    void Add(const std::string& caption, const std::vector<std::string>& words) {
        auto& set = byCaption[caption];
        set.insert(words.begin(), words.end());
    }
    // Exactly that caption and exactly that word: no letter normalisation.
    bool Contains(const std::string& caption, const std::string& word) const {
        auto it = byCaption.find(caption);
        return it != byCaption.end() && it->second.count(word) > 0;
    }
    void Clear() { byCaption.clear(); }

  private:
    std::unordered_map<std::string, std::unordered_set<std::string>> byCaption;
};

}  // namespace Categories
