// Mode A: two seats pair word cards of one table against the clock; a right pair earns
// points, the one with more pairs (or the same number sooner) wins.
#include <algorithm>

#include "Game.h"
#include "Log.h"
#include "Text.h"
#include "match/Matches.h"
#include "match/Room.h"

namespace devserver::match {

namespace {

// The per-seat vectors have this length, and End compares seats 0 and 1 directly.
constexpr int kSeats = 2;
// Real times count from the start and are not below 0, which leaves -1 free for a pair not found.
constexpr int64_t kNever = -1;

class ModeARoom : public Room {
  public:
    ModeARoom(Matches& m, uint64_t id) : Room(m, Mode::A, kSeats, id) {}

    void OnMessage(int seat, std::string_view name, std::string_view payload) override {
        if (name != "UpdateAnswer") {
            Log(seat, std::string(name) + " has no meaning in mode A; ignored");
            return;
        }
        Pick(seat, payload);
    }

  private:
    // This mode's waiting list uses camel-case keys and holds the receiver too.
    void SendJoinLists() override {
        for (size_t r = 0; r < seats_.size(); ++r) {
            if (seats_[r].Bot()) continue;
            Json users = Json::array();
            // k is the receiver's own numbering, itself first: for seat 1, k = 0 is seat 1 and k =
            // 1 is seat 0.
            for (int k = 0; k < int(seats_.size()); ++k) {
                int s = Abs(int(r), k);
                if (size_t(s) >= seats_.size()) continue;
                Json u;
                u["id"] = k;
                u["nickName"] = seats_[size_t(s)].nickname;
                u["avatarId"] = seats_[size_t(s)].avatar;
                u["score"] = seats_[size_t(s)].shownScore;
                users.push_back(std::move(u));
            }
            Json j;
            j["users"] = std::move(users);
            SendTo(int(r), "NewUserJoin", Dump(j));
        }
    }

    int64_t RoundMs() const { return int64_t(Rules().aRoundSeconds) * 1000; }
    int Pairs() const { return int(words_.size() / 2); }
    // Leave reads this before BotTookOver, while the row still holds only the leaver's own finds.
    int ScoreSoFar(int seat) const override {
        return Rules().aPoints * Found(seat, Now() - clockStart_);
    }

    void Begin() override {
        const auto& lists = matches_.Words().PairLists();
        if (lists.empty()) {
            Log(-1, "no pair list; mode A cannot start");
            Finish();
            return;
        }
        // A copy, because the shuffle and the cut below change it while the shared list must stay
        // whole.
        std::vector<Pair> pool = lists[Rng()() % lists.size()];
        std::shuffle(pool.begin(), pool.end(), Rng());
        // With 12 pairs in the list and 8 asked for, 8 stay; with only 5 in the list the 5 stay,
        // and no blank pair is added.
        pool.resize(std::min(pool.size(), size_t(Rules().aPairs)));
        std::vector<int> cards(pool.size() * 2);
        for (size_t i = 0; i < cards.size(); ++i) cards[i] = int(i);
        std::shuffle(cards.begin(), cards.end(), Rng());
        // cards[position] = 2 × pair + side
        words_.resize(cards.size());
        partner_.resize(cards.size());
        std::vector<int> where(cards.size());
        // Turns cards around, from card to position: cards = {2, 1, 3, 0} gives where = {3, 1, 0,
        // 2}.
        for (size_t pos = 0; pos < cards.size(); ++pos) where[size_t(cards[pos])] = int(pos);
        for (size_t pos = 0; pos < cards.size(); ++pos) {
            int c = cards[pos];
            const Pair& p = pool[size_t(c / 2)];
            words_[pos] = c % 2 == 0 ? p.first : p.second;
            // c ^ 1 flips the side and so names the other card of the pair. In the example
            // position 0 holds card 2, card 3 lies at position 2, and partner_ becomes {2, 3, 0,
            // 1}.
            partner_[pos] = where[size_t(c ^ 1)];
        }
        // Sized before the bots are planned, since PlanBot only fills in rows that exist.
        foundAt_.assign(kSeats, std::vector<int64_t>(size_t(Pairs()), kNever));
        matched_.assign(kSeats, std::vector<bool>(words_.size(), false));
        for (int s = 0; s < kSeats; ++s)
            if (seats_[size_t(s)].Bot()) PlanBot(s, 0);
        Json j;
        j["AnswerIndex"] = partner_;
        j["Words"] = words_;
        std::string keys;
        for (size_t i = 0; i < words_.size(); ++i) keys += (i ? "," : "") + words_[i];
        j["KeyboardLetters"] = keys;
        j["Level"] = 1;
        j["RoundTime"] = TimeSpanText(RoundMs());
        // The client takes its clock from "GameData", so it must come before "StartGame".
        SendAll("GameData", Dump(j));
        // running_ stays false during this pause, so a pick sent as soon as the cards arrive is
        // logged and dropped.
        Schedule(Rules().timing.dataToTimerMs, [this] {
            running_ = true;
            clockStart_ = Now();
            SendAll("StartGame", "");
            endTimer_ = Schedule(RoundMs() + Rules().timing.roundGraceMs, [this] {
                endTimer_ = 0;
                End("time is up");
            });
            // Ends the round at once when the chosen list gave no pairs, as no seat then has one
            // open.
            CheckDone();
        });
    }

