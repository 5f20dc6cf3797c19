// Matchmaking and the match rooms: one queue per mode, the join and in-room events,
// and the room each connection sits in.
#pragma once

#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game.h"
#include "Hub.h"
#include "match/Jadid.h"
#include "match/MatchRecords.h"
#include "match/MatchRules.h"
#include "match/MatchTimers.h"
#include "match/Room.h"
#include "match/Words.h"

namespace devserver::match {

// The match rules and word lists of a data folder. They never change while a world runs,
// so worlds built on the same folder may share one reading (the word lists are large).
struct MatchData {
    MatchRules rules;
    WordBank words;
    // Reads data/matches.json and the word lists from `dataDir`.
    static std::shared_ptr<const MatchData> Load(const std::string& dataDir, bool fast);
};

class Matches {
  public:
    Matches(Context& ctx, std::shared_ptr<const MatchData> data);
    ~Matches();
    void Register(Hub& hub);
    void Disconnected(Peer& peer);

    MatchTimers& Timers() { return timers_; }
    Context& Ctx() { return ctx_; }
    const MatchRules& Rules() const { return data_->rules; }
    const WordBank& Words() const { return data_->words; }
    MatchRecords& Records() { return records_; }
    std::mt19937_64& Rng() { return rng_; }
    // A game setting of the "HintData" record (pen costs, hint prices and limits).
    int Setting(const char* key, int def) const;
    bool SettingFlag(const char* key) const;

    // Called by rooms.
    void Seated(Peer& p, Room& room);
    void Unseated(Peer& p);
    void Started(Room& room);
    void Retire(Room& room);
    size_t RoomCount() const { return rooms_.size(); }
    Room* RoomOf(const Peer& p) const;

  private:
    struct Where {
        Room* room = nullptr;
        int64_t user = 0;  // the account when seated
    };
    void Join(Peer& p, Mode mode);
    // Whether the player may start a mode-B sheet today; tells the player why not.
    bool ModeBOpen(Peer& p);
    void InRoom(Peer& p, std::string_view name, std::string_view payload);

    Context& ctx_;
    std::shared_ptr<const MatchData> data_;
    MatchTimers timers_;
    MatchRecords records_;
    std::mt19937_64 rng_;
    uint64_t nextRoom_ = 1;
    std::map<uint64_t, std::unique_ptr<Room>> rooms_;
    std::unordered_map<const Peer*, Where> where_;
    // The connection each seated account plays from: one match at a time per account.
    std::unordered_map<int64_t, const Peer*> playing_;
    std::map<Mode, std::vector<Room*>> forming_;
    std::unique_ptr<Jadid> jadid_;
};

}  // namespace devserver::match
