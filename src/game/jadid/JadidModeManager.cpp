/*
 * Runs the puzzle scene as an exchange with the server: a join request is answered by RoundData,
 * which fills the table, solved rows go out through RowSolved, and JadidComplete ends the table
 * with its coins. NextTable sends the join request again and the cycle repeats. The clock
 * component runs from the arrival of a table until its completion and counts upwards.
 */
#include "game/jadid/JadidModeManager.h"

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "game/EndLevel.h"
#include "game/jadid/InputRowManager_JadidMode.h"
#include "input/GameUi.h"
#include "input/Utf16.h"
#include "input/Wire.h"
#include "net/Client.h"
#include "ui/BackKey.h"

namespace Manager::Game {

void ClockTimer_jadid::StartTimer() {
    // A routine left running would add its own step each second, and the clock would run at double
    // speed.
    if (tick) StopRoutine(tick);
    TimeSec = 0;
    tick = StartRoutine(Tick());
}

void ClockTimer_jadid::Stop() {
    if (tick) StopRoutine(tick);
    tick = {};
}

engine::Routine ClockTimer_jadid::Tick() {
    for (;;) {
        TimeSec += 1;
        // The pad keeps two digits for the seconds: 65 shows as 1:05.
        const int s = static_cast<int>(TimeSec);
        if (text)
            text->SetText(std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") +
                          std::to_string(s % 60));
        co_await engine::Seconds{1};
    }
}

void JadidModeManager::On(const std::string& name,
                          void (JadidModeManager::*handler)(const std::string&)) {
    // The stored lambda holds this object's pointer, which is why OnDestroy removes the handlers.
    handlers.On(name, [this, handler](const std::string& s) { (this->*handler)(s); });
}

void JadidModeManager::Awake() {
    RegisterAction("NextTable", std::function<void()>([this] { NextTable(); }));
}

void JadidModeManager::Start() {
    // Both handlers are in place before the join request goes out, so its answer finds them.
    On("RoundData", &JadidModeManager::RoundData);
    On("JadidComplete", &JadidModeManager::JadidComplete);
    if (panelFind) panelFind->SetActive(true);
    SendRequestJoin();
}

// A table has no opponent to lose to and the server keeps what it paid: back leaves at
// once, as the screen's leave button does, once nothing is open over the table.
void JadidModeManager::Update() {
    // The order matters: CloseTopmost is reached on a back press alone, and when it closes
    // something the press is used up and the table stays.
    if (!engine::Input::BackPressed() || UI::BackCloses::CloseTopmost()) return;
    if (leaveButton && leaveButton->Interactable()) leaveButton->Click();
}

void JadidModeManager::OnDestroy() {
    handlers.RemoveAll();
}

void JadidModeManager::SendRequestJoin() {
    if (panelFind) panelFind->SetActive(true);
    Wire::Send("JoinJadid");
}

void JadidModeManager::NextTable() {
    GameUi::HidePanel("Panel End Level");
    // The keys stay hidden until RoundData has a new pool for them.
    if (keyboard) keyboard->SetActive(false);
    SendRequestJoin();
}

void JadidModeManager::RoundData(const std::string& data) {
    // Read whole before the table changes.
    Categories::CategoryDataJadidMode round(
        SerializedData::Json::Read<SerializedData::JadidRound>(data));
    // Thrown before categoryData is assigned, so the table on screen stays as it was.
    if (round.Count() == 0) throw std::runtime_error("a table without rows");
    categoryData = std::move(round);
    // PrepairGame converts the same string in the same way, so the label on key i and the letter
    // that Input(i) writes agree.
    const std::u16string pool = UI::Input::ToUtf16(categoryData.WordsList);
    for (std::size_t i = 0; i < textsKeyboard.size(); ++i) {
        if (!textsKeyboard[i]) continue;
        const bool used = i < pool.size();
        textsKeyboard[i]->SetText(used ? UI::Input::ToUtf8(pool[i]) : std::string());
        // Keys beyond the pool have nothing to write.
        if (auto* key = textsKeyboard[i]->gameObject().Parent()) key->SetActive(used);
    }
    if (inputRowManager) inputRowManager->PrepairGame(categoryData);
    engine::Log::Info("game start");
    if (levelText) levelText->SetText("جدول " + std::to_string(categoryData.Id));
    if (panelFind) panelFind->SetActive(false);
    if (keyboard) keyboard->SetActive(true);
    if (clock) clock->StartTimer();
}

void JadidModeManager::RowSolved(int row, const std::string& answer) {
    std::string a;
    SerializedData::Json::AppendString(a, answer);
    // No quotes are put around a, so it must already be a complete JSON string. R counts rows from
    // 0.
    Wire::Send("UpdateJadid", "{\"I\":" + std::to_string(categoryData.Id) +
                                  ",\"R\":" + std::to_string(row) + ",\"A\":" + a + "}");
    GameUi::PlaySfx("Yesss");
}

void JadidModeManager::JadidComplete(const std::string& data) {
    const auto j = SerializedData::Json::Parse(data);
    if (!j.is_object()) throw std::runtime_error("JadidComplete is not an object");
    // Read ahead of any change to the panel or clock. A coin count of 0 selects the text for a
    // table solved before.
    const int coin = SerializedData::Json::Required<std::int32_t>(j, "Coin");
    if (endLevel) {
        endLevel->SetRank(coin > 0 ? kSolved : kSolvedBefore);
        endLevel->SetScore(static_cast<int>(categoryData.Count()));
        endLevel->SetCoin(coin);
    }
    if (clock) clock->Stop();
    GameUi::PlaySfx("Collect Coin");
    GameUi::ShowPanel("Panel End Level");
}

}  // namespace Manager::Game
