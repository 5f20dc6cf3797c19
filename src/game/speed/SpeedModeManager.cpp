/*
 * Runs a speed match from joining to result. Start joins, StartTimer sets the dial and music
 * going, UseHint trades coins for a letter, and Scoreboard stops the clock and shows the outcome.
 * The dial, the theme and the animation controller are reached through their static Instance
 * pointers, and a step is skipped when its instance is null.
 */
#include "game/speed/SpeedModeManager.h"

#include "account/DataManager.h"
#include "engine/Log.h"
#include "game/EndLevel.h"
#include "game/ScoreboardManager.h"
#include "game/SpeedModeAnimationController_DS.h"
#include "game/speed/ClockTimerSpeedMode.h"
#include "game/speed/SpeedModeTheme.h"
#include "input/GameUi.h"
#include "input/InputsManager.h"
#include "input/Wire.h"

namespace Manager::Game {

void SpeedModeManager::Awake() {
    RegisterAction("UseHint", std::function<void()>([this] { UseHint(); }));
    RegisterAction("ShowExitMessageBox", std::function<void()>([this] { ShowExitMessageBox(); }));
    RegisterAction("LockInput", std::function<void()>([this] { LockInput(); }));
}

void SpeedModeManager::Start() {
    Instance = this;
    FakeAwake();
    On("GameData", [this](const std::string& s) { GameData(s); });
    On("StartTimer", [this](const std::string& s) { StartTimer(s); });
    // Sent after both handlers are registered, so the reply to the join finds them in place.
    Wire::Send("JoinSpeed");
    if (!userDetails.empty() && userDetails[0]) {
        userDetails[0]->SetNickName(GameUi::NickName());
        userDetails[0]->SetAvatarId(GameUi::SelectedAvatarId());
        // speedModeScore has no guarded wrapper in GameUi, so it is tested here; unwired, the
        // badge shows 0.
        userDetails[0]->SetScore(GameUi::speedModeScore ? GameUi::speedModeScore() : 0);
    }
}

void SpeedModeManager::OnDestroy() {
    ModeManager::OnDestroy();
    if (Instance == this) Instance = nullptr;
}

void SpeedModeManager::StartGame(const std::string& data) {
    ModeManager::StartGame(data);
    if (auto* a = SpeedModeAnimationController_DS::Instance) a->ChangeAnimation("Enter");
    if (auto* t = SpeedModeTheme::Instance) t->ChangeAnimation("New Canvas");
}

void SpeedModeManager::StartTimer(const std::string&) {
    // The message text is unused: the length comes from the round's own data.
    if (auto* clock = ClockTimerSpeedMode::Instance) clock->StartTimer(CategoryData.GameTime());
    GameUi::PlayMusic("speedmode");
    backButtonEnable = true;
}

void SpeedModeManager::UseHint() {
    GameUi::PlaySfx(GameUi::KeyUpSound());
    const auto& settings = Data::DataManager::GameSetting();
    const int max = settings ? settings->SpeedModeMaxHintCount : 0;
    const int price = settings ? settings->SpeedModeHint : 0;
    // With a maximum of 3, hintUsed 0, 1 and 2 pass and 3 raises the alert. Without settings the
    // maximum is 0, so the first request already raises it.
    if (hintUsed >= max) {
        GameUi::QueueAlert(kHintsUsedUp, 0, false, true);
        return;
    }
    auto& user = Data::DataManager::User;
    if (!user || user->Coin < price) return;
    auto* field = inputsManager ? inputsManager->Selected() : nullptr;
    // Tried before anything is counted or paid: a field that reveals nothing returns false and
    // costs no coins.
    if (!field || !field->ShowHint()) return;
    ++hintUsed;
    user->Coin -= price;
    Data::DataManager::OnCoinUpdate().Invoke();
    Wire::Send("UseHint");
}

void SpeedModeManager::Scoreboard(const std::string& s) {
    const auto seats = SerializedData::ReadList<SerializedData::SpeedUserPosition>(s);
    // Checked before any state changes, so a malformed list throws while the clock still runs and
    // the match is not marked over.
    if (seats.size() != 2)
        throw std::runtime_error("a speed scoreboard has two seats, not " +
                                 std::to_string(seats.size()));
    SetMatchOver();
    backButtonEnable = false;
    if (auto* clock = ClockTimerSpeedMode::Instance) clock->Stop();
    if (scoreboardManager) scoreboardManager->SpeedLayout(s, GetCategoryData());
    GameUi::StopMusic();
    GameUi::PlaySfx("Speed Mode Exit");
    if (auto* t = SpeedModeTheme::Instance) t->ChangeAnimation("New Canvas Out");
    if (auto* a = SpeedModeAnimationController_DS::Instance) a->ChangeAnimation("Exit");
    GameUi::ShowPanel("Panel Scores");
    // Seat 0 is taken as the own player, as in Start; a rank other than First shows the losing
    // text.
    const auto& me = seats[0];
    if (endLevel) {
        endLevel->SetRank(me.Rank() == SerializedData::Rank::First ? kWon : kLost);
        endLevel->SetScore(me.GameResult.Score);
        endLevel->SetCoin(me.GameResult.Coin);
    }
}

void ExitFromSorAti::Awake() {
    RegisterAction("ExitRequest", std::function<void()>([this] { ExitRequest(); }));
}

void ExitFromSorAti::ExitRequest() {
    GameUi::LoadScene("Menu");
}

}  // namespace Manager::Game