    // The pair index of a card (the lower card of the two).
    int PairOf(int card) const { return std::min(card, partner_[size_t(card)]); }

    // Draws whether and when the bot finds each open pair, between 15% and 95% of the time left.
    // In a 60000 ms round taken over at 20000, a draw of 0.5 gives 20000 + 40000 × 0.55 = 42000.
    // Such times may lie ahead, so whoever reads them must compare them with the present.
    void PlanBot(int seat, int64_t from) {
        std::uniform_real_distribution<double> u(0, 1);
        int64_t span = std::max<int64_t>(1, RoundMs() - from);
        for (auto& t : foundAt_[size_t(seat)]) {
            // Keeps what the person in this seat found before leaving.
            if (t != kNever && t <= from) continue;
            t = u(Rng()) <= seats_[size_t(seat)].skill
                    ? from + int64_t(span * (0.15 + 0.8 * u(Rng())))
                    : kNever;
        }
    }

    void BotTookOver(int seat) override {
        // Nothing is dealt yet; Begin will plan for the seats that are bots by then.
        if (words_.empty()) return;
        PlanBot(seat, running_ ? Now() - clockStart_ : 0);
        CheckDone();
    }

    // Before the deal there are no rows, so someone leaving that early scores 0.
    int Found(int seat, int64_t by) const {
        if (foundAt_.empty()) return 0;
        int n = 0;
        for (int64_t t : foundAt_[size_t(seat)]) n += t != kNever && t <= by;
        return n;
    }

    // Gives 0 when nothing was found, so two seats without a pair tie on time as well.
    int64_t Last(int seat, int64_t by) const {
        int64_t last = 0;
        for (int64_t t : foundAt_[size_t(seat)])
            if (t != kNever && t <= by) last = std::max(last, t);
        return last;
    }

    void Pick(int seat, std::string_view payload) {
        if (!running_) {
            Log(seat, "UpdateAnswer outside the round ignored");
            return;
        }
        // With exceptions off, broken JSON gives a discarded value, which fails is_object() below.
        Json j = Json::parse(payload, nullptr, false);
        if (!j.is_object() || !j.contains("firstSelected") || !j.contains("secondSelected") ||
            !j["firstSelected"].is_number_integer() || !j["secondSelected"].is_number_integer()) {
            Log(seat, "UpdateAnswer malformed (" + ForLog(payload) + ") ignored");
            return;
        }
        int64_t a = j["firstSelected"].get<int64_t>(), b = j["secondSelected"].get<int64_t>();
        int64_t n = int64_t(words_.size());
        // Compared as 64-bit numbers before the casts to int, so a huge value can't wrap into a
        // real card.
        if (a < 0 || b < 0 || a >= n || b >= n || a == b) {
            Log(seat, "UpdateAnswer with cards out of range ignored");
            return;
        }
        auto& mine = matched_[size_t(seat)];
        if (mine[size_t(a)] || mine[size_t(b)]) {
            Log(seat, "UpdateAnswer with a card already paired ignored");
            return;
        }
        if (partner_[size_t(a)] != int(b)) return;  // a miss costs nothing but time
        // "GameData" tells which cards pair: a pair sooner than a person finds it is not
        // scored.
        if (!HumanPace(seat, Now() - clockStart_)) {
            Log(seat, "UpdateAnswer pair sooner than a person finds it; not scored");
            return;
        }
        mine[size_t(a)] = mine[size_t(b)] = true;
        // The column in foundAt_ is the number of lower cards before this pair's own. With
        // partner_ = {2, 3, 0, 1} the lower cards are 0 and 1; picking 3 and 1 gives PairOf 1, one
        // lower card before it, so column 1.
        int pair = 0;
        for (int c = 0; c < int(n); ++c)
            if (c < partner_[size_t(c)] && c < PairOf(int(a))) ++pair;
        foundAt_[size_t(seat)][size_t(pair)] = Now() - clockStart_;
        CheckDone();
    }

