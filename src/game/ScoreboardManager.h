#pragma once
// The score table after each round: every seat's answers with their points, the
// running totals, the row-by-row reveal and the way to the end-of-match panel.
#include <array>
#include <string>
#include <vector>

#include "account/ProfileUI.h"
#include "engine/Component.h"
#include "game/MatchRecords.h"

namespace Categories {
class CategoryData;
}
namespace UI::Scoreboard {
class ScoreboardItem;
}

namespace Manager::Game {

class ScoreboardManager : public engine::Component {
  public:
    static inline ScoreboardManager* Instance = nullptr;
    static inline bool BlurCleared = false;
    // The end of the match has been announced (its result fills the end panel).
    static inline bool MatchComplete = false;

    std::vector<UI::User::UserDetail*> userDetails;
    std::vector<UI::Scoreboard::ScoreboardItem*> scoreboardItems;
    bool winOrLoose = false;

    static constexpr const char* kTotalCaption = "امتیاز";

    std::string TypeName() const override { return "ScoreboardManager"; }
    bool WantsUpdate() const override { return false; }

    UI::Scoreboard::ScoreboardItem* GetItem(int index) const;
    void SetOpponentAvatar(int id, int avatarId, const std::string& nickName);
    void ToBeDisplayed();
    void CLearBlurOrShowEndGameResult();
    void ShowPanelEndLevel();
    // The last row has been lit for ten seconds.
    void RevealEnded();

    // "{answer} {score}" with the answer's surrounding NULs removed (empty when absent).
    static std::string CellText(const SerializedData::ScoreBoardAnswer& a);
    // Fills the classic table (7 rows, 4 seats, totals in row 7) and adds each seat's
    // round sum to its running total. A short payload leaves the missing cells empty.
    void ClassicLayout(const std::string& payload, const Categories::CategoryData* round,
                       std::array<int, 4>& totals, float& currentRound);
    // The speed table: 5 rows, 2 seats, the round's sums in row 5.
    void SpeedLayout(const std::string& payload, const Categories::CategoryData* round);

  protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Manager::Game
