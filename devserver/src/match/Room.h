// One match room: its seats (people or bots), per-receiver seat numbers, the timers it
// owns, entry with pens, leavers replaced by bots, and the results at the end. Each mode
// derives from it.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Hub.h"
#include "match/MatchRecords.h"
#include "match/MatchRules.h"
#include "match/MatchTimers.h"

namespace devserver::match {

class Matches;
using Json = nlohmann::ordered_json;

struct Seat {
    Peer* peer = nullptr;  // null once the seat is a bot
    int64_t userId = 0;    // 0 for a bot that never was a person
    std::string nickname;
    int avatar = 0;
    int shownScore = 0;     // the badge's score
    bool entered = false;   // paid and recorded; a result is owed
    bool closed = false;    // the result is written
    double skill = 0.7;     // share of rows a bot answers (speed, A, B)
    int level = -1;         // classic bot level; -1 (a leaver's seat) plays the middle one
    bool tookPart = false;  // the person sent a room event after the start
    bool Bot() const { return peer == nullptr; }
};

class Room {
  public:
    Room(Matches& matches, Mode mode, int capacity, uint64_t id);
    virtual ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    Mode GetMode() const { return mode_; }
    uint64_t Id() const { return id_; }
    bool Started() const { return started_; }
    bool Finished() const { return finished_; }
    bool Full() const { return int(seats_.size()) == capacity_; }
    int Capacity() const { return capacity_; }
    const std::vector<Seat>& Seats() const { return seats_; }
    int SeatOf(const Peer& p) const;
    int Humans() const;

    void AddHuman(Peer& p);
    // The player left ("ExitRoom" or a lost connection): a bot takes the seat.
    void Leave(Peer& p, const char* why);
    // A message for this room from the player at `seat`.
    virtual void OnMessage(int seat, std::string_view name, std::string_view payload) = 0;
    // The person at `seat` sent a room event of the started match.
    void Heard(int seat) { seats_[size_t(seat)].tookPart = true; }

  protected:
    // The seat of `seat` as the client at `receiver` numbers it (itself at 0).
    int Rel(int receiver, int seat) const { return (seat - receiver + capacity_) % capacity_; }
    int Abs(int receiver, int rel) const { return (receiver + rel) % capacity_; }
    void SendTo(int seat, std::string_view name, std::string_view payload);
    void SendAll(std::string_view name, std::string_view payload);
    MatchTimers::Id Schedule(int64_t ms, std::function<void()> fn);
    void CancelTimer(MatchTimers::Id& id);
    // Monotonic ms: every elapsed time of a room (round and clock starts, answer times,
    // bots' plans), so a step of the wall clock changes none of them.
    int64_t Now() const;
    // Wall-clock ms since the epoch, for what is stored.
    int64_t WallNow() const;
    // Whether the person at `seat` answered at a pace a person can keep, `atMs` after the
    // round's start: not sooner than the first-answer time, nor sooner than the gap after
    // the seat's last answer that counted. A paced answer becomes that last one.
    bool HumanPace(int seat, int64_t atMs);
    std::mt19937_64& Rng();
    const MatchRules& Rules() const;
    void Log(int seat, std::string_view what) const;
    // A hint bought at `seat` for `price` coins while `used` is below `limit` (the limit of
    // the `span`, "round" or "match"), stored under `statsMode`; the seat hears its real
    // balance either way, since its client took the price off its own count.
    void ChargeHint(int seat, int price, int limit, int& used, int statsMode,
                    std::string_view span);
    // Sends the join list to every person seated (the mode's own form).
    virtual void SendJoinLists();
    // The room is full and paid: the mode's events start here.
    virtual void Begin() = 0;
    // A bot took over `seat` mid-match; the mode lets it carry on.
    virtual void BotTookOver(int seat) {}
    virtual int PenCost() const;
    // Points made so far, recorded for a leaver.
    virtual int ScoreSoFar(int seat) const { return 0; }
    // Pays out and stores every result still owed, sends balances and statistics, and
    // closes the room. `score`, `outcome` and `coins` are per seat.
    void Settle(const std::vector<int>& score, const std::vector<Outcome>& outcome,
                const std::vector<int>& coins);
    void Finish();
    Json OpponentJson(int receiver, int seat) const;

    Matches& matches_;
    std::vector<Seat> seats_;
    int64_t startedAt_ = 0;  // monotonic

  private:
    // A wait of the filling, shortened when the mode's room-close time on the client
    // ("WFEUIM", three times for the classic modes) would otherwise come first.
    int64_t FillWait(int64_t base) const;
    void AddBot();
    void FillStep();
    void Ready();
    Seat NewBotSeat();
    // Closes the entry of a person who never took part (left or stayed silent to the
    // end): the pens come back and the match does not count, in every mode. Mostly the
    // client's give-up timer fired just after the pen was taken, and it sends the room
    // nothing then. False when the person took part.
    bool RefundAbsent(Seat& s);

    Mode mode_;
    int capacity_;
    uint64_t id_;
    int64_t matchId_ = 0;
    bool started_ = false, finished_ = false;
    std::set<MatchTimers::Id> timers_;
    MatchTimers::Id fillTimer_ = 0;
    std::vector<int64_t> lastPaced_;  // per seat, ms into the round; -1 before the first
};

std::unique_ptr<Room> MakeClassicRoom(Matches& m, Mode mode, uint64_t id);
std::unique_ptr<Room> MakeSpeedRoom(Matches& m, uint64_t id);
std::unique_ptr<Room> MakeModeARoom(Matches& m, uint64_t id);
std::unique_ptr<Room> MakeModeBRoom(Matches& m, uint64_t id);

// Rank of each total among all (0 first; equal totals share the better place).
std::vector<int> Ranks(const std::vector<int>& totals);
// The place as a Persian word: "اول", "دوم", "سوم", "چهارم".
const std::string& RankWord(int rank);

}  // namespace devserver::match
