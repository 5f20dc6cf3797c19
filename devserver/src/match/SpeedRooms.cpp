// The speed mode (two seats, one round on speed-format data) and mode B (one player
// against the clock on the same kind of data).
#include <algorithm>

#include "Game.h"
#include "Log.h"
#include "Text.h"
#include "match/Matches.h"
#include "match/Room.h"
#include "match/SpeedRound.h"

namespace devserver::match {

namespace {

// Solve times count from 0, so -1 can't be mistaken for one.
constexpr int64_t kUnsolved = -1;

// What both modes share: the round, who solved which row when, bots solving over time.
class SpeedBase : public Room {
  public:
    SpeedBase(Matches& m, Mode mode, int seats, uint64_t id, int rows, int helps)
        : Room(m, mode, seats, id), rowCount_(rows), helpCount_(helps) {}

  protected:
    // The tables take their size from seats_ and the new round, so this may run only once the
    // seats are filled, as they are in Begin.
    bool MakeRound() {
        auto r = BuildSpeedRound(matches_.Words(), Rng(), rowCount_, helpCount_);
        if (!r) {
            Log(-1, "no speed round can be built from the word lists");
            return false;
        }
        round_ = std::move(*r);
        solvedAt_.assign(seats_.size(), std::vector<int64_t>(round_.rows.size(), kUnsolved));
        answer_.assign(seats_.size(), std::vector<std::string>(round_.rows.size()));
        // Bots get their solve times now, though the moments lie ahead of the clock.
        for (size_t s = 0; s < seats_.size(); ++s)
            if (seats_[s].Bot()) PlanBot(int(s), 0);
        return true;
    }

    virtual int64_t RoundMs() const = 0;
    virtual void End(const std::string& why) = 0;

    void StartClock() {
        running_ = true;
        clockStart_ = Now();
        // The client is told RoundMs() without the grace, so an answer sent in the last moment
        // still has time to arrive.
        endTimer_ = Schedule(RoundMs() + Rules().timing.roundGraceMs, [this] {
            endTimer_ = 0;
            End("time is up");
        });
    }

    // Gives 0 before the clock starts and again after Stopped, so the end time must be read before
    // stopping.
    int64_t Elapsed() const { return running_ ? Now() - clockStart_ : 0; }

    // Builds and sends the round, then after the settings' pause starts the clock and tells
    // it with `clockSignal`. `endIfDone`: rows solved before the clock count at once.
    void DealRound(const char* clockSignal, bool endIfDone) {
        if (!MakeRound()) {
            Finish();
            return;
        }
        SendAll("GameData", Dump(round_.ToJson(1, RoundMs())));
        Schedule(Rules().timing.dataToTimerMs, [this, clockSignal, endIfDone] {
            // The clock runs before the signal goes out, so an answer to the signal is timed from
            // the real start.
            StartClock();
            SendAll(clockSignal, "");
            if (endIfDone) CheckDone();
        });
    }

    // A bot solves each row with its skill as the chance, at a moment of the round.
    void PlanBot(int seat, int64_t from) {
        std::uniform_real_distribution<double> u(0, 1);
        int64_t span = std::max<int64_t>(1, RoundMs() - from);
        for (size_t row = 0; row < round_.rows.size(); ++row) {
            // Rows the person solved before leaving keep their time and word.
            if (solvedAt_[size_t(seat)][row] != kUnsolved && solvedAt_[size_t(seat)][row] <= from)
                continue;
            solvedAt_[size_t(seat)][row] = kUnsolved;
            // A skill of 0.7 leaves about three rows in ten open. One open row is enough to make
            // the round last until endTimer_.
            if (u(Rng()) > seats_[size_t(seat)].skill) continue;
            solvedAt_[size_t(seat)][row] = from + int64_t(span * (0.2 + 0.75 * u(Rng())));
            // Stored together with the planned time; Solved decides later whether the moment was
            // reached.
            answer_[size_t(seat)][row] = round_.rows[row].expected;
        }
    }

    void BotTookOver(int seat) override {
        // Without a round there is nothing to plan yet, and MakeRound will plan for this seat.
        // Between deal and clock Elapsed() is 0, so the plan covers the whole round.
        if (round_.rows.empty()) return;
        PlanBot(seat, Elapsed());
        CheckDone();
    }

