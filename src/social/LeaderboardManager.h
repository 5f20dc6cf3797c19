#pragma once
// The server's leaderboards: every board stored by name as it arrives (replacing
// one of the same name, keeping the order names were first seen), for the menu's
// leaderboard window to draw from.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "account/Json.h"
#include "net/TimeSpan.h"

namespace Social {

// A row's prize: a currency item as the shop's JSON writes it; carried, not shown.
struct RewardItem {
    std::int32_t type = 0, id = 0, price = 0, level = 0, discount = 0, PurchaseType = 0, value = 0;
    std::optional<std::string> PurchaseId;
    static constexpr bool KeysIgnoreCase = true;
    static constexpr auto Fields() {
        using J = RewardItem;
        namespace Json = SerializedData::Json;
        return std::tuple{
            Json::F("type", &J::type),         Json::F("id", &J::id),
            Json::F("price", &J::price),       Json::F("level", &J::level),
            Json::F("discount", &J::discount), Json::F("PurchaseType", &J::PurchaseType),
            Json::F("value", &J::value),       Json::F("PurchaseId", &J::PurchaseId)};
    }
};

struct UserLeaderboardData {
    std::optional<std::string> Nickname;
    std::int32_t WinsCount = 0;  // -1: no value
    std::int32_t Score = 0;      // -1: no value
    RewardItem Reward;
    std::int32_t Position = 0;  // 999: unranked
    std::int32_t AvatarId = 0;
    static constexpr bool KeysIgnoreCase = true;
    static constexpr auto Fields() {
        using J = UserLeaderboardData;
        namespace Json = SerializedData::Json;
        return std::tuple{Json::F("Nickname", &J::Nickname), Json::F("WinsCount", &J::WinsCount),
                          Json::F("Score", &J::Score),       Json::F("Reward", &J::Reward),
                          Json::F("Position", &J::Position), Json::F("AvatarId", &J::AvatarId)};
    }
};

struct LeaderboardContainer {
    Tools::DateTime ExpireDate;
    Tools::DateTime StartDate;
    bool Compeleted = false;
    std::optional<std::string> Name;
    // Element 0 is the receiving player's own row, then the top players, best first.
    std::vector<UserLeaderboardData> Data;
    static constexpr bool KeysIgnoreCase = true;
    static constexpr auto Fields() {
        using J = LeaderboardContainer;
        namespace Json = SerializedData::Json;
        return std::tuple{Json::F("ExpireDate", &J::ExpireDate),
                          Json::F("StartDate", &J::StartDate),
                          Json::F("Compeleted", &J::Compeleted), Json::F("Name", &J::Name),
                          Json::F("Data", &J::Data)};
    }
};

class LeaderboardManager {
  public:
    // The own row and 20 top rows; the rest of a longer list is ignored.
    static constexpr std::size_t kMaxRows = 21;

    using Boards = std::vector<std::pair<std::string, LeaderboardContainer>>;
    // Board name to board, in the order names were first stored.
    static Boards& UserLeaderBoardData();

    // Handler of "LeaderboardsData": stores the board under its name. A payload that is
    // not a board, or has no name, is logged and changes nothing.
    static void LeaderboardsDataReceived(const std::string& data);
    static const LeaderboardContainer* Find(std::string_view name);
    // Hooks the handler into the sign-in controller, which receives the boards.
    static void Install();
    static void Reset();
};

}  // namespace Social
