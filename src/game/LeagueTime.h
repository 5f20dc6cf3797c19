#pragma once
// The league's date-times as text: month/day/year and 24-hour time
// ("03/20/2021 18:00:00"), the form the league's start date is written in and the
// one the device keeps its last quit time in.
#include <cstdio>
#include <string>

#include "net/TimeSpan.h"

namespace Manager::Game::League {

inline std::string DateText(const Tools::DateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", t.Month(), t.Day(), t.Year(),
                  t.Hour(), t.Minute(), t.Second());
    return buf;
}

// False, leaving `out` alone, for anything but a valid date-time of that form.
inline bool ParseDateText(const std::string& s, Tools::DateTime& out) {
    int mo = 0, d = 0, y = 0, h = 0, mi = 0, se = 0, used = 0;
    if (std::sscanf(s.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%n", &mo, &d, &y, &h, &mi, &se, &used) !=
            6 ||
        used != static_cast<int>(s.size()))
        return false;
    try {
        out = Tools::DateTime::FromDate(y, mo, d, h, mi, se);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace Manager::Game::League
