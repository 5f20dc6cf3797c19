/*
 * Runs a classic match from server events. A round passes through ShowPanelSelectLetter,
 * ChosenUser, SelectedLetter, GameData and StartTimer to the score table, and GameComplete ends
 * the match. GameData fills the fields and shows the clock standing still; StartTimer runs it with
 * the time kept from GameData, so that order matters. The player's own actions are registered in
 * Awake; a letter choice or a stop is simply sent on, while a hint is settled here first and then
 * reported. Two subclasses supply the hint price and limit, and the 32 mode adds answer
 * validation.
 */
#include "game/classic/NostalojiModeManager.h"

#include <charconv>

#include "account/DataManager.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "game/EndLevel.h"
#include "game/EsmFamilAnimationController.h"
#include "game/ScoreboardManager.h"
#include "game/classic/ClassicRecords.h"
#include "game/classic/ClockTimerNosalojiMode.h"
#include "game/classic/InputNostaloji32Mode.h"
#include "game/classic/LerpScroll.h"
#include "game/classic/NostalojiModeInputsManager.h"
#include "game/classic/SelectLetterManager.h"
#include "input/GameUi.h"
#include "input/InputKeyboard.h"
#include "input/KeyboardManager.h"
#include "input/Utf16.h"
#include "input/Wire.h"

