#pragma once
// The round's categories as the server sends them: captions, words, the keyboard's
// letters and the round time. Kept header-only so the answer fields can read the
// expected words without linking the match layer.
#include <cstdint>
#include <string>
#include <vector>

#include "input/Utf16.h"
#include "net/TimeSpan.h"

namespace Categories {

class WordData {
  public:
    WordData() = default;
    WordData(std::string caption, std::vector<std::string> words)
        : caption(std::move(caption)), wordsList(std::move(words)) {}

    const std::string& Caption() const { return caption; }
    void SetCaption(std::string c) { caption = std::move(c); }
    const std::vector<std::string>& WordsList() const { return wordsList; }
    void SetWordsList(std::vector<std::string> w) { wordsList = std::move(w); }
    // Characters (UTF-16 units) of the first word; 0 without words.
    int Length() const {
        return wordsList.empty() ? 0 : static_cast<int>(UI::Input::ToUtf16(wordsList[0]).size());
    }
    bool Contain(const std::string& value) const {
        for (auto& w : wordsList)
            if (w == value) return true;
        return false;
    }
    std::string ToString() const {
        std::string s = caption + ">";
        for (std::size_t i = 0; i < wordsList.size(); ++i) s += (i ? "," : "") + wordsList[i];
        return s;
    }

  private:
    std::string caption;
    std::vector<std::string> wordsList;
};

struct HelpData {
    char16_t Letter = 0;
    std::int32_t IndexOf = 0;
};

class CategoryData {
  public:
    virtual ~CategoryData() = default;

    std::vector<WordData> categoriesList;
    char16_t FirstLetter = 0;
    std::string KeyboardLetters;
    std::int32_t Level = 0;

    Tools::TimeSpan GameTime() const { return gameTime; }
    std::size_t Count() const { return categoriesList.size(); }
    const WordData& operator[](std::size_t i) const { return categoriesList.at(i); }
    bool Contain(const std::string& caption, const std::string& value) const {
        for (auto& c : categoriesList)
            if (c.Caption() == caption && c.Contain(value)) return true;
        return false;
    }

  protected:
    Tools::TimeSpan gameTime;
};

}  // namespace Categories
