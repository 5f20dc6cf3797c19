#pragma once
// The menu's view of the signed-in player: asks the server for fresh values on
// start, refreshes the profile widgets every three seconds, and answers the
// back key with the exit question.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Event.h"
#include "engine/Graphic.h"
#include "ui/CircleChart.h"

namespace Data {

class MainMenuData : public engine::Component {
  public:
    // Update only answers the back key.
    double UpdateDueIn() const override { return kOnOtherFrames; }
    struct ModeWidgets {
        UI::CircleChart* chart = nullptr;
        engine::Text *win = nullptr, *lose = nullptr, *equal = nullptr;
        engine::Text *score = nullptr, *gameCount = nullptr, *averageTime = nullptr,
                     *rank = nullptr;
        engine::Object* disableScorePanel = nullptr;
    };
    static constexpr double kRefreshSeconds = 3;

    ModeWidgets esmFamil;  // speed mode
    ModeWidgets vozoroz;   // classic mode
    engine::Text* esmfamilScores = nullptr;
    engine::Text* vozorozScores = nullptr;
    std::vector<engine::Text*> nickNames;
    engine::Button* editNickname = nullptr;
    // Plain counters; the menu's coin box takes the balance over (it clears coinText).
    engine::Text* coinText = nullptr;
    engine::Text* penText = nullptr;
    // The store whose status is asked for.
    static inline std::string store = "bazaar";

    void UserData(const std::string& data);
    void UpdateUserScoreData(const std::string& data);
    static void UpdateUserScore(const std::string& data);
    static void MarketStatusChecker(const std::string& data);
    void UpdateUserValue();
    void UpdateNickName();
    void LoadAvatar() {}
    void ChangeAvatar(int) {}

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    engine::Routine Refresh();
    void UpdateCounters();
    engine::Event<>::Token coinToken = 0;
};

}  // namespace Data
