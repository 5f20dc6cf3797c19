#pragma once
// The classic modes: letter choice, the round's set-up from "GameData", the clock,
// hints, the stop request, the scoreboard with running totals and the match end.
// The classic and classic-32 managers differ only in their join request, their
// hint settings and classic-32's answer validation.
#include <array>
#include <memory>
#include <string>

#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "game/ModeManager.h"
#include "game/classic/CategoryDataNostalojiMode.h"

namespace Manager::Game {

class SelectLetterManager;

class ClassicModeManager : public ModeManager {
  public:
    Categories::CategoryDataNostalojiMode CategoryData;
    bool haveRound = false;
    SelectLetterManager* selectLetterManager = nullptr;
    int hintUsed = 0;
    bool hintTaskCompleted = true;
    engine::Text* textScore = nullptr;
    engine::Object* settingsPopUp = nullptr;
    // The answer list, action bar and keyboard: invisible until the first round's data,
    // so the board never shows empty captions and blank keys.
    std::vector<engine::CanvasGroup*> roundBoard;
    bool firstRound = true;
    bool backButtonEnable = false;
    std::array<int, 4> userTotalScores{};  // user0TotalScores … user3TotalScores
    float currentRound = 0;

    static constexpr const char* kHintsUsedUp = "متاسفانه تمام راهنمایی هات رو استفاده کردی";
    static constexpr const char* kNoCoins = "سکه کافی نداری";

    const Categories::CategoryData* GetCategoryData() const override {
        return haveRound ? &CategoryData : nullptr;
    }

    void GameData(const std::string& s) override;
    void NewUserJoined(const std::string& s) override;
    void Scoreboard(const std::string& s) override;
    void UseHint() override;
    void ShowPanelSelectLetter(const std::string& s);
    void ChosenUser(const std::string& s);
    void SpecifyLetter(int index);
    void SelectedLetter(const std::string& s);
    void StartTimer(const std::string& s);
    void RequestStop();
    void CanNotStopRound(const std::string& s);
    void GameComplete(const std::string& s);

  protected:
    void ShowRoundBoard(bool on);
    // The stop question and the how-to card belong to a running round.
    void HideRoundCards();
    void Awake() override;
    void Start() override;
    void StartGame(const std::string& data) override;
    double CloseRoomWait(int waitForEachUser) const override { return 3.0 * waitForEachUser; }
    bool BackButtonEnabled() const override { return backButtonEnable; }
    // Mode specifics.
    virtual const char* JoinEvent() const = 0;
    virtual int HintPrice() const = 0;
    virtual int HintMax() const = 0;
    virtual void RegisterModeEvents() {}
    virtual void SetInstance() = 0;
};

class NostalojiModeManager : public ClassicModeManager {
  public:
    static inline NostalojiModeManager* instance = nullptr;
    std::string TypeName() const override { return "NostalojiModeManager"; }

  protected:
    const char* JoinEvent() const override { return "JoinNostaloji"; }
    int HintPrice() const override;
    int HintMax() const override;
    void SetInstance() override { instance = this; }
    void OnDestroy() override;
};

class Nostaloji32ModeManager : public ClassicModeManager {
  public:
    static inline Nostaloji32ModeManager* instance = nullptr;
    std::string TypeName() const override { return "Nostaloji32ModeManager"; }
    // A field index as decimal text; anything else changes nothing.
    void ValidateAnswer(const std::string& data);

  protected:
    const char* JoinEvent() const override { return "JoinNostaloji32"; }
    int HintPrice() const override;
    int HintMax() const override;
    void RegisterModeEvents() override;
    void SetInstance() override { instance = this; }
    void OnDestroy() override;
};

}  // namespace Manager::Game
