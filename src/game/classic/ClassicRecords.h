/*
 * Describes two JSON payloads as plain records: the offer of letters with whose turn it is, and a
 * round's captions, words, keyboard letters and time. Fields pairs each one-letter key with a
 * member, and the mode manager reads both records through Json::Read.
 */
#pragma once
// The classic modes' own payload records: the letter choice and the round's
// categories. Each lists its JSON keys once.
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "account/Json.h"
#include "account/SerializedData.h"
#include "net/TimeSpan.h"

namespace SerializedData {

class ChosenUser : public Record<ChosenUser> {
  public:
    bool MyTurn = false;
    Tools::TimeSpan TimeToChooseLetter;
    std::int32_t SelectedIndex = 0;
    // Indexed as UTF-16 units once converted; the mode manager refuses fewer than four.
    Text Letters;

    ChosenUser() = default;
    ChosenUser(bool myTurn, Tools::TimeSpan time, std::int32_t selectedIndex, Text letters)
        : MyTurn(myTurn),
          TimeToChooseLetter(time),
          SelectedIndex(selectedIndex),
          Letters(std::move(letters)) {}

    static constexpr auto Fields() {
        return std::tuple{
            Json::F("M", &ChosenUser::MyTurn), Json::F("T", &ChosenUser::TimeToChooseLetter),
            Json::F("S", &ChosenUser::SelectedIndex), Json::F("L", &ChosenUser::Letters)};
    }
};

class CategoryMiniDataNostaloji : public Record<CategoryMiniDataNostaloji> {
  public:
    std::vector<std::string> Captions;
    // Parallel to Captions: word i belongs to caption i. A word without a caption makes building
    // the round throw, while a spare caption is ignored.
    std::vector<std::string> Words;
    // May be absent, which is read as an empty string.
    Text KeyboardLetters;
    Tools::TimeSpan RoundTime;

    CategoryMiniDataNostaloji() = default;
    CategoryMiniDataNostaloji(std::vector<std::string> captions, std::vector<std::string> words,
                              Text keyboardLetters, Tools::TimeSpan roundTime)
        : Captions(std::move(captions)),
          Words(std::move(words)),
          KeyboardLetters(std::move(keyboardLetters)),
          RoundTime(roundTime) {}

    static constexpr auto Fields() {
        using J = CategoryMiniDataNostaloji;
        return std::tuple{Json::F("C", &J::Captions), Json::F("W", &J::Words),
                          Json::F("K", &J::KeyboardLetters), Json::F("R", &J::RoundTime)};
    }
};

}  // namespace SerializedData
