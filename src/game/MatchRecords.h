/*
 * Gives the JSON payloads of a match a typed shape. Each record derives from Record of itself and
 * returns a tuple that pairs a JSON key with a member pointer, so key text and member name may
 * differ. ReadList is the way in: it parses a text and fills a vector of records, which the room
 * code uses for joined opponents and the score table for each seat's answers. The two position
 * records hold lists of ScoreBoardAnswer, so that record has to be declared before them.
 */
#pragma once
// The match payload records every mode shares: room seats, answers, results and the
// scoreboard. Each lists its JSON keys once; a mode's own records live in its folder.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "account/Json.h"
#include "account/SerializedData.h"
#include "net/TimeSpan.h"

namespace SerializedData {

enum class GameMode : std::int32_t { Speed = 0, Nostaloji = 1, A = 2, B = 3, Jadid = 4 };
// The value is one less than the place it names: First is 0 and Forth is 3.
enum class Rank : std::int32_t { First = 0, Second = 1, Third = 2, Forth = 3 };
enum class GameResult : std::int32_t { Win = 0, Lose = 1, Equal = 2 };
enum class GameResultAction : std::int32_t {
    WinCount = 0,
    LoseCount = 1,
    EqualCount = 2,
    GamesStarted = 3,
    GamesScore = 4,
    GamesRank = 5
};

class Opponent : public Record<Opponent> {
  public:
    // Wider than its use: NewUserJoined narrows it to int and takes it as the index into
    // userDetails.
    std::int64_t Id = 0;
    // May hold no value, so readers go through value_or before using it as a string.
    Text NickName;
    std::int32_t AvatarId = 0;
    std::int32_t Score = 0;

    // Declaring the constructor below suppresses the implicit default one, so it is asked for
    // here.
    Opponent() = default;
    Opponent(std::int64_t id, Text nickName, std::int32_t avatarId, std::int32_t score)
        : Id(id), NickName(std::move(nickName)), AvatarId(avatarId), Score(score) {}

    static constexpr auto Fields() {
        return std::tuple{Json::F("I", &Opponent::Id), Json::F("N", &Opponent::NickName),
                          Json::F("A", &Opponent::AvatarId), Json::F("S", &Opponent::Score)};
    }
};

class GameAnswerData : public Record<GameAnswerData> {
  public:
    // Inside this class the member hides the enum of the same name; here the rank is text.
    Text Rank;
    std::int32_t Score = 0;
    std::int32_t Coin = 0;

    GameAnswerData() = default;
    GameAnswerData(Text rank, std::int32_t score, std::int32_t coin)
        : Rank(std::move(rank)), Score(score), Coin(coin) {}

    static constexpr auto Fields() {
        return std::tuple{Json::F("Rank", &GameAnswerData::Rank),
                          Json::F("Score", &GameAnswerData::Score),
                          Json::F("Coin", &GameAnswerData::Coin)};
    }
};

class AnswerData : public Record<AnswerData> {
  public:
    std::int32_t Row = 0;
    Text Answer;

    AnswerData() = default;
    AnswerData(std::int32_t row, Text answer) : Row(row), Answer(std::move(answer)) {}

    static constexpr auto Fields() {
        // Short keys have a meaning only within their record: A is the answer here but the avatar
        // id in Opponent, and R is the row here but the rank in the position records.
        return std::tuple{Json::F("R", &AnswerData::Row), Json::F("A", &AnswerData::Answer)};
    }
};

// GameResultData and GameResultDataCollection live with the profile that holds them
// (account/), below this layer.

class ScoreBoardAnswer : public Record<ScoreBoardAnswer> {
  public:
    // The layouts add these up per seat, so answers of 10, 5 and 0 make a round sum of 15.
    std::int32_t Score = 0;
    Text Answer;

    ScoreBoardAnswer() = default;
    ScoreBoardAnswer(std::int32_t score, Text answer) : Score(score), Answer(std::move(answer)) {}

    static constexpr auto Fields() {
        return std::tuple{Json::F("S", &ScoreBoardAnswer::Score),
                          Json::F("A", &ScoreBoardAnswer::Answer)};
    }
};

class NostalojiUserPosition : public Record<NostalojiUserPosition> {
  public:
    // The element type carries its namespace because the member takes the same name; unqualified,
    // that name would change its meaning within the class, which C++ does not allow.
    std::vector<SerializedData::ScoreBoardAnswer> ScoreBoardAnswer;
    SerializedData::Rank Rank_ = SerializedData::Rank::First;

    NostalojiUserPosition() = default;
    NostalojiUserPosition(std::vector<SerializedData::ScoreBoardAnswer> answers,
                          SerializedData::Rank rank)
        : ScoreBoardAnswer(std::move(answers)), Rank_(rank) {}

    SerializedData::Rank Rank() const { return Rank_; }

    static constexpr auto Fields() {
        using J = NostalojiUserPosition;
        return std::tuple{Json::F("ScoreBoardAnswer", &J::ScoreBoardAnswer),
                          Json::F("R", &J::Rank_)};
    }
};

// SpeedLayout reads the answers of the first two entries; their order in the array decides the
// column.
class SpeedUserPosition : public Record<SpeedUserPosition> {
  public:
    std::vector<SerializedData::ScoreBoardAnswer> ScoreBoardAnswer;
    GameAnswerData GameResult;
    SerializedData::Rank Rank_ = SerializedData::Rank::First;

    SpeedUserPosition() = default;
    SpeedUserPosition(std::vector<SerializedData::ScoreBoardAnswer> answers,
                      GameAnswerData gameResult, SerializedData::Rank rank)
        : ScoreBoardAnswer(std::move(answers)), GameResult(std::move(gameResult)), Rank_(rank) {}

    SerializedData::Rank Rank() const { return Rank_; }

    static constexpr auto Fields() {
        using J = SpeedUserPosition;
        return std::tuple{Json::F("ScoreBoardAnswer", &J::ScoreBoardAnswer),
                          Json::F("G", &J::GameResult), Json::F("R", &J::Rank_)};
    }
};

// Reads a JSON array of records; throws ReadError when the text is not one.
template <class T>
std::vector<T> ReadList(std::string_view text) {
    std::vector<T> items;
    // The list is local, so when reading throws the caller gets nothing half filled.
    Json::ReadValue(Json::Parse(text), "", items);
    return items;
}

}  // namespace SerializedData
