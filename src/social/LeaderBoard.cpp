/*
 * Converts a received board into fixed arrays and draws those into row views. From shifts the
 * board's elements down by one, SetData keeps the result and shows or hides each placeholder by
 * its existance flag, and DrawRow writes the texts and picture. OwnRowTexts prepares element 0
 * separately for the same DrawRow. Views or children that are absent are skipped, so a partly
 * built row is still drawn as far as it goes.
 */
#include "social/LeaderBoard.h"

#include <algorithm>

#include "engine/Graphic.h"

namespace Social {

LeaderBoardDataClass LeaderBoardDataClass::From(const LeaderboardContainer& board) {
    LeaderBoardDataClass d;
    // The bound is one past the last element read, at most 21. A board of 5 elements fills entries
    // 0 to 3 from elements 1 to 4; an empty board gives 0 and the loop never runs.
    const std::size_t last = std::min<std::size_t>(board.Data.size(), kRows + 1);
    for (std::size_t k = 1; k < last; ++k) {
        const UserLeaderboardData& r = board.Data[k];
        d.existance[k - 1] = true;
        d.namesOfTop20[k - 1] = r.Nickname.value_or("");
        d.scoresOfTop20[k - 1] = r.Score;
        d.countOfWinsTop20[k - 1] = r.WinsCount;
        d.positionsofTop20[k - 1] = r.Position;
        d.avatarIDsofTop20[k - 1] = r.AvatarId;
    }
    return d;
}

namespace {

engine::Text* TextOf(engine::Object* row, std::size_t child) {
    // The child count is checked before indexing, so a row with fewer parts yields null, which Set
    // ignores.
    if (!row || row->Children().size() <= child) return nullptr;
    return row->Children()[child]->GetComponent<engine::Text>();
}

void Set(engine::Text* t, const std::string& s) {
    if (t) t->SetText(s);
}

}  // namespace

void DrawRow(engine::Object* row, const RowTexts& texts) {
    if (!row) return;
    // Unchanged texts and pictures mark nothing, so a redraw of the same board costs
    // no shaping and no frame.
    const auto& kids = row->Children();
    if (!kids.empty() && !kids[0]->Children().empty())
        if (auto* img = kids[0]->Children()[0]->GetComponent<engine::Image>())
            if (img->SpriteId() != texts.avatarId) img->SetSprite(texts.avatarId);
    Set(TextOf(row, 1), texts.rank);
    Set(TextOf(row, 2), texts.nickname);
    Set(TextOf(row, 3), texts.wins);
    Set(TextOf(row, 4), texts.score);
}

RowTexts OwnRowTexts(const UserLeaderboardData& r) {
    RowTexts t;
    t.rank = r.Position == 999 ? "(999" : "(" + std::to_string(r.Position);
    t.nickname = r.Nickname.value_or("");
    t.score = r.Score == -1 ? "??" : std::to_string(r.Score);
    t.wins = r.WinsCount == -1 ? "?? بار بازی" : std::to_string(r.WinsCount) + " بار بازی ";
    t.avatarId = r.AvatarId;
    return t;
}

void LeaderBoard::SetData(const LeaderBoardDataClass& data) {
    dataClass = data;
    for (int i = 0; i < LeaderBoardDataClass::kRows; ++i) {
        engine::Object* p = PlaceHolders[i];
        if (!p) continue;
        // Hiding unused rows keeps those of an earlier, longer board from staying on screen.
        if (!data.existance[i]) {
            p->SetActive(false);
            continue;
        }
        p->SetActive(true);
        // The rank shown is the place in the list, so index 0 reads "(1"; the stored positions are
        // not used here.
        DrawRow(p, {.rank = "(" + std::to_string(i + 1),
                    .nickname = data.namesOfTop20[i],
                    .wins = std::to_string(data.countOfWinsTop20[i]) + " بار بازی ",
                    .score = std::to_string(data.scoresOfTop20[i]),
                    .avatarId = data.avatarIDsofTop20[i]});
    }
}

}  // namespace Social
