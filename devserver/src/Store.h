// Everything that must survive a restart: accounts, owned items, the ledger of balance
// changes, store orders, statistics, chat, reports and feedback. Each change of coins,
// pens, items or purchases runs in one transaction.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Db.h"
#include "Ranking.h"
#include "Settings.h"

namespace devserver {

struct Account {
    int64_t id = 0;
    std::string nickname;
    int64_t coin = 0;
    int64_t pen = 0;
    int64_t penAnchor = 0;    // start of the running recharge period (ms since the Unix epoch)
    int64_t wheelFreeAt = 0;  // when the next free spin is due
    bool wheelVideo = false;  // one video spin is left in this period
    bool guest = true;
    std::string phone;
    int nickChanges = 0;
    bool chatBanned = false;
    int warnings = 0;
    int64_t videoDay = 0;
    int videoCount = 0;
    int64_t extraDay = 0;
    int extraCount = 0;
};

struct OwnedItem {
    int id = 0;
    bool selected = false;
};

struct ModeStats {
    int win = 0, lose = 0, equal = 0, started = 0;
    int64_t score = 0;
    int64_t winTimeMs = 0;  // sum of winning times
    int64_t last5 = 0;      // score of the last five matches
    int rank = 0;           // 1-based among players of the mode; 0 without a game
};

struct BoardRow {
    int64_t userId = 0;
    std::string nickname;
    int avatar = 0;
    int64_t score = 0;
    int games = 0;
};

struct ChatRow {
    int64_t id = 0;
    int64_t userId = 0;
    std::string nickname, color, text;
    int avatar = 0, frame = 40;
    int64_t at = 0;
    bool moderator = false;
};

enum class IapResult { Credited, Repeated, Foreign };

class Store {
  public:
    static constexpr int kSchemaVersion = 5;
    static constexpr int kModes = 5;

    Store(const std::string& path, const Rules& rules, int defaultAvatar, int defaultKeyboard);
    ~Store();

    // Recharges pens from the stored times; pure, so reads need not write.
    void SettlePens(Account& a, int64_t now) const;
    int64_t NextPenMs(const Account& a, int64_t now) const;

    std::optional<Account> Load(int64_t id);
    std::optional<int64_t> FindGuest(const std::string& imei, const std::string& osImei);
    int64_t CreateGuest(const std::string& imei, const std::string& osImei,
                        const std::string& nickPrefix, int64_t now);
    std::optional<int64_t> FindByTokenHash(const std::string& hash);
    void AddToken(int64_t user, const std::string& hash, int64_t now);
    std::optional<int64_t> FindByPhone(const std::string& phone);

    std::vector<OwnedItem> Items(int64_t user);
    int SelectedAvatar(int64_t user);

    // Runs `change` on the settled account inside one transaction. When it returns
    // true the account, its items and one ledger row are written and committed; when
    // it returns false (a refusal) nothing changes.
    class Tx;
    bool Update(int64_t user, int64_t now, const char* kind, int itemId,
                const std::function<bool(Account&, Tx&)>& change);

    IapResult CreditIap(int64_t user, const std::string& orderId, const std::string& productId,
                        const std::string& store, int coins, int64_t now);

    std::array<ModeStats, kModes> Stats(int64_t user);
    // One finished match (the match module reports results through this, after the
    // match's coins are committed). Statistics are no economy: when `deferResults` is set
    // the result waits in memory and `deferResults` is asked (once, for the first waiting
    // one) to run FlushResults() soon, which writes all waiting results in one
    // transaction; without it the result is written at once. Ranks, boards and Stats()
    // include waiting results; a crash loses at most those.
    void RecordResult(int64_t user, int mode, int score, int result, int64_t winTimeMs,
                      int64_t now);
    std::function<void()> deferResults;
    void FlushResults();
    size_t WaitingResults() const { return pending_.size(); }
    std::vector<BoardRow> Board(const std::vector<int>& modes, int64_t since, int limit);
    // 1-based position on the board, or nullopt when the player has no score there.
    std::optional<int> Position(int64_t user, const std::vector<int>& modes, int64_t since);
    BoardRow OwnRow(int64_t user, const std::vector<int>& modes, int64_t since);
    // Builds the kept totals of several boards in one pass over the results (at start,
    // so the first sign-in does not pay for it).
    void PrepareBoards(const std::vector<std::vector<int>>& modeSets, int64_t since);

    ChatRow AddChat(ChatRow row);
    std::vector<ChatRow> RecentChat(int limit);
    void AddReport(int64_t reporter, int64_t reported, int64_t chatId, const std::string& message,
                   int64_t now);
    void AddFeedback(int64_t user, const std::string& text, const std::string& from, int64_t now);
    void AddReview(int64_t user, int64_t now);
    // Device bans: a chat ban of an account also holds for every account seen on one of its
    // device identifiers, until the ban is lifted.
    // Records the device identifiers of account `from` as seen with account `user`.
    void AddDevicesOf(int64_t user, int64_t from);
    void BanDevices(int64_t user, int64_t now);
    void LiftDeviceBans(int64_t user);
    // The account whose ban covers one of `user`'s devices, if any.
    std::optional<int64_t> DeviceBannedWith(int64_t user);
    bool IsModerator(int64_t user);
    void SetModerator(int64_t user, bool on);
    int64_t LedgerCount(int64_t user, const std::string& kind);
    int64_t Count(const char* table);

    Db& Database() { return db_; }

  private:
    // A board's totals since a time, kept up to date as results arrive, and its top rows
    // with names and avatars until a result, a name or an avatar changes them.
    struct KeptBoard {
        int64_t mask = 0, since = 0;
        Ranking ranking;
        std::vector<BoardRow> top;
        int topLimit = -1;
        int64_t topProfiles = -1;  // profiles_ when `top` was read
    };

    struct PendingResult {
        int64_t user = 0;
        int mode = 0, score = 0, result = 0;
        int64_t winTimeMs = 0, at = 0;
    };
    struct StatsRow;
    static StatsRow ReadStats(const Stmt& q, int first);
    static void Apply(StatsRow& row, const PendingResult& r);
    void Migrate();
    void Save(const Account& a);
    KeptBoard& Kept(int64_t mask, int64_t since);
    void Fill(const std::vector<KeptBoard*>& boards);
    void LoadModeRanks();
    Db db_;
    const Rules& rules_;
    int defaultAvatar_, defaultKeyboard_;
    std::vector<PendingResult> pending_;
    std::deque<KeptBoard> boards_;            // a deque: filling holds pointers while it grows
    std::array<Ranking, kModes> modeRanks_;   // all-time scores of players with a game
    int64_t profiles_ = 0;                    // bumped when a name or an avatar may change
    int64_t ownUser_ = 0, ownProfiles_ = -1;  // the last own row's name and avatar
    std::string ownName_;
    int ownAvatar_ = 0;
    std::unique_ptr<Checkpointer> checkpointer_;  // file databases only; ends before db_
};

// What a change may do to owned items, inside its transaction.
class Store::Tx {
  public:
    Tx(Db& db, int64_t user) : db_(db), user_(user) {}
    bool Owns(int item);
    // Whether a ledger row of this kind and item exists for the user.
    bool InLedger(const char* kind, int item);
    void Grant(int item);
    // Selects `item` and unselects the others of the same id range [lo, hi].
    void Select(int item, int lo, int hi);

  private:
    Db& db_;
    int64_t user_;
    int64_t* profiles_ = nullptr;
    friend class Store;
};

}  // namespace devserver
