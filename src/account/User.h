#pragma once
// The signed-in player's profile as the client knows it (a read model of the
// server's state). Sign-in parsing and the owned items come with the profile
// screens; the local store updates coins, pens and the pen timers.
#include <cstdint>
#include <optional>
#include <string>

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
};

}  // namespace Types
