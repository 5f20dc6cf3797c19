#pragma once
// The signed-in player's profile as the client knows it (a read model of the
// server's state), filled from the sign-in reply and updated by later events.
#include <cstdint>
#include <optional>
#include <string>

#include "account/Currency.h"
#include "account/GameResultData.h"
#include "net/TimeSpan.h"

namespace Types {

class User {
  public:
    std::optional<std::string> NickName;
    std::int32_t Coin = 0;
    std::int32_t Pen = 0;
    std::int32_t Score = 0;
    Tools::TimeSpan WheelTime;
    bool Guest = false;
    Tools::TimeSpan NextPenTime;
    Tools::TimeSpan ChargePenTime;
    // Local moment the next pen arrives: now plus NextPenTime when it was received.
    Tools::DateTime TimeLeft;
    // The owned avatars and keyboards.
    Currencies::CurrencyList Currencies;
    SerializedData::GameResultData GameResultSpeedMode;
    SerializedData::GameResultData GameResultNostalojiMode;

    User() = default;
    User(std::optional<std::string> nickName, std::int32_t coin, std::int32_t pen,
         std::int32_t score, Tools::TimeSpan wheelTime, Currencies::CurrencyList currencies)
        : NickName(std::move(nickName)),
          Coin(coin),
          Pen(pen),
          Score(score),
          WheelTime(wheelTime),
          Currencies(std::move(currencies)) {}

    // Fills this profile from the sign-in reply; throws on text that is not JSON,
    // a missing scalar key or a value of the wrong kind.
    void Parse(const std::string& s);
    // "nickname:coin:pen:wheelTime", for logs.
    std::string ToString() const;
};

}  // namespace Types