    // The comparison with `by` hides a bot's planned solves that have not come yet.
    bool Solved(int seat, size_t row, int64_t by) const {
        int64_t t = solvedAt_[size_t(seat)][row];
        return t != kUnsolved && t <= by;
    }

    int SolvedCount(int seat, int64_t by) const {
        int n = 0;
        for (size_t r = 0; r < round_.rows.size(); ++r) n += Solved(seat, r, by);
        return n;
    }

    // Gives 0 when nothing was solved, which the tie test in SpeedRoom relies on.
    int64_t LastSolve(int seat, int64_t by) const {
        int64_t last = 0;
        for (size_t r = 0; r < round_.rows.size(); ++r)
            if (Solved(seat, r, by)) last = std::max(last, solvedAt_[size_t(seat)][r]);
        return last;
    }

    // The round ends once every seat has solved every row; bots that will finish
    // later get a timer for that moment.
    void CheckDone() {
        if (!running_) return;
        int64_t now = Elapsed();
        int64_t wait = 0;
        for (size_t s = 0; s < seats_.size(); ++s) {
            int64_t last = 0;
            for (size_t r = 0; r < round_.rows.size(); ++r) {
                int64_t t = solvedAt_[s][r];
                if (t == kUnsolved) return;  // waits for the clock
                last = std::max(last, t);
            }
            if (!seats_[s].Bot() && last > now) return;
            // A person's solves are stored at the current moment, so only a bot's can lie ahead: a
            // last solve at 60000 with the clock at 45000 gives a wait of 15000.
            wait = std::max(wait, last - now);
        }
        // A bot that took over may have changed the plan, so the old timer goes before a new one
        // is set.
        CancelTimer(doneTimer_);
        if (wait <= 0) {
            End("every row solved");
            return;
        }
        doneTimer_ = Schedule(wait, [this] {
            doneTimer_ = 0;
            CheckDone();
        });
    }

    void Solve(int seat, int64_t row, const std::string& text, const char* event) {
        // The fields take letters from "GameData" on; until the clock runs that is moment 0.
        if (round_.rows.empty() || ended_) {
            Log(seat, std::string(event) + " outside the round ignored");
            return;
        }
        if (row < 0 || row >= int64_t(round_.rows.size())) {
            Log(seat, std::string(event) + " for row " + std::to_string(row) +
                          " that does not exist ignored");
            return;
        }
        // A repeat keeps the first time and word, and stops here before it could move the seat's
        // pace mark.
        if (solvedAt_[size_t(seat)][size_t(row)] != kUnsolved) return;  // already solved
        // Also before the pace test, so a wrong word doesn't delay the right one that follows.
        if (!round_.Solves(size_t(row), text)) {
            Log(seat, std::string(event) + " with a word not accepted for row " +
                          std::to_string(row) + " ignored");
            return;
        }
        // The round's data carries every accepted word: a row sooner than a person can
        // type it is not scored, and the field may send it again later.
        if (!seats_[size_t(seat)].Bot() && !HumanPace(seat, Elapsed())) {
            Log(seat, std::string(event) + " for row " + std::to_string(row) +
                          " sooner than a person answers; not scored");
            return;
        }
        // The time decides ties, and the text is what the scoreboard shows.
        solvedAt_[size_t(seat)][size_t(row)] = Elapsed();
        answer_[size_t(seat)][size_t(row)] = text;
        CheckDone();
    }

    // Works from the end timer's own callback too: that has set its id to 0, which CancelTimer
    // skips.
    void Stopped() {
        running_ = false;
        CancelTimer(endTimer_);
        CancelTimer(doneTimer_);
    }

