// The match-round readers: any text either reads or fails with ReadError, and a mode-A
// table that builds has every card paired with one other card that points back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "game/jadid/CategoryDataJadidMode.h"
#include "game/modeA/ModeARecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        // The parity of the first byte picks the reader, and the text starts at the second byte.
        if (data[0] % 2 == 0) {
            const auto record = SerializedData::Json::Read<SerializedData::ModeA>(text);
            try {
                // A record that parses may still describe no usable table; the constructor then
                // throws invalid_argument, which is an accepted outcome.
                const Categories::CategoryDataAMode table(record);
                const auto& p = table.AnswerIndex();
                // The range tests come first because p[i] is then used as an index. {1, 0, 3, 2}
                // passes; a card that names itself fails the last test.
                for (std::size_t i = 0; i < p.size(); ++i)
                    if (p[i] < 0 || static_cast<std::size_t>(p[i]) >= p.size() ||
                        static_cast<std::size_t>(p[p[i]]) != i ||
                        static_cast<std::size_t>(p[i]) == i)
                        std::abort();
            } catch (const std::invalid_argument&) {
            }
        } else {
            const auto r = SerializedData::Json::Read<SerializedData::JadidRound>(text);
            // Written once before comparing, since the input may differ from the writer's own form
            // in spacing or field order.
            const std::string once = SerializedData::Json::Write(r);
            if (SerializedData::Json::Write(
                    SerializedData::Json::Read<SerializedData::JadidRound>(once)) != once)
                std::abort();
        }
    } catch (const SerializedData::ReadError&) {
    }
    return 0;
}
