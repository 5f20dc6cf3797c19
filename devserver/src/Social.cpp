/*
 * Handles public chat, moderation, user reports and the weekly leaderboards for signed-in peers.
 * Register ties the message names to the handlers; each handler checks its payload, then works
 * through ctx_.store and answers the sender or broadcasts. Chat stores a message before relaying
 * it, because the relayed JSON carries the id the store gives. Leaderboards are read from the
 * store by board name and week start; BoardText joins a head made for one player to kept text
 * shared by all players. The chat buckets and the kept texts live in memory only, so a restart
 * empties them.
 */
#include "Social.h"

#include <algorithm>

#include "Quotas.h"
#include "Text.h"

namespace devserver {

namespace {
constexpr int64_t kDayMs = 24 * 3600 * 1000;

struct BoardDef {
    const char* name;
    std::vector<int> modes;  // Speed 0, Nostaloji 1, A 2, B 3, Jadid 4
};
const BoardDef kBoards[] = {
    {"TopPlayers", {0, 1, 2, 3, 4}},
    {"NostaljiPlayers", {1}},
    {"ABTopPlayers", {2, 3}},
    {"SpeedPlayers", {0}},
};
constexpr int kTopRows = 20;
constexpr int kPrizeItemId = 119;  // not sold: stands for a coin prize in leaderboard rows
}  // namespace

// Days are counted from 1970-01-01, so day 2 is the first Saturday and gives (2 + 5) % 7 = 0. Day
// 4, a Monday, gives 9 % 7 = 2 and goes back to day 2.
int64_t Social::WeekStart(int64_t now) {
    int64_t day = now / kDayMs;
    // 1970-01-01 was a Thursday; weeks start on Saturday.
    int64_t sinceSaturday = (day + 5) % 7;
    return (day - sinceSaturday) * kDayMs;
}

// The handlers capture this, so the object must outlive their use by the hub. Access is the same
// for all five: the moderator right is checked in Moderate itself.
void Social::Register(Hub& hub) {
    using A = Hub::Access;
    hub.On("Chat", A::SignedIn, [this](Peer& p, std::string_view s) { Chat(p, s); });
    hub.On("RequestCashedMessage", A::SignedIn, [this](Peer& p, std::string_view) {
        bool mod = ctx_.IsModerator(p.userId);
        auto list = Json::array();
        for (const auto& row : ctx_.store.RecentChat(ctx_.rules().chatBacklog))
            list.push_back(ChatJson(row, mod));
        p.Send("CashedChat", Dump(list));
    });
    hub.On("WarningAdminFromGame", A::SignedIn,
           [this](Peer& p, std::string_view s) { Moderate(p, s, false); });
    hub.On("BanAdminFromGame", A::SignedIn,
           [this](Peer& p, std::string_view s) { Moderate(p, s, true); });
    hub.On("ReportUser", A::SignedIn, [this](Peer& p, std::string_view s) { Report(p, s); });
}

// The IA flag describes the receiver, not the author, so one row yields two different texts. CI is
// the database id, which a new row has only after AddChat.
Json Social::ChatJson(const ChatRow& row, bool toModerator) const {
    Json j;
    j["Id"] = row.userId;
    j["N"] = row.nickname;
    j["C"] = row.color;
    j["M"] = Base64Encode(row.text);
    j["A"] = row.avatar;
    j["T"] = IsoTime(row.at);
    j["IA"] = toModerator;
    j["CI"] = row.id;
    j["F"] = row.frame;
    return j;
}

// The checks run before the token bucket, so a message refused for its text or for a ban costs no
// token.
void Social::Chat(Peer& p, std::string_view payload) {
    const Rules& r = ctx_.rules();
    auto bytes = Base64Decode(TrimAscii(payload));
    if (!bytes || !IsValidUtf8(*bytes)) {
        ctx_.LogPeer(p, "Chat payload is not Base64 of UTF-8 text; ignored");
        return;
    }
    std::string text(TrimAscii(*bytes));
    if (text.empty()) {
        ctx_.LogPeer(p, "empty Chat refused");
        ctx_.Popup(p, "chatEmpty");
        return;
    }
    if (auto why = TextMisleads(text, true)) {
        ctx_.LogPeer(p, "Chat refused: " + std::string(*why));
        ctx_.Popup(p, "chatInvalid");
        return;
    }
    if (Utf8Length(text) > size_t(r.chatMaxChars)) {
        ctx_.LogPeer(p,
                     "Chat longer than " + std::to_string(r.chatMaxChars) + " characters refused");
        ctx_.Popup(p, "chatTooLong");
        return;
    }
    Account a = ctx_.Settled(p.userId);
    if (a.chatBanned) {
        ctx_.LogPeer(p, "Chat from a banned sender refused");
        ctx_.Popup(p, "chatBanned");
        return;
    }
    // Moderators are exempt: on a shared computer they would fall with the player they banned.
    auto with = ctx_.IsModerator(p.userId) ? std::nullopt : ctx_.store.DeviceBannedWith(p.userId);
    if (with) {
        ctx_.LogPeer(p, "Chat refused: a device of this account is banned with user " +
                            std::to_string(*with));
        ctx_.Popup(p, "chatBanned");
        return;
    }
    // Token bucket per account: a burst, then one message per refill period.
    int64_t now = ctx_.mono();  // monotonic: a wall clock step refills nothing
    // A new account starts with a full bucket. With a burst of 5 and a refill of 2000 ms, 0.5
    // tokens and 3000 ms of waiting give 0.5 + 1.5 = 2, and sending leaves 1.
    auto [it, fresh] = buckets_.try_emplace(p.userId, Bucket{double(r.chatBurst), now});
    Bucket& b = it->second;
    b.tokens = std::min<double>(
        r.chatBurst, b.tokens + double(std::max<int64_t>(0, now - b.at)) / double(r.chatRefillMs));
    // Moved on refused tries too; nothing is lost, as the part of a token earned so far is kept in
    // the fraction.
    b.at = now;
    if (b.tokens < 1) {
        ctx_.LogPeer(p, "Chat refused: sending too fast");
        ctx_.Popup(p, "chatSlow");
        return;
    }
    b.tokens -= 1;

    bool mod = ctx_.IsModerator(p.userId);
    ChatRow row;
    row.userId = p.userId;
    row.nickname = a.nickname;
    row.text = text;
    row.avatar = ctx_.store.SelectedAvatar(p.userId);
    row.at = ctx_.now();
    row.moderator = mod;
    int64_t score = 0;
    for (const auto& m : ctx_.store.Stats(p.userId)) score += m.score;
    const auto& colors = ctx_.settings.nameColors;
    // The colour follows from the id, so a player keeps it from message to message. With 8 colours
    // id 21 takes index 5; the list must not be empty, since its size is the divisor.
    row.color = mod ? ctx_.settings.moderatorColor : colors[size_t(p.userId) % colors.size()];
    row.frame = 40;
    // The last threshold reached wins, so the list is expected in rising order. With {0, 100, 500}
    // a score of 120 passes indexes 0 and 1 and gets frame 41.
    for (size_t i = 0; i < ctx_.settings.frameScores.size(); ++i)
        if (score >= ctx_.settings.frameScores[i]) row.frame = 40 + int(i);
    if (mod) row.frame = ctx_.settings.moderatorFrame;
    row = ctx_.store.AddChat(row);
    ctx_.LogPeer(p, "chat message " + std::to_string(row.id) + " relayed");
    std::string plain = Dump(ChatJson(row, false));
    std::string flagged = Dump(ChatJson(row, true));
    ctx_.hub.ForSignedIn(
        [&](Peer& to) { to.Send("Chat", ctx_.IsModerator(to.userId) ? flagged : plain); });
}

void Social::Moderate(Peer& p, std::string_view payload, bool ban) {
    const char* what = ban ? "BanAdminFromGame" : "WarningAdminFromGame";
    if (!ctx_.IsModerator(p.userId)) {
        ctx_.LogPeer(p, std::string(what) + " refused: sender is not a moderator");
        return;
    }
    auto target = ParseInt(payload);
    if (!target || *target <= 0 || *target == p.userId) {
        ctx_.LogPeer(p, std::string(what) + " with a bad user id ignored");
        return;
    }
    // The callback always returns true, so a false result can only mean that the account does not
    // exist. The flag, the device bans and the ledger row commit together.
    bool ok = ctx_.store.Update(*target, ctx_.now(), ban ? "ban" : "warn", 0,
                                [&](Account& a, Store::Tx&) {
                                    if (ban) {
                                        a.chatBanned = true;
                                        // A new guest on the same device is no way back.
                                        ctx_.store.BanDevices(a.id, ctx_.now());
                                    } else {
                                        a.warnings++;
                                    }
                                    return true;
                                });
    if (!ok) {
        ctx_.LogPeer(p, std::string(what) + " for an unknown user ignored");
        return;
    }
    ctx_.LogPeer(p, std::string(what) + " applied to user " + std::to_string(*target));
    ctx_.hub.ForUser(*target,
                     [&](Peer& to) { ctx_.Tell(to, ban ? "chatBannedNotice" : "chatWarning"); });
    ctx_.Popup(p, "moderationDone");
}

void Social::Report(Peer& p, std::string_view payload) {
    // With exceptions off, bad JSON gives a discarded value, which is not an object and falls into
    // the malformed branch.
    auto j = nlohmann::json::parse(payload, nullptr, false);
    if (!j.is_object() || !j.contains("ReportedUserId") ||
        !j["ReportedUserId"].is_number_integer() || !j.contains("ChatId") ||
        !j["ChatId"].is_number_integer()) {
        ctx_.LogPeer(p, "ReportUser payload malformed");
        return;
    }
    std::string message;
    if (j.contains("Message") && j["Message"].is_string())
        message = j["Message"].get<std::string>();
    if (message.size() > 4000 || !IsValidUtf8(message)) {
        ctx_.LogPeer(p, "ReportUser message too long or not UTF-8");
        return;
    }
    std::string why;
    if (!ctx_.quotas->AllowSubmission(p, ctx_.mono(), why)) {
        ctx_.LogPeer(p, "ReportUser refused: " + why);
        return;
    }
    ctx_.store.AddReport(p.userId, j["ReportedUserId"].get<int64_t>(), j["ChatId"].get<int64_t>(),
                         message, ctx_.now());
    ctx_.LogPeer(p, "report stored");
}

namespace {
const BoardDef* FindBoard(const std::string& name) {
    for (const auto& b : kBoards)
        if (name == b.name) return &b;
    return nullptr;
}

// Compares the fields that BoardRowJson writes; a row field added there must be added here, or
// kept text would go stale. The four-iterator form also handles lists of different length.
bool SameRows(const std::vector<BoardRow>& a, const std::vector<BoardRow>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.userId == y.userId && x.nickname == y.nickname && x.avatar == y.avatar &&
               x.score == y.score && x.games == y.games;
    });
}
}  // namespace

