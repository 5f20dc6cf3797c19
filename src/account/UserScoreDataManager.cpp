/*
 * Keeps the latest score statistics and copies them into the profile, whichever of the two arrives
 * first. A reply is applied at once when a profile exists; otherwise it waits in lastScores for
 * ApplyTo.
 */
#include "account/UserScoreDataManager.h"

#include "account/Account.h"
#include "account/DataManager.h"
#include "account/Loading.h"
#include "engine/Log.h"

namespace Data {

void UserScoreDataManager::UserScoresResult(const std::string& data) {
    try {
        // When Read throws, lastScores is still untouched, so a bad reply keeps the earlier
        // statistics.
        auto scores = SerializedData::Json::Read<SerializedData::GameResultDataCollection>(data);
        lastScores = scores;
        if (DataManager::User) ApplyTo(*DataManager::User);
        // Later replies refresh the statistics too, but the 0.2 of loading progress is added once.
        if (!userScoresLoaded) {
            userScoresLoaded = true;
            if (auto* l = Initialize::Loading::Instance) l->Add(0.2f);
            engine::Log::Info("User score received.");
        }
    } catch (const std::exception& e) {
        Server::Account::StartupReplyFailed("05", e.what(), "امتیازهای تو");
    }
}

void UserScoreDataManager::ApplyTo(Types::User& user) {
    if (!lastScores) return;
    user.GameResultSpeedMode = lastScores->SpeedMode;
    user.GameResultNostalojiMode = lastScores->NostalojiMode;
}

std::vector<UserScoreData> UserScoreDataManager::GetUserScoreData(
    const std::vector<std::string>& answers, const std::vector<std::int32_t>& scores,
    const std::string& nickName) {
    std::vector<UserScoreData> out;
    out.reserve(scores.size());
    // The scores set the length: 3 scores with 2 answers give a third row with an empty answer.
    for (std::size_t i = 0; i < scores.size(); ++i)
        out.emplace_back(i < answers.size() ? answers[i] : std::string(), scores[i], nickName);
    return out;
}

}  // namespace Data