    // Ends the round when both seats have all pairs, or waits for a bot's last planned find. One
    // pair at kNever in either seat leaves the end to endTimer_.
    void CheckDone() {
        if (!running_) return;
        int64_t now = Now() - clockStart_, wait = 0;
        for (int s = 0; s < kSeats; ++s) {
            int64_t last = 0;
            for (int64_t t : foundAt_[size_t(s)]) {
                if (t == kNever) return;
                last = std::max(last, t);
            }
            if (!seats_[size_t(s)].Bot() && last > now) return;
            // A bot's last find at 42000 with the clock at 30000 gives a wait of 12000.
            wait = std::max(wait, last - now);
        }
        // Drops the timer of an earlier plan, whose id would otherwise be overwritten while it
        // still runs.
        CancelTimer(doneTimer_);
        if (wait <= 0) {
            End("every pair found");
            return;
        }
        doneTimer_ = Schedule(wait, [this] {
            doneTimer_ = 0;
            CheckDone();
        });
    }

    void End(const std::string& why) {
        // The clock and the last pair can both lead here; the first one clears running_ and the
        // other returns.
        if (!running_) return;
        int64_t by = Now() - clockStart_;
        running_ = false;
        CancelTimer(endTimer_);
        CancelTimer(doneTimer_);
        std::vector<int> score(kSeats), coins(kSeats);
        std::vector<int64_t> last(kSeats);
        for (int s = 0; s < kSeats; ++s) {
            score[size_t(s)] = Rules().aPoints * Found(s, by);
            last[size_t(s)] = Last(s, by);
        }
        bool equal = score[0] == score[1] && last[0] == last[1];
        // A tie gives 1 here, so `equal` must be asked before the winner, as is done below. With
        // equal points and last finds at 41000 and 38000, seat 1 wins.
        int winner = score[0] > score[1] || (score[0] == score[1] && last[0] < last[1]) ? 0 : 1;
        std::vector<Outcome> outcome(kSeats);
        for (int s = 0; s < kSeats; ++s) {
            outcome[size_t(s)] = equal         ? Outcome::Equal
                                 : s == winner ? Outcome::Win
                                               : Outcome::Lose;
            coins[size_t(s)] = equal         ? Rules().aEqualCoins
                               : s == winner ? Rules().aWinCoins
                                             : Rules().aLoseCoins;
            Json j;
            j["rank"] = equal ? std::string("مساوی") : RankWord(s == winner ? 0 : 1);
            j["score"] = score[size_t(s)];
            j["coin"] = coins[size_t(s)];
            SendTo(s, "GameResultData", Dump(j));
        }
        Log(-1, "round ended: " + why);
        Settle(score, outcome, coins);
        // Comes last because it clears the seats' peers, which the results above still need.
        Finish();
    }

    std::vector<std::string> words_;
    std::vector<int> partner_;
    std::vector<std::vector<int64_t>> foundAt_;  // per seat and pair, ms after the start
    std::vector<std::vector<bool>> matched_;     // per seat and card
    bool running_ = false;
    int64_t clockStart_ = 0;
    MatchTimers::Id endTimer_ = 0, doneTimer_ = 0;
};

}  // namespace

std::unique_ptr<Room> MakeModeARoom(Matches& m, uint64_t id) {
    return std::make_unique<ModeARoom>(m, id);
}

}  // namespace devserver::match
