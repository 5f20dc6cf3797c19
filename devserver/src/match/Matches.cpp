#include "match/Matches.h"

#include <algorithm>

#include "Log.h"

namespace devserver::match {

std::shared_ptr<const MatchData> MatchData::Load(const std::string& dataDir, bool fast) {
    auto rules = MatchRules::Load(dataDir + "/matches.json", fast);
    auto words = WordBank::Load(dataDir + "/words", rules.doc);
    return std::make_shared<const MatchData>(MatchData{std::move(rules), std::move(words)});
}

Matches::Matches(Context& ctx, std::shared_ptr<const MatchData> data)
    : ctx_(ctx),
      data_(std::move(data)),
      timers_(ctx.mono),
      records_(ctx.store, ctx.rules().maxCoins, ctx.rules().maxPens),
      rng_(ctx.seeded ? ctx.rng() : std::random_device{}()) {
    JadidRules jadid;
    const auto j = data_->rules.doc.value("jadid", nlohmann::json::object());
    jadid.rows = std::clamp(j.value("rows", jadid.rows), 1, 12);
    jadid.coins = std::max(0, j.value("coins", jadid.coins));
    jadid.seconds = std::max(1, j.value("roundSeconds", jadid.seconds));
    jadid.poolSize = std::clamp(j.value("poolSize", jadid.poolSize), 10, 32);
    jadid.firstAnswerMs = data_->rules.timing.firstAnswerMs;
    jadid.answerGapMs = data_->rules.timing.answerGapMs;
    jadid_ = std::make_unique<Jadid>(ctx_, data_->words, jadid);
}

Matches::~Matches() {
    // Rooms cancel their timers; none may run once the rooms are gone.
    rooms_.clear();
}

// A missing or non-integer setting gives `def`, and a negative one gives 0, so callers need not
// handle negative costs or limits from the settings.
int Matches::Setting(const char* key, int def) const {
    const auto& gs = ctx_.settings.gameSettings;
    auto it = gs.find(key);
    if (it == gs.end() || !it->is_number_integer()) return def;
    return std::max(0, it->get<int>());
}

// Only an explicit false switches a flag off; a missing entry or one that is not a boolean counts
// as on.
bool Matches::SettingFlag(const char* key) const {
    const auto& gs = ctx_.settings.gameSettings;
    auto it = gs.find(key);
    return it == gs.end() || !it->is_boolean() || it->get<bool>();
}

Room* Matches::RoomOf(const Peer& p) const {
    auto it = where_.find(&p);
    return it == where_.end() ? nullptr : it->second.room;
}

void Matches::Seated(Peer& p, Room& room) {
    where_[&p] = {&room, p.userId};
    playing_[p.userId] = &p;
}

void Matches::Unseated(Peer& p) {
    auto it = where_.find(&p);
    if (it == where_.end()) return;
    auto played = playing_.find(it->second.user);
    if (played != playing_.end() && played->second == &p) playing_.erase(played);
    where_.erase(it);
}

namespace {
constexpr int64_t kDayMs = 24 * 3600 * 1000;

std::string WithNumber(std::string text, int n) {
    if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, std::to_string(n));
    return text;
}
}  // namespace

bool Matches::ModeBOpen(Peer& p) {
    // The server's day in UTC. Counting from its start with no end keeps a wall clock set
    // back from opening the day's plays again.
    const int64_t now = ctx_.now();
    const int64_t day = now - ((now % kDayMs) + kDayMs) % kDayMs;
    const int64_t wins = records_.WinsSince(p.userId, StatsMode(Mode::A), day);
    if (wins < Rules().bWinsToOpen) {
        ctx_.LogPeer(p, "join B refused: " + std::to_string(wins) + " mode-A wins today");
        p.Send("Message", WithNumber(ctx_.settings.Text("modeBLocked"), Rules().bWinsToOpen));
        return false;
    }
    const int64_t plays = records_.PlaysSince(p.userId, StatsMode(Mode::B), day);
    if (plays >= Rules().bPlaysPerDay) {
        ctx_.LogPeer(p, "join B refused: " + std::to_string(plays) + " plays today");
        p.Send("Message", WithNumber(ctx_.settings.Text("modeBUsedUp"), Rules().bPlaysPerDay));
        return false;
    }
    return true;
}