namespace Manager::Game {

namespace {
// A whole decimal number and nothing else.
bool ParseIndex(const std::string& s, int& out) {
    // Parsing stops at the first character that is not a digit, so "2x" ends early and is refused.
    // A minus sign is accepted, which is why callers also check the range.
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && !s.empty();
}
}  // namespace

void ClassicModeManager::Awake() {
    RegisterAction("SpecifyLetter", std::function<void(int)>([this](int i) { SpecifyLetter(i); }));
    RegisterAction("UseHint", std::function<void()>([this] { UseHint(); }));
    RegisterAction("RequestStop", std::function<void()>([this] { RequestStop(); }));
    RegisterAction("ShowExitMessageBox", std::function<void()>([this] { ShowExitMessageBox(); }));
}

void ClassicModeManager::Start() {
    FakeAwake();
    Wire::Send(JoinEvent());
    On("GameData", [this](const std::string& s) { GameData(s); });
    On("StartGame", [this](const std::string& s) { StartGame(s); });
    On("StartTimer", [this](const std::string& s) { StartTimer(s); });
    On("GameComplete", [this](const std::string& s) { GameComplete(s); });
    On("ShowPanelSelectLetter", [this](const std::string& s) { ShowPanelSelectLetter(s); });
    On("ChosenUser", [this](const std::string& s) { ChosenUser(s); });
    On("SelectedLetter", [this](const std::string& s) { SelectedLetter(s); });
    On("CanNotStopRound", [this](const std::string& s) { CanNotStopRound(s); });
    // A hook for events of one mode only; the 32 mode listens for ValidateAnswer here.
    RegisterModeEvents();
    SetInstance();
    ShowRoundBoard(false);
    if (selectLetterManager)
        selectLetterManager->SetOpponentAvatar(0, GameUi::SelectedAvatarId(), GameUi::NickName());
    // The player's own badge.
    if (!userDetails.empty() && userDetails[0]) {
        const auto& user = Data::DataManager::User;
        userDetails[0]->SetNickName(GameUi::NickName());
        userDetails[0]->SetAvatarId(GameUi::SelectedAvatarId());
        userDetails[0]->SetScore(user ? user->Score : 0);
    }
}

void ClassicModeManager::HideRoundCards() {
    GameUi::HidePanel("PopUp Menu 0");
    GameUi::HidePanel("PopUp Menu 1");
}

// Fading alone would leave the unseen board catching taps, so input is switched together with it.
void ClassicModeManager::ShowRoundBoard(bool on) {
    for (auto* g : roundBoard) {
        g->SetAlpha(on ? 1 : 0);
        g->interactable = on;
        g->blocksRaycasts = on;
    }
}

void ClassicModeManager::NewUserJoined(const std::string& s) {
    ModeManager::NewUserJoined(s);
    if (opponents.empty()) return;
    // Every seat of the list, not only the last: a server may seat several at once.
    if (selectLetterManager)
        for (auto& o : opponents)
            selectLetterManager->SetOpponentAvatar(static_cast<int>(o.Id), o.AvatarId,
                                                   o.NickName.value_or(""));
    // A full room cannot be left with the back key until the clock runs.
    backButtonEnable = opponents.size() != 3;
}

void ClassicModeManager::StartGame(const std::string& data) {
    ModeManager::StartGame(data);
    GameUi::HidePanel("Panel Select Letter");
}

void ClassicModeManager::ShowPanelSelectLetter(const std::string&) {
    GameUi::HidePanel("Panel Find");
    GameUi::HidePanel("Panel Scores");
    // The result panel of the round before gives way to the new round.
    if (!ScoreboardManager::MatchComplete) GameUi::HidePanel("Panel End Level");
    if (selectLetterManager) selectLetterManager->SetLettersAndOpenPanel();
    // The clock waits for the next round's time; the last round's zero would mislead.
    if (auto* clock = ClockTimerNosalojiMode::Instance) clock->Clear();
    // firstRound stays true until the first score table, so later rounds play the second
    // animation.
    if (auto* a = EsmFamilAnimationController::Instance) {
        a->ChangeAnimation(firstRound ? "Nostalgia Enter" : "Nostalgia Enter 2nd");
    }
    if (!firstRound && settingsPopUp) settingsPopUp->SetActive(false);
    ScoreboardManager::BlurCleared = false;
}

void ClassicModeManager::ChosenUser(const std::string& s) {
    const auto c = SerializedData::Json::Read<SerializedData::ChosenUser>(s);
    const std::u16string letters = UI::Input::ToUtf16(c.Letters.value_or(""));
    // SelectedLetter accepts an index from 0 to 3, so four letters must exist; throwing here comes
    // before the panel is told anything.
    if (letters.size() < 4) throw std::runtime_error("fewer than four letters offered");
    if (selectLetterManager)
        selectLetterManager->Chosen(c.MyTurn, c.TimeToChooseLetter, c.SelectedIndex, letters);
}

// Only reports the tap; the choice is shown when SelectedLetter comes back.
void ClassicModeManager::SpecifyLetter(int index) {
    Wire::Send("UserChooseALetter", std::to_string(index));
}

void ClassicModeManager::SelectedLetter(const std::string& s) {
    int index = -1;
    // Anything but 0 to 3 is ignored without an error.
    if (!ParseIndex(s, index) || index < 0 || index > 3) return;
    if (selectLetterManager) selectLetterManager->SelectedLetterChosen(index);
}

void ClassicModeManager::GameData(const std::string& s) {
    // Everything is read before anything changes, so a bad payload leaves the round as it was.
    const auto record = SerializedData::Json::Read<SerializedData::CategoryMiniDataNostaloji>(s);
    Categories::CategoryDataNostalojiMode round(record);
    // The constructor has checked only the first word for being empty, but the first letter of
    // each word is read below.
    for (auto& w : round.categoriesList)
        if (UI::Input::ToUtf16(w.WordsList().at(0)).empty())
            throw std::runtime_error("a category without a word");

    HideRoundCards();
    ShowRoundBoard(true);
    if (inputsManager) inputsManager->ResetValues();
    CategoryData = std::move(round);
    haveRound = true;
    // Fields and categories are paired by position up to the end of the shorter list. With 8
    // categories and 10 fields, fields 8 and 9 get no caption here.
    if (inputsManager)
        for (std::size_t i = 0; i < CategoryData.Count() && i < inputsManager->inputs.size(); ++i) {
            auto* field = inputsManager->inputs[i];
            field->SetCaption(CategoryData[i].Caption());
            field->SetFirstLetter(UI::Input::ToUtf16(CategoryData[i].WordsList()[0])[0]);
        }
    if (auto* km = KeyboardManager::Instance)
        if (auto* kb = km->GetSelected()) kb->LoadKeyboardLetters(CategoryData.KeyboardLetters);
    // Shows the full time but does not run; StartTimer does that.
    if (auto* clock = ClockTimerNosalojiMode::Instance)
        clock->PrepaireTimer(CategoryData.GameTime().TotalSeconds());
    if (inputsManager && !inputsManager->inputs.empty()) inputsManager->inputs[0]->GetFocus();
    if (auto* m = dynamic_cast<Input::NostalojiModeInputsManager*>(inputsManager))
        m->DisableMaskable();
    // The hint limit counts anew in each round.
    hintUsed = 0;
    hintTaskCompleted = true;
}

// The payload is unused: the time comes from the last GameData, which must have arrived before.
void ClassicModeManager::StartTimer(const std::string&) {
    if (auto* clock = ClockTimerNosalojiMode::Instance)
        clock->StartTimer(CategoryData.GameTime().TotalSeconds());
    backButtonEnable = true;
    // The letter is chosen and the clock runs: the answer screen comes forward.
    GameUi::HidePanel("Panel Select Letter");
    GameUi::PlayMusic("speedmode");
}

// Buys one letter for the focused field. The limit is checked before the coins, and coins are
// taken only after ShowHint returns true, so a field with nothing to reveal costs nothing. With a
// price of 60, 59 coins bring the alert and 60 are enough. hintTaskCompleted keeps a second call
// out while one is being handled.
void ClassicModeManager::UseHint() {
    if (!hintTaskCompleted) return;
    hintTaskCompleted = false;
    GameUi::PlaySfx(GameUi::KeyUpSound());
    auto& user = Data::DataManager::User;
    const int price = HintPrice();
    if (hintUsed >= HintMax()) {
        GameUi::QueueAlert(kHintsUsedUp, 0, false, true);
    } else if (!user || user->Coin < price) {
        GameUi::QueueAlert(kNoCoins, 0, false, true);
    } else if (auto* field = inputsManager ? inputsManager->Selected() : nullptr) {
        if (field->ShowHint()) {
            ++hintUsed;
            user->Coin -= price;
            Data::DataManager::OnCoinUpdate().Invoke();
            Wire::Send("UseHint");
        }
    }
    hintTaskCompleted = true;
}

void ClassicModeManager::RequestStop() {
    Wire::Send("RequestStop");
    GameUi::PlaySfx(GameUi::KeyUpSound());
}

// The text received is shown to the player as it came.
void ClassicModeManager::CanNotStopRound(const std::string& s) {
    GameUi::QueueAlert(s, 1.1, false, true);
}

// Closes a round on screen: the table is filled before its panel opens, then the music stops and
// the slow scroll begins.
void ClassicModeManager::Scoreboard(const std::string& s) {
    if (scoreboardManager)
        scoreboardManager->ClassicLayout(s, GetCategoryData(), userTotalScores, currentRound);
    GameUi::ShowPanel("Panel Scores");
    GameUi::StopMusic();
    GameUi::PlaySfx("Nostalgia Mode Exit");
    if (auto* a = EsmFamilAnimationController::Instance) a->ChangeAnimation("Scoreboard");
    if (auto* l = UI::Scoreboard::LerpScroll::Instance) {
        // Back to the top first: the scroll loop ends at once on a bar already at the bottom.
        l->ResetScroll();
        l->StartLerp();
    }
    if (scoreboardManager) scoreboardManager->ToBeDisplayed();
    if (settingsPopUp) settingsPopUp->SetActive(false);
    // The round is over: "end the round?" left open would sit over the score table.
    HideRoundCards();
    if (textScore) {
        textScore->SetText(std::to_string(userTotalScores[0]));
        textScore->gameObject().SetActive(true);
    }
    // The flag also tells ShowPanelSelectLetter that a round has been played.
    if (firstRound) {
        firstRound = false;
        GameUi::ShowPanel("BtnCoverOff");
    } else {
        GameUi::ShowPanel("BtnCover");
    }
}

void ClassicModeManager::GameComplete(const std::string& s) {
    const auto r = SerializedData::Json::Read<SerializedData::GameAnswerData>(s);
    // Keeps ShowPanelSelectLetter from hiding the end panel opened below.
    ScoreboardManager::MatchComplete = true;
    SetMatchOver();
    backButtonEnable = false;
    if (endLevel) {
        endLevel->SetRank(r.Rank.value_or(""));
        endLevel->SetScore(r.Score);
        endLevel->SetCoin(r.Coin);
    }
    GameUi::ShowPanel("Panel End Level");
}

// Without settings both price and limit are 0, and since zero hints used already meets a limit of
// 0, UseHint refuses instead of giving free hints.
int NostalojiModeManager::HintPrice() const {
    const auto& s = Data::DataManager::GameSetting();
    return s ? s->NostalojiModeHint : 0;
}
int NostalojiModeManager::HintMax() const {
    const auto& s = Data::DataManager::GameSetting();
    return s ? s->NostalojiModeMaxHintCount : 0;
}
void NostalojiModeManager::OnDestroy() {
    ModeManager::OnDestroy();
    // A newer manager may have taken the slot, and its pointer must survive.
    if (instance == this) instance = nullptr;
}

int Nostaloji32ModeManager::HintPrice() const {
    const auto& s = Data::DataManager::GameSetting();
    return s ? s->Nostaloji32ModeHint : 0;
}
int Nostaloji32ModeManager::HintMax() const {
    const auto& s = Data::DataManager::GameSetting();
    return s ? s->Nostaloji32ModeMaxHintCount : 0;
}
void Nostaloji32ModeManager::RegisterModeEvents() {
    On("ValidateAnswer", [this](const std::string& s) { ValidateAnswer(s); });
}
void Nostaloji32ModeManager::OnDestroy() {
    ModeManager::OnDestroy();
    if (instance == this) instance = nullptr;
}

// A field being left sends its index, and the same index coming back marks that field's letters
// correct. Bad text, an index out of range or a field of another type is ignored.
void Nostaloji32ModeManager::ValidateAnswer(const std::string& data) {
    int n = -1;
    if (!ParseIndex(data, n) || !inputsManager || n < 0 ||
        n >= static_cast<int>(inputsManager->inputs.size()))
        return;
    if (auto* f = dynamic_cast<UI::Input::InputNostaloji32Mode*>(inputsManager->inputs[n]))
        f->AnswerValidated();
}

}  // namespace Manager::Game
