#include "game/ModeManager.h"

#include "account/DataManager.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "game/FindOpponent.h"
#include "game/ScoreboardManager.h"
#include "input/GameUi.h"
#include "input/Wire.h"
#include "net/Client.h"
#include "ui/BackKey.h"

namespace Manager::Game {

void ModeManager::On(const std::string& name, std::function<void(const std::string&)> handler) {
    handlers.On(name, std::move(handler));
}

void ModeManager::FakeAwake() {
    On("RoomReady", [this](const std::string& s) { RoomReady(s); });
    On("NewUserJoin", [this](const std::string& s) { NewUserJoined(s); });
    On("StartGame", [this](const std::string& s) { StartGame(s); });
    On("Scoreboard", [this](const std::string& s) { Scoreboard(s); });
    closeRoom = StartRoutine(IeCloseRoomAfterAWhile());
    joined = true;
}

void ModeManager::OnDestroy() {
    // The scene loader drops these too; this covers a scene torn down without it.
    handlers.RemoveAll();
    // Leaving a running match by the exit box goes straight to the menu: the server
    // must still hear that the seat is empty.
    if (joined && !matchOver) Wire::Send("ExitRoom");
}

engine::Routine ModeManager::IeCloseRoomAfterAWhile() {
    const auto& settings = Data::DataManager::GameSetting();
    const int n = settings ? settings->WaitForEachUserInMatchMaking : 0;
    const double wait = CloseRoomWait(n);
    if (wait > 0) co_await engine::RealSeconds{wait};
    closeRoom = {};
    matchOver = true;  // nothing is sent when giving up
    GameUi::QueueMessage(kNoOpponent);
    GameUi::LoadScene("Menu");
}

void ModeManager::StartGame(const std::string&) {
    GameUi::HidePanel("Panel Find");
    GameUi::ShowPanel("Panel Game");
    if (closeRoom) StopRoutine(closeRoom);
    closeRoom = {};
}

void ModeManager::NewUserJoined(const std::string& s) {
    auto list = SerializedData::ReadList<SerializedData::Opponent>(s);
    opponents = list;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& o = list[i];
        ID = static_cast<int>(o.Id);
        NickName = o.NickName.value_or("");
        AvatarId = o.AvatarId;
        if (i >= UsersSet.size() || UsersSet[i]) continue;
        UsersSet[i] = true;
        if (ID >= 0 && ID < static_cast<int>(userDetails.size()) && userDetails[ID]) {
            userDetails[ID]->SetNickName(NickName);
            userDetails[ID]->SetAvatarId(AvatarId);
            userDetails[ID]->SetScore(o.Score);
        }
        if (findOpponent) findOpponent->SetOpponentAvatar(ID, AvatarId, NickName);
        if (scoreboardManager) scoreboardManager->SetOpponentAvatar(ID, AvatarId, NickName);
    }
}

void ModeManager::ShowExitMessageBox() {
    if (GameUi::exitBoxShowing && GameUi::exitBoxShowing()) return;
    if (GameUi::showExitBox) GameUi::showExitBox(kLeaveQuestion);
    GameUi::PlaySfx(GameUi::KeyUpSound());
    GameUi::HidePanel("PopUp Menu");
}

void ModeManager::Update() {
    if (!engine::Input::BackPressed()) return;
    // A message, the leave box, an end panel or a video closes first, also while the mode
    // holds the leave rule back (before the clock runs, after the match).
    if (UI::BackCloses::CloseTopmost() || !BackButtonEnabled()) return;
    if (GameUi::exitBoxShowing && GameUi::exitBoxShowing()) {
        if (GameUi::closeExitBox) GameUi::closeExitBox();
    } else {
        ShowExitMessageBox();
    }
}

}  // namespace Manager::Game