Json Social::BoardRowJson(const BoardRow& r, int position, bool own) const {
    const auto& prizes = ctx_.settings.leaderboardPrizes;
    Json reward;
    reward["type"] = int(kCoin);
    reward["id"] = kPrizeItemId;
    reward["price"] = 0;
    reward["level"] = 0;
    reward["discount"] = 0;
    reward["PurchaseType"] = int(kCoin);
    // Place 1 takes prizes[0]; places past the list, such as the 999 of an unranked player, get 0.
    reward["value"] =
        position >= 1 && size_t(position) <= prizes.size() ? prizes[size_t(position) - 1] : 0;
    reward["PurchaseId"] = "";
    Json j;
    j["Nickname"] = r.nickname;
    // Only the own row can stand for a player without games; -1 then replaces both numbers.
    bool none = own && r.games == 0;
    j["WinsCount"] = none ? -1 : r.games;
    j["Score"] = none ? -1 : std::min<int64_t>(r.score, INT32_MAX);
    j["Reward"] = std::move(reward);
    j["Position"] = position;
    j["AvatarId"] = r.avatar;
    return j;
}

// The board with only the player's own row in "Data"; the top rows follow it.
Json Social::BoardHead(const std::string& name, int64_t user, int64_t start) {
    // Not checked for null: callers look the name up first.
    const BoardDef* def = FindBoard(name);
    auto data = Json::array();
    auto pos = ctx_.store.Position(user, def->modes, start);
    data.push_back(
        BoardRowJson(ctx_.store.OwnRow(user, def->modes, start), pos.value_or(999), true));
    Json j;
    j["ExpireDate"] = IsoTime(start + 7 * kDayMs);
    j["StartDate"] = IsoTime(start);
    j["Compeleted"] = false;
    j["Name"] = def->name;
    // Must stay the last member: BoardText cuts the text right after this array's rows.
    j["Data"] = std::move(data);
    return j;
}

