/*
 * Runs one match as a sequence of server messages: Start registers the handlers and asks to join,
 * NewUserJoined fills the seats, GameData stores and lays out the table, StartGame opens the game
 * panel and starts the clock, and GameResultData stops it and shows the outcome. StartGame takes
 * its round time from the CategoryData that GameData stored, so the table has to come first. Two
 * flags link the steps: gameStarted holds back the leave box between table and start, and
 * resultShown decides whether OnDestroy still reports leaving.
 */
#include "game/modeA/AModeManager.h"

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "game/EndLevel.h"
#include "game/FindOpponent.h"
#include "game/modeA/AModeEndLevel.h"
#include "game/modeA/AModeInputsManager.h"
#include "game/modeA/ClockTimerAMode.h"
#include "input/GameUi.h"
#include "input/InputKeyboard.h"
#include "input/KeyboardManager.h"
#include "input/Wire.h"
#include "net/Client.h"
#include "ui/BackKey.h"

namespace Manager::Game {

namespace {

// Keeps empty parts, so the result has one more element than there are commas: "a,b" gives "a" and
// "b", "a," gives "a" and "", and an empty string gives a single empty part.
std::vector<std::string> SplitAtComma(const std::string& s) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = s.find(',', from);
        parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return parts;
}

// An optional member read by hand: its value when present and of the type, else the default.
template <class T>
T Member(const nlohmann::json& j, const char* key, T def) {
    auto it = j.find(key);
    if (it == j.end()) return def;
    if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) return it->get<std::string>();
    } else {
        // A fraction such as 3.0 is not an integer to the JSON library, so it falls through to the
        // warning and the default, as does null.
        if (it->is_number_integer()) return it->get<T>();
    }
    engine::Log::Warning(std::string("mode A: \"") + key + "\" of the wrong type ignored");
    return def;
}

}  // namespace

void AModeManager::On(const std::string& name, void (AModeManager::*handler)(const std::string&)) {
    // The stored lambda holds a raw this, so the handlers must be removed before the manager goes
    // away; OnDestroy does that.
    handlers.On(name, [this, handler](const std::string& s) { (this->*handler)(s); });
}

void AModeManager::Awake() {
    Instance = this;
    RegisterAction("ShowExitMessageBox", std::function<void()>([this] { ShowExitMessageBox(); }));
}

void AModeManager::Start() {
    // The handlers go in before "JoinA" is sent, so that a reply finds them in place.
    On("GameData", &AModeManager::GameData);
    On("GameResultData", &AModeManager::GameResultData);
    On("StartGame", &AModeManager::StartGame);
    On("NewUserJoin", &AModeManager::NewUserJoined);
    Wire::Send("JoinA");
    GameUi::PlayMusic("choosing player");
    if (!userDetails.empty() && userDetails[0]) {
        userDetails[0]->SetNickName(GameUi::NickName());
        userDetails[0]->SetAvatarId(GameUi::SelectedAvatarId());
    }
}

void AModeManager::OnDestroy() {
    handlers.RemoveAll();
    // Leaving before the result: the server must hear that the seat is empty.
    if (!resultShown) Wire::Send("ExitRoom");
    // A newer manager may have taken over Instance in its Awake; the check keeps this one from
    // clearing it.
    if (Instance == this) Instance = nullptr;
}

void AModeManager::NewUserJoined(const std::string& s) {
    const auto j = SerializedData::Json::Parse(s);
    if (!j.is_object() || !j.contains("users") || !j["users"].is_array()) {
        engine::Log::Info("mode A: NewUserJoin without users ignored");
        return;
    }
    const auto& users = j["users"];
    for (std::size_t i = 0; i < users.size(); ++i) {
        const auto& u = users[i];
        // The position stays unmarked, so a later message can still fill it.
        if (!u.is_object()) continue;
        id = Member<int>(u, "id", 0);
        nickName = Member<std::string>(u, "nickName", "");
        avatarId = Member<int>(u, "avatarId", 0);
        const int score = Member<int>(u, "score", 0);
        // Seats are marked by position in the list, not by id, and each is filled once. If the
        // first message lists one user and the next lists two, the second message applies only
        // position 1. Entries past the two seats are passed over.
        if (i >= UsersSet.size() || UsersSet[i]) continue;
        UsersSet[i] = true;
        if (id >= 0 && id < static_cast<int>(userDetails.size()) && userDetails[id]) {
            userDetails[id]->SetNickName(nickName);
            userDetails[id]->SetAvatarId(avatarId);
            userDetails[id]->SetScore(score);
        }
        if (findOpponent) findOpponent->SetOpponentAvatar(id, avatarId, nickName);
    }
}

