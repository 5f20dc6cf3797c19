#include "social/LeaderBoardReward.h"

#include "account/DataManager.h"

namespace Social {

void LeaderBoardReward::Show() {
    const auto& reward = Data::DataManager::LeaderBoardReward;
    // A missing key leaves the text as it was.
    if (auto it = reward.find("SpeedMode"); it != reward.end() && textSpeedReward)
        textSpeedReward->SetText(it->second);
    if (auto it = reward.find("NostalojiMode"); it != reward.end() && textNostalojiReward)
        textNostalojiReward->SetText(it->second);
}

}  // namespace Social
