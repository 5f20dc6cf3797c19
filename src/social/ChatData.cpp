/*
 * Turns chat payloads into checked records and makes their text fit for a label. A live message
 * and each backlog element pass through the same check, but a bad live message throws to the
 * caller, while a bad backlog element is logged and becomes an empty place.
 */
#include "social/ChatData.h"

#include "account/DESEncryption.h"
#include "engine/Log.h"
#include "engine/Rtl.h"

namespace SerializedData {

std::string ChatData::DecodedMessage() const {
    if (!Message) return {};
    auto bytes = Data::Base64Decode(*Message);
    if (!bytes) throw ReadError("key \"M\": not Base64");
    std::string text(bytes->begin(), bytes->end());
    // The lenient decoder changes exactly the texts that are not valid UTF-8.
    if (Data::DecodeUtf8(bytes->data(), bytes->size()) != text)
        throw ReadError("key \"M\": not UTF-8");
    return text;
}

namespace {

// SendTime has a default value, so an absent time could not be told from the record afterwards;
// the key itself is tested. The decoded text is dropped here, as the call is made only for its
// exception.
ChatData Checked(const nlohmann::json& j) {
    ChatData d;
    Json::ReadObject(j, d);
    if (!j.contains("T")) throw ReadError("key \"T\" missing");
    d.DecodedMessage();
    return d;
}

}  // namespace

ChatData ChatData::Parse(std::string_view text) {
    return Checked(Json::Parse(text));
}

std::vector<std::optional<ChatData>> ChatData::ParseBacklog(std::string_view text) {
    const nlohmann::json list = Json::Parse(text);
    if (!list.is_array()) throw ReadError("expected a JSON array");
    std::vector<std::optional<ChatData>> out;
    out.reserve(list.size());
    for (const auto& item : list) {
        try {
            out.emplace_back(Checked(item));
        } catch (const ReadError& e) {
            // Every earlier element added one entry, so the size is the index of the failing one:
            // if the third fails, the log says message 2.
            engine::Log::Warning(std::string("CashedChat: message ") + std::to_string(out.size()) +
                                 " skipped: " + e.what());
            out.emplace_back(std::nullopt);
        }
    }
    return out;
}

}  // namespace SerializedData

namespace Social {

std::string ShowableText(std::string_view text) {
    std::u32string s = engine::Rtl::ToUtf32(text);
    // Works on code points, so multi-byte letters stay whole. Unicode's control pictures lie
    // 0x2400 above the controls: 0x07 becomes 0x2407. Delete is outside that run and is mapped by
    // itself.
    for (char32_t& c : s) {
        if (c == U'\t')
            c = U' ';
        else if (c == U'\r')
            c = 0x240D;
        else if (c < 0x20 && c != U'\n')
            c = 0x2400 + c;
        else if (c == 0x7F)
            c = 0x2421;
    }
    return engine::Rtl::ToUtf8(s);
}

}  // namespace Social
