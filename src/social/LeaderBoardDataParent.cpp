/*
 * Redraws the window from the stored boards on a timer that starts with each enabling. Check makes
 * two passes: element 0 of a board goes to an own-row view, then the remaining rows go to the list
 * that ListOf picks.
 */
#include "social/LeaderBoardDataParent.h"

namespace Social {

int LeaderBoardDataParent::ListOf(const std::string& name) {
    if (name == "ABTopPlayers" || name == "SpeedPlayers") return 0;
    if (name == "TopPlayers" || name == "NostaljiPlayers") return 1;
    return -1;
}

void LeaderBoardDataParent::OnEnable() {
    StartRoutine(Refresh());
}

engine::Routine LeaderBoardDataParent::Refresh() {
    for (;;) {
        // Drawing comes before the wait, so the window is filled as soon as the routine runs.
        Check();
        co_await engine::Seconds{kRefreshSeconds};
    }
}

void LeaderBoardDataParent::Check() {
    // Boards that share a view are drawn in storage order: the later one stays.
    const auto& boards = LeaderboardManager::UserLeaderBoardData();
    for (const auto& [name, board] : boards) {
        const int list = ListOf(name);
        // An empty board has no element 0 to read, so the own-row view keeps its texts; the second
        // pass still takes that board and hides its list's rows.
        if (list < 0 || board.Data.empty()) continue;
        DrawRow(list == 0 ? UserDataVozoroz : UserDataABTop, OwnRowTexts(board.Data[0]));
    }
    for (const auto& [name, board] : boards) {
        const int list = ListOf(name);
        if (list < 0 || !leaderBoards[list]) continue;
        leaderBoards[list]->SetData(LeaderBoardDataClass::From(board));
    }
}

}  // namespace Social
