/*
 * Describes the statistics as two plain records whose Fields lists tie each member to a short JSON
 * key. The templates in Json.h walk these lists to write and read the records, going into the
 * nested ones by themselves.
 */
#pragma once
// The per-mode statistics of the player ("GetUserScores"): one record per mode
// and the collection of the speed and classic modes.
#include <cstdint>
#include <tuple>

#include "account/Json.h"
#include "account/SerializedData.h"
#include "net/TimeSpan.h"

namespace SerializedData {

class GameResultData : public Record<GameResultData> {
  public:
    std::int32_t GameMode = 0;
    // The reader refuses a number that does not fit its member: 65535 is accepted here, 70000
    // throws ReadError.
    std::uint16_t WinCount = 0;
    std::uint16_t LoseCount = 0;
    std::uint16_t EqualCount = 0;
    std::uint16_t GamesStarted = 0;
    std::uint16_t GamesScore = 0;
    std::uint16_t GamesRank = 0;
    Tools::TimeSpan WinAverageTime;
    std::uint8_t PlayerLast5MatchScore = 0;

    static constexpr auto Fields() {
        using J = GameResultData;
        // The order of this list is the order of the written keys.
        return std::tuple{Json::F("GM", &J::GameMode),
                          Json::F("WC", &J::WinCount),
                          Json::F("LC", &J::LoseCount),
                          Json::F("EC", &J::EqualCount),
                          Json::F("GS", &J::GamesStarted),
                          Json::F("S", &J::GamesScore),
                          Json::F("GR", &J::GamesRank),
                          Json::F("WT", &J::WinAverageTime),
                          Json::F("PL5MS", &J::PlayerLast5MatchScore)};
    }
};

class GameResultDataCollection : public Record<GameResultDataCollection> {
  public:
    GameResultData SpeedMode;
    GameResultData NostalojiMode;

    static constexpr auto Fields() {
        // "S" names a nested record here but the score inside it; each object looks up its own
        // keys, so they do not clash.
        return std::tuple{Json::F("S", &GameResultDataCollection::SpeedMode),
                          Json::F("N", &GameResultDataCollection::NostalojiMode)};
    }
};

}  // namespace SerializedData
