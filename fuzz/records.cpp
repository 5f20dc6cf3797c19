// Every record reader: any text either reads or fails with ReadError, and a
// record that reads writes JSON that reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "account/SerializedData.h"

namespace {
// Reads, writes, reads and writes again, then compares the two written texts. The input itself is
// not compared, as it may be laid out differently from what the writer produces.
template <class T>
void Check(std::string_view text) {
    try {
        const T r = SerializedData::Json::Read<T>(text);
        const std::string once = SerializedData::Json::Write(r);
        const std::string twice = SerializedData::Json::Write(SerializedData::Json::Read<T>(once));
        // A difference means that a value changed or was lost on its way through the text.
        if (once != twice) std::abort();
    } catch (const SerializedData::ReadError&) {
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte is the selector, so an empty input has nothing to choose with.
    if (size < 1) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // The remainder runs from 0 to 7, one for each case. A new record needs a larger divisor,
    // which also changes the record that saved inputs reach.
    switch (data[0] % 8) {
        case 0:
            Check<SerializedData::SignIn>(text);
            break;
        case 1:
            Check<SerializedData::SignUp>(text);
            break;
        case 2:
            Check<SerializedData::ConfirmCode>(text);
            break;
        case 3:
            Check<SerializedData::ConfirmSignIn>(text);
            break;
        case 4:
            Check<SerializedData::FeedbackMessage>(text);
            break;
        case 5:
            Check<SerializedData::GameSettingData>(text);
            break;
        case 6:
            Check<SerializedData::PurchaseIAP>(text);
            break;
        case 7:
            Check<SerializedData::ReportUser>(text);
            break;
    }
    return 0;
}
