// The speed-format "GameData" reader on arbitrary text: it either throws or yields a
// round whose every category has a first word, and whose help letters are letters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "game/CategoryDataSpeedMode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto round = Categories::CategoryDataSpeedMode::Parse(text);
        if (round.Count() == 0) std::abort();
        for (std::size_t i = 0; i < round.Count(); ++i) {
            if (round.FirstWord(i).empty()) std::abort();
            if (!round.Contain(round[i].Caption(), round[i].WordsList()[0])) std::abort();
        }
        for (const auto& h : round.HelpsList)
            if (!Categories::IsLetterCode(h.Letter) || h.IndexOf < 0) std::abort();
    } catch (const std::exception&) {
    }
    return 0;
}
