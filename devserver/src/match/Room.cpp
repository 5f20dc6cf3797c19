/*
 * Runs a match from the first person seated to the stored results, leaving the game itself to the
 * virtual methods. AddHuman and the fill timer seat people and bots until the room is full; Ready
 * then waits, takes the pens and calls Begin. Leave turns a person's seat into a bot's, while a
 * mode that reaches its end calls Settle and then Finish. They share seats_, where a null peer
 * marks a bot, and `entered` and `closed` tell whether a result is still owed. Delayed steps go
 * through Schedule, so Finish and the destructor can cancel them.
 */
#include "match/Room.h"

#include <algorithm>

#include "Log.h"
#include "Quotas.h"
#include "Store.h"
#include "match/Matches.h"

namespace devserver::match {

// Counts the greater totals: {50, 30, 50} gives {0, 2, 0}, so the place after a tie is skipped.
std::vector<int> Ranks(const std::vector<int>& totals) {
    std::vector<int> rank(totals.size(), 0);
    for (size_t i = 0; i < totals.size(); ++i)
        for (size_t j = 0; j < totals.size(); ++j)
            if (totals[j] > totals[i]) ++rank[i];
    return rank;
}

// A rank outside 0 to 3 takes the nearest word. The reference stays valid because the list is
// static.
const std::string& RankWord(int rank) {
    static const std::vector<std::string> words{"اول", "دوم", "سوم", "چهارم"};
    return words[size_t(std::clamp(rank, 0, 3))];
}

Room::Room(Matches& matches, Mode mode, int capacity, uint64_t id)
    : matches_(matches), mode_(mode), capacity_(capacity), id_(id) {}

Room::~Room() {
    // The callbacks hold `this`, so none may outlive the room.
    for (auto t : timers_) matches_.Timers().Cancel(t);
}

int Room::SeatOf(const Peer& p) const {
    for (size_t i = 0; i < seats_.size(); ++i)
        if (seats_[i].peer == &p) return int(i);
    return -1;
}

int Room::Humans() const {
    int n = 0;
    for (const auto& s : seats_) n += !s.Bot();
    return n;
}

int64_t Room::Now() const {
    return matches_.Ctx().mono();
}

int64_t Room::WallNow() const {
    return matches_.Ctx().now();
}

bool Room::HumanPace(int seat, int64_t atMs) {
    const Timing& t = Rules().timing;
    // New entries get -1, which selects the first-answer test; those already there keep their
    // time.
    lastPaced_.resize(seats_.size(), -1);
    int64_t& last = lastPaced_[size_t(seat)];
    // A refused answer leaves the mark alone. With a gap of 800 and the last answer at 5000, one
    // at 5700 fails and one at 5800 still passes.
    if (last < 0 ? atMs < t.firstAnswerMs : atMs - last < t.answerGapMs) return false;
    last = atMs;
    return true;
}

std::mt19937_64& Room::Rng() {
    return matches_.Rng();
}

const MatchRules& Room::Rules() const {
    return matches_.Rules();
}

// Seat -1 means the room itself, and its lines use up no share. Nor do those of a bot's seat, so
// Leave, which clears the peer first, gets its line written even when the player's share is spent.
void Room::Log(int seat, std::string_view what) const {
    std::string line = std::string("room ") + std::to_string(id_) + " (" + ModeName(mode_) + ")";
    if (seat >= 0 && size_t(seat) < seats_.size()) {
        const Seat& s = seats_[size_t(seat)];
        // A player's own moves count against that connection's share of log lines.
        if (Quotas* q = matches_.Ctx().quotas;
            q && s.peer && !q->AllowLog(*s.peer, matches_.Ctx().mono()))
            return;
        line += " seat " + std::to_string(seat);
        if (s.peer) line += " conn " + std::to_string(s.peer->id);
        if (s.userId) line += " user " + std::to_string(s.userId);
    }
    line += ' ';
    line += what;
    devserver::Log(line);
}

// The seat must hold a person, since its peer is used below without a check.
void Room::ChargeHint(int seat, int price, int limit, int& used, int statsMode,
                      std::string_view span) {
    Seat& s = seats_[size_t(seat)];
    Context& ctx = matches_.Ctx();
    if (used >= limit) {
        Log(seat, "UseHint over the limit of the " + std::string(span) + " refused");
    } else if (!ctx.store.Update(s.userId, WallNow(), "hint", statsMode,
                                 [&](Account& a, Store::Tx&) {
                                     // Balance test and deduction happen in one store update, and
                                     // `used` grows only after it succeeds, so a refused hint
                                     // takes nothing from the limit.
                                     if (a.coin < price) return false;
                                     a.coin -= price;
                                     return true;
                                 })) {
        Log(seat, "UseHint without enough coins refused");
    } else {
        ++used;
    }
    ctx.SendValues(*s.peer, s.userId);
}

// The caller's copy of the id isn't cleared when the timer fires, so a caller that keeps one sets
// it to 0 first thing in `fn`.
MatchTimers::Id Room::Schedule(int64_t ms, std::function<void()> fn) {
    // The id is known only after After() returns; the callback looks itself up by a
    // shared slot so it can drop its own entry before running.
    auto slot = std::make_shared<MatchTimers::Id>(0);
    MatchTimers::Id id = matches_.Timers().After(ms, [this, slot, fn = std::move(fn)] {
        timers_.erase(*slot);
        if (!finished_) fn();
    });
    *slot = id;
    timers_.insert(id);
    return id;
}

// 0 stands for no timer, so a second call on the same variable does nothing.
void Room::CancelTimer(MatchTimers::Id& id) {
    if (id == 0) return;
    matches_.Timers().Cancel(id);
    timers_.erase(id);
    id = 0;
}

void Room::SendTo(int seat, std::string_view name, std::string_view payload) {
    if (seat < 0 || size_t(seat) >= seats_.size()) return;
    if (Peer* p = seats_[size_t(seat)].peer) p->Send(name, payload);
}

void Room::SendAll(std::string_view name, std::string_view payload) {
    for (auto& s : seats_)
        if (s.peer) s.peer->Send(name, payload);
}

Json Room::OpponentJson(int receiver, int seat) const {
    const Seat& s = seats_[size_t(seat)];
    Json o;
    // In a room of 4, the client at seat 2 knows seat 1 as (1 - 2 + 4) % 4 = 3.
    o["I"] = Rel(receiver, seat);
    o["N"] = s.nickname;
    o["A"] = s.avatar;
    o["S"] = s.shownScore;
    return o;
}

void Room::SendJoinLists() {
    for (size_t r = 0; r < seats_.size(); ++r) {
        if (seats_[r].Bot()) continue;
        Json list = Json::array();
        for (size_t s = 0; s < seats_.size(); ++s)
            if (s != r) list.push_back(OpponentJson(int(r), int(s)));
        SendTo(int(r), "NewUserJoin", Dump(list));
    }
}

void Room::AddHuman(Peer& p) {
    Context& ctx = matches_.Ctx();
    Seat s;
    s.peer = &p;
    s.userId = p.userId;
    if (auto a = ctx.store.Load(p.userId)) s.nickname = a->nickname;
    s.avatar = ctx.store.SelectedAvatar(p.userId);
    auto stats = ctx.store.Stats(p.userId);
    // Capped before the cast, so a score too large for an int shows as INT32_MAX.
    s.shownScore = int(std::min<int64_t>(stats[size_t(StatsMode(mode_))].score, INT32_MAX));
    seats_.push_back(std::move(s));
    matches_.Seated(p, *this);
    Log(int(seats_.size()) - 1, "joined");
    // Follows the push, so the newcomer is on the others' lists and gets one too.
    SendJoinLists();
    if (Full()) {
        CancelTimer(fillTimer_);
        Ready();
    } else if (fillTimer_ == 0) {
        // Started once; later arrivals don't push back the first bot.
        fillTimer_ = Schedule(FillWait(Rules().timing.humanWaitMs), [this] {
            fillTimer_ = 0;
            FillStep();
        });
    }
}

// Scales `base` by half the limit over the planned total: limit 10000, total 8000 and base 4000
// give 4000 × 5000 / 8000 = 2500. Modes A and B set no limit here and keep the base.
int64_t Room::FillWait(int64_t base) const {
    int64_t limitMs = 0;
    int64_t wait = int64_t(matches_.Setting("WFEUIM", 10)) * 1000;
    if (mode_ == Mode::Classic || mode_ == Mode::Classic32) limitMs = 3 * wait;
    if (mode_ == Mode::Speed) limitMs = wait;
    if (limitMs <= 0) return base;
    const Timing& t = Rules().timing;
    // The whole filling plus the pause before "StartGame" stays within half the limit.
    int64_t total = t.humanWaitMs + int64_t(capacity_ - 2) * t.botArrivalMs + t.readyToStartMs;
    if (total <= limitMs / 2) return base;
    return base * (limitMs / 2) / std::max<int64_t>(1, total);
}

Seat Room::NewBotSeat() {
    const MatchRules& r = Rules();
    std::vector<std::string> free;
    for (const auto& n : r.botNames) {
        bool taken = false;
        for (const auto& s : seats_) taken = taken || s.nickname == n;
        if (!taken) free.push_back(n);
    }
    Seat s;
    // The bot names must not be empty: once all of them are seated, the first is used again.
    s.nickname = free.empty() ? r.botNames[0] : free[Rng()() % free.size()];
    s.avatar = std::uniform_int_distribution<int>(0, r.botAvatarMax)(Rng());
    s.shownScore = std::uniform_int_distribution<int>(0, 400)(Rng());
    s.skill = std::uniform_real_distribution<double>(r.skillMin, r.skillMax)(Rng());
    s.level = int(PickBotLevel(r.botLevels, Rng()));
    return s;
}

void Room::AddBot() {
    seats_.push_back(NewBotSeat());
    Log(int(seats_.size()) - 1, "bot " + seats_.back().nickname + " seated");
    SendJoinLists();
}

void Room::FillStep() {
    // The match may have started or the seats filled up since this step was planned.
    if (started_ || Full()) return;
    AddBot();
    if (Full()) {
        Ready();
        return;
    }
    // Bots come one by one so the waiting screen fills seat by seat.
    fillTimer_ = Schedule(FillWait(Rules().timing.botArrivalMs), [this] {
        fillTimer_ = 0;
        FillStep();
    });
}

int Room::PenCost() const {
    switch (mode_) {
        case Mode::Classic:
            return matches_.Setting("NMPC", 1);
        case Mode::Classic32:
            // The client checks the classic cost before either classic mode, so both
            // charge the same.
            return matches_.Setting("NMPC", 1);
        case Mode::Speed:
            return matches_.Setting("SMPC", 1);
        case Mode::A:
            return Rules().aPens;
        case Mode::B:
            return Rules().bPens;
    }
    return 1;
}

void Room::Ready() {
    // Set before the pause, so someone leaving during it already goes through BotTookOver. Pens
    // are taken only after the pause, and a person gone by then counts as a bot and pays nothing.
    started_ = true;
    matches_.Started(*this);
    SendAll("RoomReady", "");
    Schedule(Rules().timing.readyToStartMs, [this] {
        Context& ctx = matches_.Ctx();
        int64_t now = WallNow();
        matchId_ = matches_.Records().NewMatch(StatsMode(mode_), now);
        for (size_t i = 0; i < seats_.size(); ++i) {
            Seat& s = seats_[i];
            if (s.Bot()) continue;
            if (matches_.Records().Enter(matchId_, s.userId, StatsMode(mode_), int(i), PenCost(),
                                         now)) {
                // From here a result is owed, which Leave or Settle has to close.
                s.entered = true;
                ctx.SendValues(*s.peer, s.userId);
                continue;
            }
            // Without the pens the player does not play; a bot keeps the seat as shown.
            Log(int(i), "has too few pens; seat given to a bot");
            s.peer->Send("Message", "مداد کافی برای این بازی نداری.");
            matches_.Unseated(*s.peer);
            // Cleared after the message and Unseated, which need the peer. `entered` stays false,
            // so Settle passes this seat over.
            s.peer = nullptr;
            s.skill = Rules().skillMin;
            s.level = 0;
        }
        if (Humans() == 0) {
            Finish();
            return;
        }
        startedAt_ = Now();
        Log(-1, "starts with " + std::to_string(Humans()) + " player(s)");
        Begin();
    });
}

void Room::Leave(Peer& p, const char* why) {
    int seat = SeatOf(p);
    if (seat < 0) return;
    Seat& s = seats_[size_t(seat)];
    matches_.Unseated(p);
    // Must come before Humans() and BotTookOver, which have to see a bot here.
    s.peer = nullptr;
    Log(seat, std::string("left (") + why + "); a bot takes the seat");
    if (s.entered && !s.closed && RefundAbsent(s)) {
        Log(seat, "had not taken part; pens given back");
        matches_.Ctx().SendValues(p, s.userId);
    } else if (s.entered && !s.closed) {
        // A leaver's match counts as lost, with the points made so far and no coins.
        s.closed = true;
        // The score is read before BotTookOver, which may rewrite the seat's answer times with a
        // bot's plan.
        matches_.Records().Close(matchId_, s.userId, StatsMode(mode_), Outcome::Lose,
                                 ScoreSoFar(seat), 0, Now() - startedAt_, WallNow());
    }
    // No Settle is needed, because each person's entry was dealt with as they left.
    if (Humans() == 0) {
        Finish();
        return;
    }
    if (started_) BotTookOver(seat);
}

// The three lists need one element per seat. The room stays open afterwards, and the mode calls
// Finish itself.
void Room::Settle(const std::vector<int>& score, const std::vector<Outcome>& outcome,
                  const std::vector<int>& coins) {
    Context& ctx = matches_.Ctx();
    const int64_t now = WallNow(), played = Now() - startedAt_;
    for (size_t i = 0; i < seats_.size(); ++i) {
        Seat& s = seats_[i];
        // Passes over bots and people without pens, who never entered, and leavers, whose entry is
        // closed.
        if (!s.entered || s.closed) continue;
        if (RefundAbsent(s)) {
            Log(int(i), "took no part; pens given back");
            if (s.peer) ctx.SendValues(*s.peer, s.userId);
            continue;
        }
        s.closed = true;
        matches_.Records().Close(matchId_, s.userId, StatsMode(mode_), outcome[i], score[i],
                                 coins[i], played, now);
        if (s.peer) {
            ctx.SendValues(*s.peer, s.userId);
            s.peer->Send("GetUserScores", Dump(ctx.ScoresJson(s.userId)));
        }
    }
}

bool Room::RefundAbsent(Seat& s) {
    if (s.tookPart) return false;
    // A refunded entry counts as closed, so no result is written for it later.
    s.closed = true;
    return matches_.Records().Refund(matchId_, s.userId, StatsMode(mode_), WallNow());
}

void Room::Finish() {
    if (finished_) return;
    // Set first, so a second call returns at once and a callback that still fires skips its step.
    finished_ = true;
    // Not done with CancelTimer, which would erase from the set being walked.
    for (auto t : timers_) matches_.Timers().Cancel(t);
    timers_.clear();
    for (auto& s : seats_)
        if (s.peer) {
            matches_.Unseated(*s.peer);
            s.peer = nullptr;
        }
    Log(-1, "closed");
    matches_.Retire(*this);
}

}  // namespace devserver::match
