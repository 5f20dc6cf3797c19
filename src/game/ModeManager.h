#pragma once
// What every online mode shares: the room's events, the waiting screen, the seats'
// badges, the room-close timer and the leave confirmation.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "account/ProfileUI.h"
#include "engine/Component.h"
#include "game/MatchRecords.h"
#include "game/RoomHandlers.h"
#include "game/Seats.h"
#include "input/IModeManager.h"

namespace Manager::Game {

class FindOpponent;
class EndLevel;
class ScoreboardManager;

class ModeManager : public engine::Component, public IModeManager {
  public:
    std::vector<UI::User::UserDetail*> userDetails;
    FindOpponent* findOpponent = nullptr;
    ScoreboardManager* scoreboardManager = nullptr;
    EndLevel* endLevel = nullptr;
    Input::InputsManager* inputsManager = nullptr;
    int ID = 0;
    std::string NickName;
    int AvatarId = 0;
    std::vector<SerializedData::Opponent> opponents;
    std::array<bool, 4> UsersSet{};

    static constexpr const char* kNoOpponent = "متاسفانه حریفی پیدا نشد، لطفا مجددا تلاش کنید";
    static constexpr const char* kLeaveQuestion =
        "جدی؟ می خوای از بازی خارج بشی؟؟ اینطوری میبازیاااا";

    void FakeAwake();
    void RoomReady(const std::string&) override {}
    void UseHint() override {}
    void GameData(const std::string&) override {}
    void NewUserJoined(const std::string& s) override;
    void Scoreboard(const std::string&) override {}
    void ScoreResult(const std::string&) override {}
    Input::InputsManager* GetInputsManager() const override { return inputsManager; }
    const Categories::CategoryData* GetCategoryData() const override { return nullptr; }

    void ShowExitMessageBox();
    // The match has ended for this client (result shown, or the room given up).
    void SetMatchOver() { matchOver = true; }
    bool CloseRoomTimerRunning() const { return closeRoom && closeRoom.Running(); }

  protected:
    virtual void StartGame(const std::string& data);
    // Seconds the room waits for opponents given the matchmaking wait; 0 gives up at once.
    virtual double CloseRoomWait(int waitForEachUser) const { return 0; }
    // The back-key flag of the mode.
    virtual bool BackButtonEnabled() const { return false; }
    void Update() override;
    void OnDestroy() override;
    // Registers a handler that is dropped with the screen; a failure is logged.
    void On(const std::string& name, std::function<void(const std::string&)> handler);

  private:
    engine::Routine IeCloseRoomAfterAWhile();
    engine::RoutineHandle closeRoom;
    RoomHandlers handlers;
    bool joined = false, matchOver = false;
};

}  // namespace Manager::Game