void Matches::Register(Hub& hub) {
    using A = Hub::Access;
    const std::pair<const char*, Mode> joins[] = {{"JoinNostaloji", Mode::Classic},
                                                  {"JoinNostaloji32", Mode::Classic32},
                                                  {"JoinSpeed", Mode::Speed},
                                                  {"JoinA", Mode::A},
                                                  {"JoinB", Mode::B}};
    for (const auto& [name, mode] : joins)
        hub.On(name, A::SignedIn,
               [this, mode = mode](Peer& p, std::string_view) { Join(p, mode); });
    hub.On("ExitRoom", A::SignedIn, [this](Peer& p, std::string_view) {
        if (Room* r = RoomOf(p)) {
            r->Leave(p, "ExitRoom");
        } else {
            ctx_.LogPeer(p, "ExitRoom outside a room ignored");
        }
    });
    // The main menu asks for the statistics when it opens, and no match screen does: a
    // person still seated has left the match (the client's give-up timer sends nothing).
    hub.Watch("UpdateUserScoreData", [this](Peer& p) {
        if (Room* r = RoomOf(p)) r->Leave(p, "back in the menu");
    });
    jadid_->Register(hub);
    for (const char* name :
         {"UserChooseALetter", "UpdateAnswer", "UseHint", "RequestStop", "ValidateAnswer"}) {
        // Each handler captures its own copy of the name, which InRoom passes on so that the room
        // can tell the events apart.
        std::string event = name;
        hub.On(event, A::SignedIn,
               [this, event](Peer& p, std::string_view payload) { InRoom(p, event, payload); });
    }
}

void Matches::Join(Peer& p, Mode mode) {
    // The classic flag opens both classic modes, as the client reads it.
    const char* open = mode == Mode::Speed ? "SMA" : "NMA";
    if ((mode == Mode::Classic || mode == Mode::Classic32 || mode == Mode::Speed) &&
        !SettingFlag(open)) {
        ctx_.LogPeer(p, std::string("join ") + ModeName(mode) + " refused: mode closed");
        const char* msg = mode == Mode::Speed ? "SMDM" : "NMDM";
        auto it = ctx_.settings.gameSettings.find(msg);
        p.Send("Message", it != ctx_.settings.gameSettings.end() && it->is_string()
                              ? it->get<std::string>()
                              : std::string());
        return;
    }
    // One account plays one match at a time, whatever number of connections it has:
    // the same connection moves on, another one waits for that match to end.
    if (auto it = playing_.find(p.userId); it != playing_.end() && it->second != &p) {
        ctx_.LogPeer(p, std::string("join ") + ModeName(mode) +
                            " refused: the account is in a match on connection " +
                            std::to_string(it->second->id));
        ctx_.Tell(p, "matchElsewhere");
        return;
    }
    if (mode == Mode::B && !ModeBOpen(p)) return;
    // A second join leaves the room the player was in: a bot plays on there.
    if (Room* r = RoomOf(p)) r->Leave(p, "joined another match");
    Room* room = nullptr;
    for (Room* r : forming_[mode]) {
        if (r->Started() || r->Full()) continue;
        // One account plays one seat of a room, even from two connections.
        bool same = false;
        for (const auto& s : r->Seats()) same = same || (!s.Bot() && s.userId == p.userId);
        if (!same) {
            room = r;
            break;
        }
    }
    if (!room) {
        uint64_t id = nextRoom_++;
        std::unique_ptr<Room> made;
        switch (mode) {
            case Mode::Classic:
            case Mode::Classic32:
                made = MakeClassicRoom(*this, mode, id);
                break;
            case Mode::Speed:
                made = MakeSpeedRoom(*this, id);
                break;
            case Mode::A:
                made = MakeModeARoom(*this, id);
                break;
            case Mode::B:
                made = MakeModeBRoom(*this, id);
                break;
        }
        room = made.get();
        rooms_[id] = std::move(made);
        forming_[mode].push_back(room);
    }
    room->AddHuman(p);
}

void Matches::InRoom(Peer& p, std::string_view name, std::string_view payload) {
    Room* r = RoomOf(p);
    if (!r) {
        ctx_.LogPeer(p, std::string(name) + " outside a room ignored");
        return;
    }
    int seat = r->SeatOf(p);
    // Rooms therefore get messages only from a seated player and after the start, and need not
    // check either again.
    if (seat < 0 || !r->Started()) {
        ctx_.LogPeer(p, std::string(name) + " before the match started ignored");
        return;
    }
    r->Heard(seat);
    r->OnMessage(seat, name, payload);
}

void Matches::Started(Room& room) {
    auto& list = forming_[room.GetMode()];
    // Does nothing when the room is no longer listed, which lets Retire call this for a room that
    // has already started.
    list.erase(std::remove(list.begin(), list.end(), &room), list.end());
}

void Matches::Retire(Room& room) {
    Started(room);
    // The timer captures the id and not the room, so a second Retire merely erases a key that is
    // already gone.
    uint64_t id = room.Id();
    // The room may be deep in its own call stack: it goes at the next turn of the clock.
    timers_.After(0, [this, id] { rooms_.erase(id); });
}

void Matches::Disconnected(Peer& peer) {
    jadid_->Disconnected(peer);
    if (Room* r = RoomOf(peer)) r->Leave(peer, "connection lost");
}

}  // namespace devserver::match