    int rowCount_, helpCount_;
    SpeedRound round_;
    std::vector<std::vector<int64_t>> solvedAt_;  // ms after the clock started
    std::vector<std::vector<std::string>> answer_;
    bool running_ = false;
    bool ended_ = false;
    int64_t clockStart_ = 0;
    MatchTimers::Id endTimer_ = 0, doneTimer_ = 0;
};

// Cells as the client sends them, without the NULs of empty cells and the spaces.
std::string CellsText(const std::string& cells) {
    std::string out;
    for (char c : cells)
        if (c != '\0' && c != ' ') out += c;
    return out;
}

class SpeedRoom : public SpeedBase {
  public:
    // The counts are read through `m` because Rules() needs matches_, which isn't set until the
    // base is built from these arguments.
    SpeedRoom(Matches& m, uint64_t id)
        : SpeedBase(m, Mode::Speed, 2, id, m.Rules().speedRows, m.Rules().speedHelps) {}

    void OnMessage(int seat, std::string_view name, std::string_view payload) override {
        if (name == "UpdateAnswer") {
            Json j = Json::parse(payload, nullptr, false);
            // The tests stop at the first failure, so get() meets only values of the right type.
            // The size is in bytes, up to 4 for a UTF-8 character, and still includes the NULs and
            // spaces removed below.
            if (!j.is_object() || !j.contains("R") || !j["R"].is_number_integer() ||
                !j.contains("A") || !j["A"].is_string() ||
                j["A"].get<std::string>().size() > 4 * Rules().maxAnswerChars) {
                Log(seat, "UpdateAnswer malformed (" + ForLog(payload) + ") ignored");
                return;
            }
            Solve(seat, j["R"].get<int64_t>(), CellsText(j["A"].get<std::string>()),
                  "UpdateAnswer");
            return;
        }
        if (name == "UseHint") return Hint(seat);
        Log(seat, std::string(name) + " has no meaning in the speed mode; ignored");
    }

  private:
    int64_t RoundMs() const override { return int64_t(Rules().speedRoundSeconds) * 1000; }
    int ScoreSoFar(int seat) const override {
        return Rules().speedPoints * SolvedCount(seat, Elapsed());
    }

    // StartGame comes first here; the round's data and then StartTimer follow, each after its own
    // pause.
    void Begin() override {
        SendAll("StartGame", "");
        Schedule(Rules().timing.startToFirstRoundMs, [this] { DealRound("StartTimer", true); });
    }

    // Only charges and counts. With a limit of 3, the fourth hint of a seat is refused.
    void Hint(int seat) {
        if (round_.rows.empty()) {
            Log(seat, "UseHint before the round ignored");
            return;
        }
        ChargeHint(seat, matches_.Setting("SMH", 20), matches_.Setting("SMMHC", 3),
                   hints_[size_t(seat)], 0, "match");
    }

    void End(const std::string& why) override {
        if (ended_) return;
        ended_ = true;
        // Read before Stopped, after which Elapsed() is 0 and later solves would no longer count.
        int64_t by = Elapsed();
        Stopped();
        std::vector<int> points(2), coins(2);
        std::vector<int64_t> last(2);
        for (int s = 0; s < 2; ++s) {
            points[size_t(s)] = Rules().speedPoints * SolvedCount(s, by);
            last[size_t(s)] = LastSolve(s, by);
        }
        // More points win; equal points go to the one who finished first.
        std::vector<int> rank(2, 0);
        // Two seats that solved nothing have 0 points and a last time of 0 each, so they end
        // equal.
        bool equal = points[0] == points[1] && last[0] == last[1];
        if (!equal) {
            // At 60 points each with last solves at 41000 and 38000 this is false, so seat 0 gets
            // rank 1 and seat 1 keeps rank 0.
            bool zeroWins = points[0] > points[1] || (points[0] == points[1] && last[0] < last[1]);
            rank[zeroWins ? 1 : 0] = 1;
        }
        std::vector<Outcome> outcome(2);
        for (int s = 0; s < 2; ++s) {
            outcome[size_t(s)] = equal                  ? Outcome::Equal
                                 : rank[size_t(s)] == 0 ? Outcome::Win
                                                        : Outcome::Lose;
            coins[size_t(s)] = equal                  ? Rules().speedEqualCoins
                               : rank[size_t(s)] == 0 ? Rules().speedWinCoins
                                                      : Rules().speedLoseCoins;
        }
        for (int r = 0; r < 2; ++r) {
            if (seats_[size_t(r)].Bot()) continue;
            Json board = Json::array();
            for (int k = 0; k < 2; ++k) {
                // Puts the receiver's own column first: seat 1 gets seat 1 and then seat 0.
                int s = Abs(r, k);
                Json pos;
                pos["ScoreBoardAnswer"] = Json::array();
                for (size_t row = 0; row < round_.rows.size(); ++row) {
                    Json a;
                    bool ok = Solved(s, row, by);
                    a["S"] = ok ? Rules().speedPoints : 0;
                    // A word planned for a moment the round didn't reach shows as null with 0
                    // points.
                    a["A"] = ok ? Json(answer_[size_t(s)][row]) : Json(nullptr);
                    pos["ScoreBoardAnswer"].push_back(std::move(a));
                }
                Json g;
                g["Rank"] = equal ? std::string("مساوی") : RankWord(rank[size_t(s)]);
                g["Score"] = points[size_t(s)];
                g["Coin"] = coins[size_t(s)];
                pos["G"] = std::move(g);
                pos["R"] = rank[size_t(s)];
                board.push_back(std::move(pos));
            }
            SendTo(r, "Scoreboard", Dump(board));
        }
        Log(-1, "round ended: " + why);
        Settle(points, outcome, coins);
        // Follows the boards and Settle, which send to peers that this clears.
        Finish();
    }

