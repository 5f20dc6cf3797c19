#pragma once
// One chat message as the server relays it, and the checks a message passes
// before it is shown: its text decodes from Base64 to UTF-8 and its time reads.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "account/SerializedData.h"
#include "net/TimeSpan.h"

namespace SerializedData {

class ChatData : public Record<ChatData> {
  public:
    std::int64_t UserId = 0;
    Text NickName;
    Text ColorCode;
    Text Message;  // Base64 of the text's UTF-8 bytes
    std::int32_t Avatar = 0;
    Tools::DateTime SendTime;
    bool IsAdmin = false;
    std::int64_t ChatId = 0;
    std::int32_t Frame = 0;

    static constexpr auto Fields() {
        using J = ChatData;
        return std::tuple{
            Json::F("Id", &J::UserId),  Json::F("N", &J::NickName), Json::F("C", &J::ColorCode),
            Json::F("M", &J::Message),  Json::F("A", &J::Avatar),   Json::F("T", &J::SendTime),
            Json::F("IA", &J::IsAdmin), Json::F("CI", &J::ChatId),  Json::F("F", &J::Frame)};
    }

    // The message text: "M" decoded; throws ReadError when it is not Base64 of UTF-8.
    std::string DecodedMessage() const;

    // A "Chat" payload read and checked (time, text); throws ReadError naming the fault.
    static ChatData Parse(std::string_view text);
    // The messages of a "CashedChat" payload, oldest first. An element that does not
    // pass is logged and left out (its place stays, as nullopt, for the pacing of the
    // backlog); throws ReadError only when the payload is not a JSON array.
    static std::vector<std::optional<ChatData>> ParseBacklog(std::string_view text);
};

}  // namespace SerializedData

namespace Social {

// A message's text as a label shows it: line feeds kept, tabs as spaces, other
// control characters as their visible pictures, so nothing in it acts on the screen.
std::string ShowableText(std::string_view text);

}  // namespace Social
