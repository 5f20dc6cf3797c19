/*
 * Turns the match rules JSON into a checked MatchRules, and maps modes to their statistics numbers
 * and log names. Load parses the file and hands it to FromJson, which reads one section after
 * another through small helpers that supply a default for an absent key and throw on a bad value.
 * The fast block is applied last, over the normal values, because it builds on them.
 */
#include "match/MatchRules.h"

#include <fstream>
#include <stdexcept>
#include <tuple>

namespace devserver::match {

// Matches looks up stored entries by these numbers, so changing one would separate a mode from its
// earlier rows.
int StatsMode(Mode m) {
    switch (m) {
        case Mode::Speed:
            return 0;
        case Mode::Classic:
        case Mode::Classic32:
            return 1;
        case Mode::A:
            return 2;
        case Mode::B:
            return 3;
    }
    // Reached only by a value outside the enum. The switch has no default, which lets a compiler
    // warn about a mode added without a case.
    return 1;
}

const char* ModeName(Mode m) {
    switch (m) {
        case Mode::Classic:
            return "classic";
        case Mode::Classic32:
            return "classic-32";
        case Mode::Speed:
            return "speed";
        case Mode::A:
            return "A";
        case Mode::B:
            return "B";
    }
    return "?";
}

namespace {

using nlohmann::json;

// Both bounds are allowed, and the default is returned without a range check. A number written as
// 5.0 is refused, since the JSON library holds it as a float.
int Int(const json& j, const char* key, int def, int lo, int hi) {
    if (!j.contains(key)) return def;
    if (!j[key].is_number_integer()) throw std::runtime_error(std::string(key) + ": not a number");
    // Read as 64 bits so the range check sees the real value: 3000000000 is refused here instead
    // of being narrowed to some other int first.
    int64_t v = j[key].get<int64_t>();
    if (v < lo || v > hi) throw std::runtime_error(std::string(key) + ": out of range");
    return int(v);
}

double Real(const json& j, const char* key, double def) {
    if (!j.contains(key)) return def;
    // Whole numbers pass too, so a share may be written as 0 or 1.
    if (!j[key].is_number()) throw std::runtime_error(std::string(key) + ": not a number");
    double v = j[key].get<double>();
    if (v < 0 || v > 1) throw std::runtime_error(std::string(key) + ": not between 0 and 1");
    return v;
}

// [min, max] seconds.
std::pair<double, double> Seconds(const json& j, const char* key, std::pair<double, double> def) {
    if (!j.contains(key)) return def;
    const json& v = j[key];
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        throw std::runtime_error(std::string(key) + ": [min, max] seconds");
    double lo = v[0].get<double>(), hi = v[1].get<double>();
    // Equal ends are fine and give a fixed time: [5, 5] passes, while [6, 5] and [0, 3601] throw.
    if (lo < 0 || hi < lo || hi > 3600)
        throw std::runtime_error(std::string(key) + ": 0 <= min <= max <= 3600");
    return {lo, hi};
}

std::vector<BotLevel> ReadLevels(const json& bots) {
    std::vector<BotLevel> levels;
    const json list = bots.value("levels", json::array());
    // Levels have no built-in default, so a missing list fails just like an empty one.
    if (!list.is_array() || list.empty()) throw std::runtime_error("bots.levels: at least one");
    double weights = 0;
    for (const json& l : list) {
        if (!l.is_object()) throw std::runtime_error("bots.levels: objects");
        // Starts from BotLevel's own defaults, and each optional key below passes the current
        // field as its default, so an absent key leaves the field as it is. Only the weight is
        // required.
        BotLevel b;
        b.name = l.value("name", std::string());
        if (!l.contains("weight") || !l["weight"].is_number() || l["weight"].get<double>() < 0)
            throw std::runtime_error("bots.levels." + b.name + ".weight: a number from 0");
        b.weight = l["weight"].get<double>();
        weights += b.weight;
        b.share = Real(l, "share", b.share);
        std::tie(b.firstMinS, b.firstMaxS) = Seconds(l, "firstSeconds", {b.firstMinS, b.firstMaxS});
        std::tie(b.wordMinS, b.wordMaxS) = Seconds(l, "wordSeconds", {b.wordMinS, b.wordMaxS});
        b.wrongShare = Real(l, "wrongShare", b.wrongShare);
        b.commonShare = Real(l, "commonShare", b.commonShare);
        levels.push_back(std::move(b));
    }
    // Weights need not add up to 1, but the sum must be positive: 0 and 3 pass, 0 and 0 do not.
    if (weights <= 0) throw std::runtime_error("bots.levels: some weight above 0");
    return levels;
}

// Every default is the value already in `out`, so a second call layers over the first. If "timing"
// sets humanWaitMs to 5000 and "fastTiming" leaves it out, it stays 5000.
void ReadTiming(const json& t, Timing& out) {
    constexpr int kMax = 600000;
    out.humanWaitMs = Int(t, "humanWaitMs", int(out.humanWaitMs), 0, kMax);
    out.botArrivalMs = Int(t, "botArrivalMs", int(out.botArrivalMs), 0, kMax);
    out.readyToStartMs = Int(t, "readyToStartMs", int(out.readyToStartMs), 0, kMax);
    out.startToFirstRoundMs = Int(t, "startToFirstRoundMs", int(out.startToFirstRoundMs), 0, kMax);
    out.panelToChooserMs = Int(t, "panelToChooserMs", int(out.panelToChooserMs), 0, kMax);
    out.botChooseMinMs = Int(t, "botChooseMinMs", int(out.botChooseMinMs), 0, kMax);
    out.botChooseMaxMs = Int(t, "botChooseMaxMs", int(out.botChooseMaxMs), 0, kMax);
    out.letterToDataMs = Int(t, "letterToDataMs", int(out.letterToDataMs), 0, kMax);
    out.dataToTimerMs = Int(t, "dataToTimerMs", int(out.dataToTimerMs), 0, kMax);
    out.roundGraceMs = Int(t, "roundGraceMs", int(out.roundGraceMs), 0, kMax);
    out.scoreboardPauseMs = Int(t, "scoreboardPauseMs", int(out.scoreboardPauseMs), 0, kMax);
    out.completePauseMs = Int(t, "completePauseMs", int(out.completePauseMs), 0, kMax);
    out.firstAnswerMs = Int(t, "firstAnswerMs", int(out.firstAnswerMs), 0, kMax);
    out.answerGapMs = Int(t, "answerGapMs", int(out.answerGapMs), 0, kMax);
    // Checked once both are settled, as a block may give only one of them: a minimum of 5000
    // against the standing maximum of 4000 throws.
    if (out.botChooseMaxMs < out.botChooseMinMs)
        throw std::runtime_error("botChooseMaxMs below botChooseMinMs");
}

}  // namespace

MatchRules MatchRules::FromJson(const json& doc, bool fast) {
    MatchRules r;
    // The whole document is kept because other parts read their own sections from it, such as
    // "jadid" in Matches and the word lists.
    r.doc = doc;
    r.fast = fast;
    // A missing section is read as an empty object, so all its keys take their defaults. Only
    // "bots" cannot be left out, as its names and levels have none.
    ReadTiming(doc.value("timing", json::object()), r.timing);
    const json c = doc.value("classic", json::object());
    r.classicCategories = Int(c, "categories", 7, 1, 12);
    r.classicRoundSeconds = Int(c, "roundSeconds", 90, 1, 3600);
    r.chooseSeconds = Int(c, "chooseSeconds", 10, 1, 600);
    r.uniquePoints = Int(c, "uniquePoints", 10, 0, 1000);
    r.sharedPoints = Int(c, "sharedPoints", 5, 0, 1000);
    r.maxAnswerChars = size_t(Int(c, "maxAnswerChars", 40, 1, 1000));
    if (c.contains("coinsByRank")) {
        // A given list replaces the default instead of adding to it, and must hold exactly four
        // entries, so a shorter one is not filled up from the default.
        r.coinsByRank.clear();
        for (const auto& v : c["coinsByRank"]) r.coinsByRank.push_back(v.get<int>());
        if (r.coinsByRank.size() != 4) throw std::runtime_error("coinsByRank: four places");
    }
    const json s = doc.value("speed", json::object());
    r.speedRows = Int(s, "rows", 5, 1, 10);
    r.speedHelps = Int(s, "helps", 3, 0, 20);
    r.speedRoundSeconds = Int(s, "roundSeconds", 60, 1, 3600);
    r.speedPoints = Int(s, "pointsPerRow", 10, 0, 1000);
    r.speedWinCoins = Int(s, "coinsWin", 20, 0, 100000);
    r.speedEqualCoins = Int(s, "coinsEqual", 10, 0, 100000);
    r.speedLoseCoins = Int(s, "coinsLose", 5, 0, 100000);
    const json a = doc.value("modeA", json::object());
    r.aPairs = Int(a, "pairs", 5, 2, 16);
    r.aRoundSeconds = Int(a, "roundSeconds", 60, 1, 3600);
    r.aPoints = Int(a, "pointsPerPair", 10, 0, 1000);
    r.aWinCoins = Int(a, "coinsWin", 20, 0, 100000);
    r.aEqualCoins = Int(a, "coinsEqual", 10, 0, 100000);
    r.aLoseCoins = Int(a, "coinsLose", 5, 0, 100000);
    r.aPens = Int(a, "pens", 0, 0, 100);
    const json b = doc.value("modeB", json::object());
    r.bRows = Int(b, "rows", 5, 1, 10);
    r.bHelps = Int(b, "helps", 3, 0, 20);
    r.bRoundSeconds = Int(b, "roundSeconds", 90, 1, 3600);
    r.bPoints = Int(b, "pointsPerRow", 15, 0, 1000);
    r.bCoinsPerRow = Int(b, "coinsPerRow", 4, 0, 100000);
    r.bFullSheetCoins = Int(b, "fullSheetCoins", 10, 0, 100000);
    r.bPens = Int(b, "pens", 1, 0, 100);
    r.bWinsToOpen = Int(b, "winsToOpen", 5, 0, 1000);
    r.bPlaysPerDay = Int(b, "playsPerDay", 3, 0, 1000);
    const json bots = doc.value("bots", json::object());
    for (const auto& n : bots.value("names", json::array()))
        r.botNames.push_back(n.get<std::string>());
    // The list starts empty, so the file itself has to supply the names.
    if (r.botNames.size() < 4) throw std::runtime_error("bots.names: at least four");
    r.botAvatarMax = Int(bots, "avatarMax", 23, 0, 255);
    r.skillMin = Real(bots, "skillMin", 0.45);
    r.skillMax = Real(bots, "skillMax", 0.9);
    // Compared after both are read, so a file that sets only skillMin to 0.95 fails against the
    // default maximum of 0.9.
    if (r.skillMax < r.skillMin) throw std::runtime_error("bots.skillMax below skillMin");
    r.botLevels = ReadLevels(bots);
    r.botHabits.skipShare = Real(bots, "skipShare", r.botHabits.skipShare);
    std::tie(r.botHabits.stopMinS, r.botHabits.stopMaxS) =
        Seconds(bots, "stopSeconds", {r.botHabits.stopMinS, r.botHabits.stopMaxS});
    if (fast) {
        const json f = doc.value("fastTiming", json::object());
        ReadTiming(f, r.timing);
        // The scale has to be worked out before the round times are overwritten, as it divides by
        // the normal classic round. A fast round of 2 against 90 gives about 0.022; after the
        // overwrite it would always be 1.
        int round = Int(f, "roundSeconds", 2, 1, 3600);
        // Classic bots keep their pace relative to the round.
        r.botTimeScale = double(round) / r.classicRoundSeconds;
        r.classicRoundSeconds = r.speedRoundSeconds = r.aRoundSeconds = r.bRoundSeconds = round;
        // The fast default is 1 second, not the value read from "classic", unlike the timers
        // above, which keep theirs.
        r.chooseSeconds = Int(f, "chooseSeconds", 1, 1, 600);
    }
    return r;
}

// Only a file that cannot be opened gets the message with the path; malformed JSON throws the
// parser's own exception.
MatchRules MatchRules::Load(const std::string& path, bool fast) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    return FromJson(json::parse(in), fast);
}

}  // namespace devserver::match
