/*
 * Runs a mode-B match and its end panel. Start registers the GameData handler and asks to join,
 * StartGame starts the animations, the clock and the delayed music, and Scoreboard validates the
 * result, stops the clock and fills the score page. BModeEndLevel then copies those rows to its
 * own texts when its SetAnswers action runs, so Scoreboard has to come first; BModeAnswers instead
 * reads the expected words from the round held by BModeManager::Instance.
 */
#include "game/modeB/BModeManager.h"

#include <nlohmann/json.hpp>

#include "account/ProfileUI.h"
#include "engine/Prefs.h"
#include "game/EndLevel.h"
#include "game/ScoreboardItem.h"
#include "game/modeB/BModeEndLevel.h"
#include "game/modeB/ClockTimerBMode.h"
#include "input/GameUi.h"
#include "input/Input.h"
#include "input/InputsManager.h"
#include "input/Utf16.h"
#include "input/Wire.h"

namespace Manager::Game {

void BModeManager::Awake() {
    RegisterAction("LockInput", std::function<void()>([this] { LockInput(); }));
}

void BModeManager::Start() {
    Instance = this;
    FakeAwake();
    // Registered before JoinB goes out, so that the reply finds its handler.
    On("GameData", [this](const std::string& s) { GameData(s); });
    Wire::Send("JoinB");
    // Counted at entry: leaving before the start still uses one of the day's plays.
    engine::Prefs::SetInt(kCounterKey, engine::Prefs::GetInt(kCounterKey, 0) + 1);
    if (!userDetails.empty() && userDetails[0]) {
        userDetails[0]->SetNickName(GameUi::NickName());
        userDetails[0]->SetAvatarId(GameUi::SelectedAvatarId());
    }
}

void BModeManager::OnDestroy() {
    ModeManager::OnDestroy();
    if (Instance == this) Instance = nullptr;
}

void BModeManager::StartGame(const std::string& data) {
    ModeManager::StartGame(data);
    if (bModeEndLevel) bModeEndLevel->ChangedAnim("Enter");
    if (auto* a = BModeAnimations::Instance) a->ChangeAnimation("Enter Lvl 2nd Canvas");
    if (auto* clock = ClockTimerBMode::Instance)
        clock->StartTimer(CategoryData.GameTime().TotalSeconds());
    // Run as a routine so that the six-second wait holds up neither the clock nor the back key.
    StartRoutine(MusicLater());
    backButtonEnable = true;
}

engine::Routine BModeManager::MusicLater() {
    co_await engine::Seconds{6};
    GameUi::PlayMusic("efahanab");
}

void BModeManager::Scoreboard(const std::string& s) {
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails the check below like a missing number.
    const auto j = nlohmann::json::parse(s, nullptr, false);
    if (!j.is_object() || !j.contains("score") || !j["score"].is_number_integer() ||
        !j.contains("coin") || !j["coin"].is_number_integer())
        throw std::runtime_error("a mode-B scoreboard needs whole numbers \"score\" and \"coin\"");
    // Read as 64-bit so that the range can be tested before the casts to int further down:
    // 3000000000 is refused rather than wrapped.
    const long long score = j["score"].get<long long>(), coin = j["coin"].get<long long>();
    if (score < INT32_MIN || score > INT32_MAX || coin < INT32_MIN || coin > INT32_MAX)
        throw std::runtime_error("a mode-B scoreboard number is out of range");
    SetMatchOver();
    backButtonEnable = false;
    if (auto* clock = ClockTimerBMode::Instance) clock->Stop();
    GameUi::PlaySfx("Buzz");
    if (auto* a = BModeAnimations::Instance) a->ChangeAnimation("keyboard out");
    if (bModeEndLevel) bModeEndLevel->ChangedAnim("Exit");
    // The score page's rows: each category and what the player solved in it.
    if (bModeEndLevel && inputsManager)
        for (std::size_t i = 0; i < bModeEndLevel->items.size(); ++i) {
            auto* item = bModeEndLevel->items[i];
            if (!item) continue;
            std::string caption, answer;
            if (i < CategoryData.Count()) caption = CategoryData[i].Caption();
            // Only a locked input counts as solved; otherwise the answer stays empty beside its
            // caption.
            if (i < inputsManager->inputs.size())
                if (auto* f = dynamic_cast<UI::Input::SelfCheckingInput*>(inputsManager->inputs[i]);
                    f && f->Locked())
                    answer = UI::Input::ToUtf8(f->RealText());
            item->SetAnswers({caption, answer});
        }
    GameUi::ShowPanel("Panel End Level");
    if (endLevel) {
        // Only exactly 75 is complete; 74 and 76 both give the other text.
        endLevel->SetRank(score == kCompleteScore ? kComplete : kIncomplete);
        endLevel->SetScore(static_cast<int>(score));
        endLevel->SetCoin(static_cast<int>(coin));
    }
}

void BModeEndLevel::Awake() {
    instance = this;
    RegisterAction("ChangeToAnswers", std::function<void()>([this] { ChangeToAnswers(); }));
    RegisterAction("ChangeToScore", std::function<void()>([this] { ChangeToScore(); }));
    RegisterAction("SetAnswers", std::function<void()>([this] { SetAnswers(); }));
}

void BModeEndLevel::SetAnswers() {
    if (answersAreSet) return;
    // Later calls return at once, so rows changed after the first copy do not reach these texts.
    answersAreSet = true;
    for (std::size_t i = 0; i < 5 && i < items.size(); ++i) {
        if (!items[i]) continue;
        const auto cells = items[i]->Answers();
        if (i < questions.size() && questions[i] && !cells.empty()) questions[i]->SetText(cells[0]);
        if (i < answers.size() && answers[i] && cells.size() > 1) answers[i]->SetText(cells[1]);
    }
}

void BModeAnswers::Awake() {
    // Instance is set in BModeManager::Start, so this page must awake after that; otherwise round
    // is null and the texts keep their content.
    auto* mode = BModeManager::Instance;
    const Categories::CategoryData* round = mode ? mode->GetCategoryData() : nullptr;
    if (!round) return;
    for (std::size_t i = 0; i < round->Count(); ++i) {
        const auto& words = (*round)[i].WordsList();
        if (i < answers.size() && answers[i]) answers[i]->SetText(words.empty() ? "" : words[0]);
        if (i < questions.size() && questions[i]) questions[i]->SetText((*round)[i].Caption());
    }
}

}  // namespace Manager::Game
