#pragma once
// The word puzzle's table: category rows with their accepted words and the lengths
// that count, the letter pool of the keyboard, the given letters and the time. It
// reads the server's JSON round ("RoundData") and the older text form
// "caption>w1,w2>35/…|pool,level,L N!L N:seconds".
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "account/Json.h"
#include "account/SerializedData.h"

namespace SerializedData {

class JadidRowData : public Record<JadidRowData> {
  public:
    Text Caption;
    std::vector<std::string> Words;
    std::int32_t Lengths = 0;
    static constexpr auto Fields() {
        return std::tuple{Json::F("C", &JadidRowData::Caption), Json::F("W", &JadidRowData::Words),
                          Json::F("L", &JadidRowData::Lengths)};
    }
};

class JadidHelpData : public Record<JadidHelpData> {
  public:
    Text Letter;
    std::int32_t Number = 0;
    static constexpr auto Fields() {
        return std::tuple{Json::F("L", &JadidHelpData::Letter),
                          Json::F("N", &JadidHelpData::Number)};
    }
};

// "I" the player's table number, "R" the rows, "K" the letter pool, "V" the level,
// "H" the given letters, "T" the time in seconds.
class JadidRound : public Record<JadidRound> {
  public:
    std::int32_t Id = 0;
    std::vector<JadidRowData> Rows;
    Text Pool;
    std::int32_t Level = 0;
    std::vector<JadidHelpData> Helps;
    std::int32_t Seconds = 0;
    static constexpr auto Fields() {
        return std::tuple{Json::F("I", &JadidRound::Id),    Json::F("R", &JadidRound::Rows),
                          Json::F("K", &JadidRound::Pool),  Json::F("V", &JadidRound::Level),
                          Json::F("H", &JadidRound::Helps), Json::F("T", &JadidRound::Seconds)};
    }
};

}  // namespace SerializedData

namespace Categories {

class JadidWordData {
  public:
    JadidWordData() = default;
    JadidWordData(std::string caption, std::vector<std::string> words, std::int32_t length)
        : caption(std::move(caption)), wordsList(std::move(words)), length(length) {}

    const std::string& Caption() const { return caption; }
    const std::vector<std::string>& WordsList() const { return wordsList; }
    // Decimal digits of the accepted lengths: 35 is three and five letters.
    std::int32_t Lengths() const { return length; }
    bool Contain(const std::string& value) const;

  private:
    std::string caption;
    std::vector<std::string> wordsList;
    std::int32_t length = 0;
};

class CategoryDataJadidMode {
  public:
    struct HelpData {
        char16_t Letter = 0;
        std::int32_t Number = 0;
    };

    std::vector<JadidWordData> categoriesList;
    std::string WordsList;
    std::int32_t Level = 0;
    std::vector<HelpData> HelpsList;
    std::vector<std::string> Captions;
    std::int32_t GameTime = 0;
    std::int32_t Id = 0;  // the server's number of this table

    CategoryDataJadidMode() = default;
    explicit CategoryDataJadidMode(const SerializedData::JadidRound& round);
    // The text form; throws std::invalid_argument when its header is missing or broken.
    static CategoryDataJadidMode FromText(const std::string& text);

    std::size_t Count() const { return categoriesList.size(); }
    const JadidWordData& operator[](std::size_t i) const { return categoriesList.at(i); }
    bool Contain(const std::string& caption, const std::string& value) const;
};

}  // namespace Categories
