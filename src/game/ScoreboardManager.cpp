/*
 * Turns a round's per-seat payload into the score table, starts its reveal and opens the end
 * panel. Both layouts read the payload into seats, then write captions and cells row by row, with
 * the sums in a last row. The static flags outlive the component: Awake resets them, and outside
 * the speed scene MatchComplete decides whether the end panel may open. The registered actions
 * reach the same methods by name.
 */
#include "game/ScoreboardManager.h"

#include "engine/Engine.h"
#include "game/EsmFamilAnimationController.h"
#include "game/ScoreboardItem.h"
#include "game/SpeedModeAnimationController_DS.h"
#include "input/CategoryData.h"
#include "input/GameUi.h"

namespace Manager::Game {

void ScoreboardManager::Awake() {
    Instance = this;
    // Static flags keep their values from the previous match; a MatchComplete left true would open
    // the end panel during the next one.
    BlurCleared = false;
    MatchComplete = false;
    RegisterAction("CLearBlurOrShowEndGameResult",
                   std::function<void()>([this] { CLearBlurOrShowEndGameResult(); }));
    RegisterAction("ShowPanelEndLevel", std::function<void()>([this] { ShowPanelEndLevel(); }));
    // Entry 0 is the player's own badge. Without a speedModeScore function its score is 0.
    if (!userDetails.empty() && userDetails[0]) {
        userDetails[0]->SetNickName(GameUi::NickName());
        userDetails[0]->SetAvatarId(GameUi::SelectedAvatarId());
        userDetails[0]->SetScore(GameUi::speedModeScore ? GameUi::speedModeScore() : 0);
    }
}

void ScoreboardManager::OnDestroy() {
    // A newer manager may have taken Instance in its Awake already; its pointer must survive this
    // one's end.
    if (Instance == this) Instance = nullptr;
}

UI::Scoreboard::ScoreboardItem* ScoreboardManager::GetItem(int index) const {
    // A null result means either an index outside the table or an empty slot in it, so callers
    // test the pointer in both cases.
    if (index < 0 || index >= static_cast<int>(scoreboardItems.size())) return nullptr;
    return scoreboardItems[index];
}

void ScoreboardManager::SetOpponentAvatar(int id, int avatarId, const std::string& nickName) {
    // `id` is an index into userDetails; 0 would overwrite the player's own badge set in Awake. An
    // id without a badge is ignored.
    if (id < 0 || id >= static_cast<int>(userDetails.size()) || !userDetails[id]) return;
    userDetails[id]->SetNickName(nickName);
    userDetails[id]->SetAvatarId(avatarId);
}

void ScoreboardManager::ToBeDisplayed() {
    // Clears what an earlier reveal left lit before the first row starts the chain. Without a
    // first row nothing is revealed.
    for (auto* item : scoreboardItems)
        if (item) item->SetHighlight(false);
    if (!scoreboardItems.empty() && scoreboardItems[0]) scoreboardItems[0]->ToBeDisplayed(nullptr);
}

std::string ScoreboardManager::CellText(const SerializedData::ScoreBoardAnswer& a) {
    std::string answer = a.Answer.value_or("");
    // npos covers both an empty answer and one made of NULs alone. For NUL, a, b, NUL the first
    // kept index is 1 and the last 2, so two characters remain; with 10 points the cell reads "ab
    // 10".
    const auto b = answer.find_first_not_of('\0');
    if (b == std::string::npos)
        answer.clear();
    else
        answer = answer.substr(b, answer.find_last_not_of('\0') - b + 1);
    return answer + " " + std::to_string(a.Score);
}

void ScoreboardManager::ClassicLayout(const std::string& payload,
                                      const Categories::CategoryData* round,
                                      std::array<int, 4>& totals, float& currentRound) {
    const auto seats = SerializedData::ReadList<SerializedData::NostalojiUserPosition>(payload);
    // The sums take in every answer of a seat, also those past the seventh row, which get no cell.
    // Seats after the fourth are left out.
    std::array<int, 4> sums{};
    for (std::size_t j = 0; j < seats.size() && j < 4; ++j)
        for (auto& a : seats[j].ScoreBoardAnswer) sums[j] += a.Score;
    for (int r = 0; r < 7; ++r) {
        auto* item = GetItem(r);
        if (!item) continue;
        // `round` may be null or hold fewer categories than the table has rows; such rows get an
        // empty caption.
        item->SetCaption(round && r < static_cast<int>(round->Count()) ? (*round)[r].Caption()
                                                                       : std::string());
        std::vector<std::string> cells(4);
        for (std::size_t j = 0; j < seats.size() && j < 4; ++j)
            if (r < static_cast<int>(seats[j].ScoreBoardAnswer.size()))
                cells[j] = CellText(seats[j].ScoreBoardAnswer[r]);
        item->SetAnswers(cells);
    }
    // The value before the increment picks the format below. When it is 1 the new total goes on a
    // second line under the text already in the cell: a cell "30" with a sum of 20 becomes "30",
    // then "50" below. Otherwise the total replaces the text.
    const float c = currentRound;
    currentRound += 1;
    auto* totalsRow = GetItem(7);
    std::vector<std::string> cells = totalsRow ? totalsRow->Answers() : std::vector<std::string>();
    cells.resize(4);
    for (int j = 0; j < 4; ++j) {
        // The running totals grow even without a totals row. Each call adds the sums again, so a
        // payload must be laid out once.
        totals[j] += sums[j];
        if (c == 1)
            cells[j] += "\n" + std::to_string(totals[j]);
        else
            cells[j] = std::to_string(totals[j]);
    }
    if (totalsRow) {
        totalsRow->SetCaption(kTotalCaption);
        totalsRow->SetAnswers(cells);
    }
}

// Fills rows like ClassicLayout but keeps nothing between calls: the same payload laid out twice
// gives the same table.
void ScoreboardManager::SpeedLayout(const std::string& payload,
                                    const Categories::CategoryData* round) {
    const auto seats = SerializedData::ReadList<SerializedData::SpeedUserPosition>(payload);
    std::array<int, 2> sums{};
    for (std::size_t j = 0; j < seats.size() && j < 2; ++j)
        for (auto& a : seats[j].ScoreBoardAnswer) sums[j] += a.Score;
    for (int r = 0; r < 5; ++r) {
        auto* item = GetItem(r);
        if (!item) continue;
        item->SetCaption(round && r < static_cast<int>(round->Count()) ? (*round)[r].Caption()
                                                                       : std::string());
        std::vector<std::string> cells(2);
        for (std::size_t j = 0; j < seats.size() && j < 2; ++j)
            if (r < static_cast<int>(seats[j].ScoreBoardAnswer.size()))
                cells[j] = CellText(seats[j].ScoreBoardAnswer[r]);
        item->SetAnswers(cells);
    }
    if (auto* totalsRow = GetItem(5)) {
        totalsRow->SetCaption(kTotalCaption);
        totalsRow->SetAnswers({std::to_string(sums[0]), std::to_string(sums[1])});
    }
}

void ScoreboardManager::RevealEnded() {
    auto* e = engine::Engine::Current();
    // Without a current engine the scene counts as not the speed one, so MatchComplete decides.
    const bool speed = e && e->ActiveSceneName() == "SpeedMode";
    // A classic match shows its end panel only once the result has come.
    if (!speed && !MatchComplete) return;
    GameUi::ShowPanel("Panel End Level");
    if (speed && SpeedModeAnimationController_DS::Instance)
        SpeedModeAnimationController_DS::Instance->ChangeAnimation("End_Level");
}

void ScoreboardManager::CLearBlurOrShowEndGameResult() {
    auto* e = engine::Engine::Current();
    const std::string scene = e ? e->ActiveSceneName() : std::string();
    if (scene != "SpeedMode" && !MatchComplete) {
        // Mid-match there is no result yet: the button uncovers the whole table.
        BlurCleared = true;
        return;
    }
    GameUi::StopMusic();
    GameUi::ShowPanel("Panel End Level");
    // The animator and the animation name depend on the scene. In a scene not named here, or
    // without its animator, the panel opens with no animation.
    if (scene == "SpeedMode") {
        if (auto* a = SpeedModeAnimationController_DS::Instance) a->ChangeAnimation("End_Level");
    } else if (auto* a = EsmFamilAnimationController::Instance) {
        if (scene == "EsmFamilMode" || scene == "EsmFamil32Mode")
            a->ChangeAnimation("Pop Up End Score");
    }
}

// Opens the panel without asking for MatchComplete, and leaves the music and the animators alone.
void ScoreboardManager::ShowPanelEndLevel() {
    GameUi::ShowPanel("Panel End Level");
}

}  // namespace Manager::Game
