// What the matches store: one row per player and match, written in the same
// transaction as the pens paid to enter and, at the end, the coins won.
#pragma once

#include <cstdint>

#include "Store.h"

namespace devserver::match {

enum class Outcome { Win = 0, Lose = 1, Equal = 2 };
// The `result` of an entry whose pens were given back (a seat that never played, or a
// match still open when the server stopped): the match does not count.
constexpr int kRefunded = 3;

class MatchRecords {
  public:
    MatchRecords(Store& store, int64_t maxCoins, int64_t maxPens);
    // A new match id (its row in `matches`).
    int64_t NewMatch(int mode, int64_t now);
    // Charges `pens` and records the entry in one transaction; false (nothing written)
    // when the player has fewer pens.
    bool Enter(int64_t matchId, int64_t user, int mode, int seat, int pens, int64_t now);
    // Credits the coins and closes the entry in one transaction, then adds the result to
    // the statistics. An entry already closed (a leaver) is left alone: false.
    bool Close(int64_t matchId, int64_t user, int mode, Outcome outcome, int score, int coins,
               int64_t playedMs, int64_t now);
    // Gives the entry's pens back and closes it as not played, in one transaction; the
    // statistics do not see it. False when the entry is already closed.
    bool Refund(int64_t matchId, int64_t user, int mode, int64_t now);
    int64_t Entries(int64_t user);
    // Matches of `mode` the user won that ended at `since` or later (wall clock).
    int64_t WinsSince(int64_t user, int mode, int64_t since);
    // Entries of `mode` paid at `since` or later, without those given back.
    int64_t PlaysSince(int64_t user, int mode, int64_t since);
    // Closes every entry still open (a match the last run never finished) as refunded and
    // gives its pens back (up to `maxPens`), each in its own transaction; the count of entries
    // closed.
    int64_t RefundOpenEntries(int64_t now, int64_t maxPens);

  private:
    Store& store_;
    int64_t maxCoins_, maxPens_;
};

}  // namespace devserver::match