    std::vector<int> hints_ = std::vector<int>(2, 0);
};

// With one seat the room is full at its first person, so no bot joins, and when that person
// leaves, Room::Leave finishes the room.
class ModeBRoom : public SpeedBase {
  public:
    ModeBRoom(Matches& m, uint64_t id)
        : SpeedBase(m, Mode::B, 1, id, m.Rules().bRows, m.Rules().bHelps) {}

    void OnMessage(int seat, std::string_view name, std::string_view payload) override {
        if (name != "UpdateAnswer") {
            Log(seat, std::string(name) + " has no meaning in mode B; ignored");
            return;
        }
        Json j = Json::parse(payload, nullptr, false);
        if (!j.is_object() || !j.contains("row") || !j["row"].is_number_integer() ||
            !j.contains("answer") || !j["answer"].is_string() ||
            j["answer"].get<std::string>().size() > 4 * Rules().maxAnswerChars) {
            Log(seat, "UpdateAnswer malformed (" + ForLog(payload) + ") ignored");
            return;
        }
        // The text is passed on as sent, without the stripping the speed mode gives its cells.
        Solve(seat, j["row"].get<int64_t>(), j["answer"].get<std::string>(), "UpdateAnswer");
    }

  private:
    int64_t RoundMs() const override { return int64_t(Rules().bRoundSeconds) * 1000; }
    int ScoreSoFar(int seat) const override {
        return Rules().bPoints * SolvedCount(seat, Elapsed());
    }

    // The clock of mode B starts with "StartGame", so the round comes first.
    void Begin() override { DealRound("StartGame", false); }

    void End(const std::string& why) override {
        if (ended_) return;
        ended_ = true;
        // Taken while the clock still runs, for the same reason as in the speed mode.
        int64_t by = Elapsed();
        Stopped();
        int solved = SolvedCount(0, by);
        bool full = solved == int(round_.rows.size());
        int score = Rules().bPoints * solved;
        // With 2 coins a row and 10 for a full sheet, 5 of 6 rows give 10 and all 6 give 12 + 10 =
        // 22.
        int coin = Rules().bCoinsPerRow * solved + (full ? Rules().bFullSheetCoins : 0);
        Json j;
        j["score"] = score;
        j["coin"] = coin;
        SendTo(0, "Scoreboard", Dump(j));
        Log(-1, "sheet ended: " + why);
        // One element each, for the one seat. Only a full sheet is a win, whatever the points.
        Settle({score}, {full ? Outcome::Win : Outcome::Lose}, {coin});
        Finish();
    }
};

}  // namespace

std::unique_ptr<Room> MakeSpeedRoom(Matches& m, uint64_t id) {
    return std::make_unique<SpeedRoom>(m, id);
}

std::unique_ptr<Room> MakeModeBRoom(Matches& m, uint64_t id) {
    return std::make_unique<ModeBRoom>(m, id);
}

}  // namespace devserver::match
