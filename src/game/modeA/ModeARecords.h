#pragma once
// Mode A's round: the cards' words, each card's partner, the selection keyboard's
// labels and the round time. A table whose partners do not pair up is refused whole.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "account/Json.h"
#include "account/SerializedData.h"
#include "input/CategoryData.h"
#include "net/TimeSpan.h"

namespace SerializedData {

class ModeA : public Record<ModeA> {
  public:
    std::vector<std::int32_t> AnswerIndex;
    std::vector<std::string> Words;
    Text KeyboardLetters;
    std::int32_t Level = 0;
    Tools::TimeSpan RoundTime;

    ModeA() = default;
    ModeA(std::vector<std::int32_t> answerIndex, std::vector<std::string> words,
          Text keyboardLetters, std::int32_t level, Tools::TimeSpan roundTime)
        : AnswerIndex(std::move(answerIndex)),
          Words(std::move(words)),
          KeyboardLetters(std::move(keyboardLetters)),
          Level(level),
          RoundTime(roundTime) {}

    static constexpr auto Fields() {
        return std::tuple{Json::F("AnswerIndex", &ModeA::AnswerIndex),
                          Json::F("Words", &ModeA::Words),
                          Json::F("KeyboardLetters", &ModeA::KeyboardLetters),
                          Json::F("Level", &ModeA::Level), Json::F("RoundTime", &ModeA::RoundTime)};
    }
};

}  // namespace SerializedData

namespace Categories {

class CategoryDataAMode : public CategoryData {
  public:
    CategoryDataAMode() = default;
    // Throws std::invalid_argument unless every card has exactly one other card as its
    // partner and that partner points back.
    explicit CategoryDataAMode(const SerializedData::ModeA& data)
        : answerIndex(data.AnswerIndex), words(data.Words) {
        if (answerIndex.size() != words.size())
            throw std::invalid_argument("AnswerIndex and Words differ in length");
        const auto n = static_cast<std::int32_t>(words.size());
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t k = answerIndex[i];
            if (k < 0 || k >= n) throw std::invalid_argument("a partner index out of range");
            if (k == i || answerIndex[k] != i)
                throw std::invalid_argument("a partner that does not point back");
        }
        KeyboardLetters = data.KeyboardLetters.value_or("");
        Level = data.Level;
        gameTime = data.RoundTime;
    }

    const std::vector<std::int32_t>& AnswerIndex() const { return answerIndex; }
    const std::vector<std::string>& Words() const { return words; }

  private:
    std::vector<std::int32_t> answerIndex;
    std::vector<std::string> words;
};

}  // namespace Categories