void AModeManager::GameData(const std::string& s) {
    // The whole table is checked before anything changes on the screen.
    Categories::CategoryDataAMode round(SerializedData::Json::Read<SerializedData::ModeA>(s));
    // Stays true only until StartGame clears it; meanwhile Update lets the back key close things
    // but not open the leave box.
    gameStarted = true;
    CategoryData = std::move(round);
    haveRound = true;
    if (auto* km = KeyboardManager::Instance)
        if (auto* kb = km->GetSelected())
            kb->LoadKeyboardLetters(SplitAtComma(CategoryData.KeyboardLetters));
    if (auto* clock = ClockTimerAMode::Instance)
        clock->PrepaireTimer(CategoryData.GameTime().TotalSeconds());
    if (inputsManager) inputsManager->LoadGameTable(CategoryData);
}

void AModeManager::StartGame(const std::string&) {
    if (auto* end = AModeEndLevel::instance) end->StartAnimation();
    GameUi::HidePanel("Panel Find");
    GameUi::ShowPanel("Panel Game");
    if (auto* clock = ClockTimerAMode::Instance)
        clock->StartTimer(CategoryData.GameTime().TotalSeconds());
    GameUi::PlayMusic("efahanab");
    gameStarted = false;
}

void AModeManager::GameResultData(const std::string& s) {
    const auto j = SerializedData::Json::Parse(s);
    if (!j.is_object()) throw std::runtime_error("GameResultData is not an object");
    const std::string rank = Member<std::string>(j, "rank", "");
    const int score = Member<int>(j, "score", 0);
    const int coin = Member<int>(j, "coin", 0);
    // Set only after the message has been read as an object, so a refused result still lets
    // OnDestroy send "ExitRoom".
    resultShown = true;
    // The text must match exactly; a missing or non-string rank became "" above and counts as a
    // loss.
    const bool won = rank == "اول";
    if (won) {
        const int wins = engine::Prefs::GetInt(kWinsKey, 0);
        // The counter stops at kMaxWins: a stored 4 becomes 5, and 5 is left as it is.
        if (wins <= kMaxWins - 1) engine::Prefs::SetInt(kWinsKey, wins + 1);
    }
    if (endLevel) {
        endLevel->SetRank(won ? kWon : kLost);
        endLevel->SetScore(score);
        endLevel->SetCoin(coin);
    }
    if (inputsManager) inputsManager->GetCorrectAnswers();
    if (auto* clock = ClockTimerAMode::Instance) clock->Stop();
    GameUi::PlaySfx("Buzz");
    if (auto* end = AModeEndLevel::instance) end->ChangeAnimation();
    GameUi::ShowPanel("Panel End Level");
}

void AModeManager::ShowExitMessageBox() {
    // A box already on screen is not queued again, and the key sound is skipped too.
    if (GameUi::exitBoxShowing && GameUi::exitBoxShowing()) return;
    if (GameUi::showExitBox) GameUi::showExitBox(kLeaveQuestion);
    GameUi::PlaySfx(GameUi::KeyUpSound());
}

void AModeManager::Update() {
    if (!engine::Input::BackPressed()) return;
    // A message, the leave box or a video closes first, also while the round is being set up.
    if (UI::BackCloses::CloseTopmost() || gameStarted) return;
    // The back key works as a toggle here: one press opens the leave box, the next closes it.
    if (GameUi::exitBoxShowing && GameUi::exitBoxShowing()) {
        if (GameUi::closeExitBox) GameUi::closeExitBox();
    } else {
        ShowExitMessageBox();
    }
}

}  // namespace Manager::Game