Json Social::Board(const std::string& name, int64_t user) {
    const BoardDef* def = FindBoard(name);
    if (!def) return {};
    int64_t start = WeekStart(ctx_.now());
    Json j = BoardHead(name, user, start);
    int place = 0;
    for (const auto& r : ctx_.store.Board(def->modes, start, kTopRows))
        j["Data"].push_back(BoardRowJson(r, ++place, false));
    return j;
}

// A head ending in [own]} loses its last two characters and gains ,row1,row2]} from the kept text.
// The kept rows are not tied to a player; the own row is built on every call.
std::string Social::BoardText(const std::string& name, int64_t user) {
    const BoardDef* def = FindBoard(name);
    if (!def) return Dump(Json{});
    int64_t start = WeekStart(ctx_.now());
    // The top rows are the same for everyone: their text is kept until they change.
    auto rows = ctx_.store.Board(def->modes, start, kTopRows);
    KeptText& kept = boardTexts_[name];
    // The empty test covers the first call: an empty board would equal the empty kept rows and
    // leave no closing text.
    if (!SameRows(kept.rows, rows) || kept.text.empty()) {
        kept.text.clear();
        int place = 0;
        for (const auto& r : rows) kept.text += "," + Dump(BoardRowJson(r, ++place, false));
        kept.text += "]}";
        kept.rows = std::move(rows);
    }
    std::string text = Dump(BoardHead(name, user, start));
    // "Data" is the last member, so the text ends with the own row and "]}".
    text.replace(text.size() - 2, 2, kept.text);
    return text;
}

void Social::PrepareBoards() {
    std::vector<std::vector<int>> sets;
    for (const auto& b : kBoards) sets.push_back(b.modes);
    ctx_.store.PrepareBoards(sets, WeekStart(ctx_.now()));
}

void Social::SendLeaderboards(Peer& p) {
    for (const auto& b : kBoards) p.Send("LeaderboardsData", BoardText(b.name, p.userId));
    p.Send("LeaderBoardReward", Dump(ctx_.settings.leaderboardReward));
}

}  // namespace devserver
