/*
 * Parses, checks and stores boards in one shared list that readers access directly or through
 * Find. Install must run before boards can arrive through the account hook.
 */
#include "social/LeaderboardManager.h"

#include "account/Account.h"
#include "engine/Log.h"

namespace Social {

LeaderboardManager::Boards& LeaderboardManager::UserLeaderBoardData() {
    // Built on the first call, so it can be used from other static initialisers.
    static Boards boards;
    return boards;
}

void LeaderboardManager::LeaderboardsDataReceived(const std::string& data) {
    // Parsing fills a local, so a failure midway leaves the stored boards untouched.
    LeaderboardContainer board;
    try {
        board = SerializedData::Json::Read<LeaderboardContainer>(data);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("LeaderboardsData skipped: ") + e.what());
        return;
    }
    if (!board.Name || board.Name->empty()) {
        engine::Log::Warning("LeaderboardsData skipped: the board has no name");
        return;
    }
    if (board.Data.size() > kMaxRows) {
        engine::Log::Warning("LeaderboardsData \"" + *board.Name +
                             "\": " + std::to_string(board.Data.size()) + " rows, the first " +
                             std::to_string(kMaxRows) + " kept");
        // The cut is at the end, so 30 rows become 21 and the own row at element 0 stays.
        board.Data.resize(kMaxRows);
    }
    auto& boards = UserLeaderBoardData();
    for (auto& [name, held] : boards)
        if (name == *board.Name) {
            // The move may empty board.Name, which the loop compares against, so the return must
            // follow at once.
            held = std::move(board);
            return;
        }
    std::string name = *board.Name;
    boards.emplace_back(std::move(name), std::move(board));
}

// The pointer aims into the vector: storing a new name may reallocate it and Reset destroys the
// boards, so do not keep it.
const LeaderboardContainer* LeaderboardManager::Find(std::string_view name) {
    for (const auto& [n, b] : UserLeaderBoardData())
        if (n == name) return &b;
    return nullptr;
}

void LeaderboardManager::Install() {
    Server::Account::leaderboardsDataReceived = &LeaderboardsDataReceived;
}

void LeaderboardManager::Reset() {
    UserLeaderBoardData().clear();
}

}  // namespace Social
