/*
 * Keeps one row per match and one per player's entry, and moves pens and coins together with them.
 * An entry is open while its result is NULL: entering creates it, and closing or refunding fills
 * the result in, after a check that it is still NULL, so an entry is settled once. Each balance
 * change runs in a callback given to Store::Update, beside the SQL for the entry. The counting
 * methods read the same rows.
 */
#include "match/MatchRecords.h"

#include <algorithm>
#include <vector>

namespace devserver::match {

MatchRecords::MatchRecords(Store& store, int64_t maxCoins, int64_t maxPens)
    : store_(store), maxCoins_(maxCoins), maxPens_(maxPens) {}

int64_t MatchRecords::NewMatch(int mode, int64_t now) {
    Db& db = store_.Database();
    // The id is read straight after this insert, as a later insert on the same connection would
    // replace it.
    db.Prepare("INSERT INTO matches(mode, started) VALUES(?, ?)").Bind(1, mode).Bind(2, now).Run();
    return db.LastInsertId();
}

bool MatchRecords::Enter(int64_t matchId, int64_t user, int mode, int seat, int pens, int64_t now) {
    Db& db = store_.Database();
    return store_.Update(user, now, "matchEntry", mode, [&](Account& a, Store::Tx&) {
        // Exactly enough is enough: 1 pen against a price of 1 enters and leaves 0.
        if (a.pen < pens) return false;
        a.pen -= pens;
        // The insert names no result, so the entry stays open until Close or a refund sets one.
        db.Prepare(
              "INSERT INTO match_entries(match_id, user_id, mode, seat, pens, entered) "
              "VALUES(?, ?, ?, ?, ?, ?)")
            .Bind(1, matchId)
            .Bind(2, user)
            .Bind(3, mode)
            .Bind(4, seat)
            .Bind(5, pens)
            .Bind(6, now)
            .Run();
        return true;
    });
}

bool MatchRecords::Close(int64_t matchId, int64_t user, int mode, Outcome outcome, int score,
                         int coins, int64_t playedMs, int64_t now) {
    Db& db = store_.Database();
    bool closed = store_.Update(user, now, "matchReward", mode, [&](Account& a, Store::Tx&) {
        db.Prepare(
              "UPDATE match_entries SET result = ?, score = ?, coins = ?, ended = ? "
              "WHERE match_id = ? AND user_id = ? AND result IS NULL")
            .Bind(1, int(outcome))
            .Bind(2, score)
            .Bind(3, coins)
            .Bind(4, now)
            .Bind(5, matchId)
            .Bind(6, user)
            .Run();
        // No changed row means there was no open entry for this player, so a repeated Close stops
        // here, before the coins are credited.
        if (db.Changes() != 1) return false;
        // The cap cuts the balance, not the record: with a cap of 1000, 995 coins and a win of 20
        // give 1000, while the row still says 20.
        a.coin = std::min(maxCoins_, a.coin + coins);
        return true;
    });
    if (closed) store_.RecordResult(user, mode, score, int(outcome), playedMs, now);
    return closed;
}

bool MatchRecords::Refund(int64_t matchId, int64_t user, int mode, int64_t now) {
    Db& db = store_.Database();
    return store_.Update(user, now, "matchRefund", mode, [&](Account& a, Store::Tx&) {
        // The amount comes from the entry and not from the current rules, so what goes back is
        // what was paid.
        auto pens = db.Prepare(
            "SELECT pens FROM match_entries WHERE match_id = ? AND user_id = ? AND result IS NULL");
        pens.Bind(1, matchId).Bind(2, user);
        if (!pens.Step()) return false;
        int64_t back = pens.Int(0);
        db.Prepare(
              "UPDATE match_entries SET result = ?, score = 0, coins = 0, ended = ? "
              "WHERE match_id = ? AND user_id = ?")
            .Bind(1, kRefunded)
            .Bind(2, now)
            .Bind(3, matchId)
            .Bind(4, user)
            .Run();
        a.pen = std::min(maxPens_, a.pen + back);
        return true;
    });
}

int64_t MatchRecords::Entries(int64_t user) {
    auto s = store_.Database().Prepare("SELECT COUNT(*) FROM match_entries WHERE user_id = ?");
    s.Bind(1, user);
    return s.Step() ? s.Int(0) : 0;
}

int64_t MatchRecords::WinsSince(int64_t user, int mode, int64_t since) {
    // A win counts by when the match ended, so one entered before `since` and won after it is
    // included.
    auto s = store_.Database().Prepare(
        "SELECT COUNT(*) FROM match_entries WHERE user_id = ? AND mode = ? AND result = ? AND "
        "ended >= ?");
    s.Bind(1, user).Bind(2, mode).Bind(3, int(Outcome::Win)).Bind(4, since);
    return s.Step() ? s.Int(0) : 0;
}

int64_t MatchRecords::PlaysSince(int64_t user, int mode, int64_t since) {
    // Open entries count from the moment they are paid. They need their own NULL test, because in
    // SQL NULL != 3 is not true and would drop them.
    auto s = store_.Database().Prepare(
        "SELECT COUNT(*) FROM match_entries WHERE user_id = ? AND mode = ? AND entered >= ? AND "
        "(result IS NULL OR result != ?)");
    s.Bind(1, user).Bind(2, mode).Bind(3, since).Bind(4, kRefunded);
    return s.Step() ? s.Int(0) : 0;
}

int64_t MatchRecords::RefundOpenEntries(int64_t now, int64_t maxPens) {
    Db& db = store_.Database();
    struct Open {
        int64_t match, user, pens;
        int mode;
    };
    // The list is read to its end first, so the updates below do not change the table while the
    // query is still walking it.
    std::vector<Open> open;
    auto s =
        db.Prepare("SELECT match_id, user_id, pens, mode FROM match_entries WHERE result IS NULL");
    while (s.Step()) open.push_back({s.Int(0), s.Int(1), s.Int(2), int(s.Int(3))});
    int64_t closed = 0;
    for (const Open& e : open) {
        // Closing the entry and crediting the pens share one transaction, so a second start
        // (or a kill in between) never gives the same pens twice.
        bool ok = store_.Update(e.user, now, "matchRefund", e.mode, [&](Account& a, Store::Tx&) {
            db.Prepare(
                  "UPDATE match_entries SET result = ?, score = 0, coins = 0, ended = ? "
                  "WHERE match_id = ? AND user_id = ? AND result IS NULL")
                .Bind(1, kRefunded)
                .Bind(2, now)
                .Bind(3, e.match)
                .Bind(4, e.user)
                .Run();
            // An entry settled since the list was read is skipped without giving pens, and the
            // loop goes on to the next.
            if (db.Changes() != 1) return false;
            a.pen = std::min<int64_t>(maxPens, a.pen + e.pens);
            return true;
        });
        closed += ok;
    }
    return closed;
}

}  // namespace devserver::match
