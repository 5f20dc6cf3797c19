#pragma once
// The per-mode statistics of "GetUserScores", kept for the profile.
#include <optional>
#include <string>
#include <vector>

#include "account/GameResultData.h"
#include "account/User.h"

namespace Data {

struct UserScoreData {
    std::string NickName;
    std::string Answer;
    std::int32_t Score = 0;
    UserScoreData(std::string answer, std::int32_t score, std::string nickName)
        : NickName(std::move(nickName)), Answer(std::move(answer)), Score(score) {}
};

class UserScoreDataManager {
  public:
    static inline bool userScoresLoaded = false;
    // The last statistics received, also when they came before the profile.
    static inline std::optional<SerializedData::GameResultDataCollection> lastScores;

    static void UserScoresResult(const std::string& data);
    // Gives a new profile the statistics that arrived before it.
    static void ApplyTo(Types::User& user);
    static std::vector<UserScoreData> GetUserScoreData(const std::vector<std::string>& answers,
                                                       const std::vector<std::int32_t>& scores,
                                                       const std::string& nickName);
};

}  // namespace Data
