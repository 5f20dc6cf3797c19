// The chat and leaderboard readers: any text either reads or fails with ReadError (a
// board handler never throws), and a chat message that reads writes JSON that reads
// back to the same text, its send time included.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "social/ChatData.h"
#include "social/LeaderboardManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        switch (data[0] % 3) {
            case 0: {
                const auto chat = SerializedData::ChatData::Parse(text);
                const std::string once = chat.ToString();
                if (SerializedData::ChatData::Parse(once).ToString() != once) std::abort();
                Social::ShowableText(chat.DecodedMessage());
                break;
            }
            case 1:
                for (const auto& m : SerializedData::ChatData::ParseBacklog(text))
                    if (m) m->DecodedMessage();
                break;
            case 2:
                Social::LeaderboardManager::LeaderboardsDataReceived(std::string(text));
                if (Social::LeaderboardManager::UserLeaderBoardData().size() > 64)
                    Social::LeaderboardManager::Reset();
                for (const auto& [name, board] : Social::LeaderboardManager::UserLeaderBoardData())
                    if (board.Data.size() > Social::LeaderboardManager::kMaxRows) std::abort();
                break;
        }
    } catch (const SerializedData::ReadError&) {
    }
    return 0;
}
