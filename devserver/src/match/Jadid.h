// The word puzzle: a table of category rows for one player, each row wanting a word of
// a given length made from the table's letter pool. Table n of a player is the same
// table every time it is asked for; a finished table pays its coins once.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Game.h"
#include "Hub.h"
#include "match/Words.h"

namespace devserver::match {

struct JadidRow {
    std::string caption;
    std::vector<std::string> words;  // accepted, as listed
    int lengths = 0;                 // decimal digits: the lengths shown, the smallest counts
    int length = 0;                  // the length that counts
};

struct JadidTable {
    int id = 0;  // the player's table number, from 1
    std::vector<JadidRow> rows;
    std::u32string pool;                          // one key per letter
    std::vector<std::pair<char32_t, int>> helps;  // a given letter and its row
    int seconds = 0;
};

struct JadidRules {
    int rows = 5;
    int coins = 15;
    int seconds = 180;
    int poolSize = 20;
    // The quickest a person solves rows (the match timing's figures): a table with a row
    // sooner than that pays nothing.
    int64_t firstAnswerMs = 3000, answerGapMs = 1000;
};

// Table `id` from the word lists; the same id gives the same table.
JadidTable MakeJadidTable(const WordBank& words, const JadidRules& rules, int id);
// The JSON round form the client reads ("RoundData").
std::string JadidRoundJson(const JadidTable& t);

class Jadid {
  public:
    Jadid(Context& ctx, const WordBank& words, JadidRules rules)
        : ctx_(ctx), words_(words), rules_(rules) {}
    void Register(Hub& hub);
    void Disconnected(const Peer& p) { open_.erase(&p); }

  private:
    struct Open {
        JadidTable table;
        std::vector<bool> solved;
        int64_t sentAt = 0;      // monotonic, when "RoundData" went out
        int64_t lastRowAt = -1;  // ms after that of the last row solved
        bool tooFast = false;    // some row came sooner than a person solves one
    };
    void Join(Peer& p);
    void Solve(Peer& p, std::string_view payload);

    Context& ctx_;
    const WordBank& words_;
    JadidRules rules_;
    std::map<const Peer*, Open> open_;
};

}  // namespace devserver::match
