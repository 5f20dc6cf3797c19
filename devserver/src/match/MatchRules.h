// The match rules read from data/matches.json: timers (normal and --fast), points,
// coins and the bots' names and habits.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "match/Bots.h"

namespace devserver::match {

enum class Mode { Classic, Classic32, Speed, A, B };
// The statistics mode of the wire (`GameMode`): classic-32 counts as classic.
int StatsMode(Mode m);
const char* ModeName(Mode m);

struct Timing {
    int64_t humanWaitMs = 4000, botArrivalMs = 1500, readyToStartMs = 1000,
            startToFirstRoundMs = 1500, panelToChooserMs = 300, botChooseMinMs = 1500,
            botChooseMaxMs = 4000, letterToDataMs = 3000, dataToTimerMs = 1000, roundGraceMs = 1000,
            scoreboardPauseMs = 12000, completePauseMs = 3000;
    // The quickest a person answers: the first answer of a round no sooner than
    // `firstAnswerMs` after its start, the next ones `answerGapMs` apart. An answer sooner
    // than that (a script reading the accepted words out of the round's data) is not paid.
    int64_t firstAnswerMs = 3000, answerGapMs = 1000;
};

struct MatchRules {
    nlohmann::json doc;  // the whole file, for the word lists
    Timing timing;
    bool fast = false;

    int classicCategories = 7, classicRoundSeconds = 90, chooseSeconds = 10;
    int uniquePoints = 10, sharedPoints = 5;
    std::vector<int> coinsByRank{40, 20, 10, 5};
    size_t maxAnswerChars = 40;

    int speedRows = 5, speedHelps = 3, speedRoundSeconds = 60, speedPoints = 10;
    int speedWinCoins = 20, speedEqualCoins = 10, speedLoseCoins = 5;

    int aPairs = 5, aRoundSeconds = 60, aPoints = 10;
    int aWinCoins = 20, aEqualCoins = 10, aLoseCoins = 5, aPens = 0;

    int bRows = 5, bHelps = 3, bRoundSeconds = 90, bPoints = 15, bCoinsPerRow = 4,
        bFullSheetCoins = 10, bPens = 1;
    // Mode B opens after `bWinsToOpen` mode-A wins on the server's day and allows
    // `bPlaysPerDay` plays a day.
    int bWinsToOpen = 5, bPlaysPerDay = 3;

    std::vector<std::string> botNames;
    int botAvatarMax = 23;
    double skillMin = 0.45, skillMax = 0.9;  // speed, A and B: share of rows or pairs
    // Classic bots: the levels rooms seat them at, what all levels share, and the factor
    // on their times (below 1 with the fast timers, in step with the round).
    std::vector<BotLevel> botLevels;
    BotHabits botHabits;
    double botTimeScale = 1;
    // The level a bot that takes over a leaver's seat plays at.
    size_t MiddleLevel() const { return botLevels.size() / 2; }

    // Throws std::runtime_error naming the bad entry. With `fast` the "fastTiming"
    // block replaces the timers and the round times.
    static MatchRules FromJson(const nlohmann::json& doc, bool fast);
    static MatchRules Load(const std::string& path, bool fast);
};

}  // namespace devserver::match
