#pragma once
// Mode A's room: two seats, the table from "GameData", the clock from "StartGame",
// the result with the league's win counter, and its own back-key rule. It shares the
// waiting screen and the end panel's texts with the other modes but not their base.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "account/ProfileUI.h"
#include "engine/Component.h"
#include "game/RoomHandlers.h"
#include "game/modeA/ModeARecords.h"

namespace Manager::Game {

class EndLevel;
class FindOpponent;
namespace Input {
class AModeInputsManager;
}

class AModeManager : public engine::Component {
  public:
    static inline AModeManager* Instance = nullptr;
    // The league's local counter of today's mode-A wins.
    static constexpr const char* kWinsKey = "modeA";
    static constexpr int kMaxWins = 5;
    static constexpr const char* kWon = "دمت گرررم، خوب بود";
    static constexpr const char* kLost = "دفعه بعدی حتما میبری";
    static constexpr const char* kLeaveQuestion =
        "جدی؟ می خوای از بازی خارج بشی؟؟ اینطوری میبازیاااا";

    Categories::CategoryDataAMode CategoryData;
    Input::AModeInputsManager* inputsManager = nullptr;
    EndLevel* endLevel = nullptr;
    std::vector<UI::User::UserDetail*> userDetails;
    FindOpponent* findOpponent = nullptr;
    bool gameStarted = false;
    std::array<bool, 2> UsersSet{};

    std::string TypeName() const override { return "AModeManager"; }

    int ID() const { return id; }
    const std::string& NickName() const { return nickName; }
    int AvatarId() const { return avatarId; }
    bool HaveRound() const { return haveRound; }

    void NewUserJoined(const std::string& s);
    void GameData(const std::string& s);
    void StartGame(const std::string& data);
    void GameResultData(const std::string& s);
    void ShowExitMessageBox();

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void On(const std::string& name, void (AModeManager::*handler)(const std::string&));
    RoomHandlers handlers{"mode A "};
    int id = 0;
    std::string nickName;
    int avatarId = 0;
    bool haveRound = false, resultShown = false;
};

}  // namespace Manager::Game
