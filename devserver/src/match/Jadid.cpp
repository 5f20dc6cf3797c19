#include "match/Jadid.h"

#include <algorithm>
#include <random>
#include <set>

#include "Log.h"
#include "Quotas.h"
#include "Text.h"

namespace devserver::match {

namespace {

constexpr char32_t kZwnj = 0x200C;

// A plain word of 3 to 6 letters: no space, no ZWNJ.
bool Plain(const std::u32string& w) {
    if (w.size() < 3 || w.size() > 6) return false;
    for (char32_t c : w)
        if (c == U' ' || c == kZwnj) return false;
    return true;
}

}  // namespace

// Every draw from rng happens in a fixed order, so adding, removing or moving one changes the
// tables for existing ids, as does a change to the word lists or rules.
JadidTable MakeJadidTable(const WordBank& words, const JadidRules& rules, int id) {
    // The table's own generator: table n is the same for every player and every run.
    std::mt19937_64 rng(0x6a616469ULL * 1000003ULL + uint64_t(id));
    JadidTable t;
    t.id = id;
    t.seconds = rules.seconds;
    std::vector<const Category*> cats;
    for (const auto& c : words.Categories()) cats.push_back(&c);
    std::shuffle(cats.begin(), cats.end(), rng);
    std::set<char32_t> letters;
    std::vector<const Category*> rowCats;
    for (const Category* c : cats) {
        if (int(t.rows.size()) >= rules.rows) break;
        std::vector<std::u32string> plain;
        for (const auto& w : c->words)
            if (auto u = DecodeUtf8(w); Plain(u)) plain.push_back(std::move(u));
        if (plain.empty()) continue;
        std::u32string target = plain[rng() % plain.size()];
        // Every letter of a row's word must have a key.
        std::set<char32_t> with = letters;
        with.insert(target.begin(), target.end());
        // A category whose word would need too many keys is passed over, and letters stays
        // untouched because the union was built in a copy.
        if (int(with.size()) > rules.poolSize) continue;
        letters = std::move(with);
        JadidRow row;
        row.caption = c->caption;
        row.length = int(target.size());
        // Now and then a longer length is shown beside the one that counts.
        row.lengths = row.length;
        // Appends a second digit between length + 1 and 7. A length of 4 becomes 45, 46 or 47, and
        // a length of 6 can only become 67.
        if (row.length < 7 && rng() % 3 == 0)
            row.lengths = row.length * 10 + row.length + 1 + int(rng() % uint64_t(7 - row.length));
        rowCats.push_back(c);
        t.rows.push_back(std::move(row));
        // Gives away the first letter of the row's word. The row was just added, so its index is
        // the size less one.
        t.helps.emplace_back(target[0], int(t.rows.size()) - 1);
    }
    // Letters that no row needs fill the pool up.
    std::vector<char32_t> others;
    for (char32_t c : words.Keyboard())
        if (!letters.count(c)) others.push_back(c);
    std::shuffle(others.begin(), others.end(), rng);
    for (size_t i = 0; i < others.size() && int(letters.size()) < rules.poolSize; ++i)
        letters.insert(others[i]);
    t.pool.assign(letters.begin(), letters.end());
    // The set hands its letters over sorted; shuffling keeps the key order from following the
    // alphabet.
    std::shuffle(t.pool.begin(), t.pool.end(), rng);
    // A row accepts every word of its category and length that the pool can spell.
    for (size_t r = 0; r < t.rows.size(); ++r) {
        // Done in a second pass because the filler letters can make more words spellable. The
        // row's own target always qualifies, so no row ends up without an accepted word.
        auto& row = t.rows[r];
        for (const auto& w : rowCats[r]->words) {
            auto u = DecodeUtf8(w);
            if (int(u.size()) != row.length || !Plain(u)) continue;
            bool spelt = true;
            for (char32_t ch : u) spelt = spelt && letters.count(ch) > 0;
            if (spelt) row.words.push_back(w);
        }
    }
    return t;
}

std::string JadidRoundJson(const JadidTable& t) {
    Json rows = Json::array();
    for (const auto& r : t.rows) {
        Json j;
        j["C"] = r.caption;
        j["W"] = r.words;
        j["L"] = r.lengths;
        rows.push_back(std::move(j));
    }
    Json helps = Json::array();
    for (const auto& [letter, row] : t.helps) {
        Json h;
        h["L"] = EncodeUtf8(letter);
        h["N"] = row;
        helps.push_back(std::move(h));
    }
    Json j;
    j["I"] = t.id;
    j["R"] = std::move(rows);
    j["K"] = EncodeUtf8(t.pool);
    j["V"] = t.id;
    j["H"] = std::move(helps);
    j["T"] = t.seconds;
    return Dump(j);
}

void Jadid::Register(Hub& hub) {
    using A = Hub::Access;
    // The handlers hold this object's address, so it must outlive their use by the hub.
    hub.On("JoinJadid", A::SignedIn, [this](Peer& p, std::string_view) { Join(p); });
    hub.On("UpdateJadid", A::SignedIn, [this](Peer& p, std::string_view s) { Solve(p, s); });
}

void Jadid::Join(Peer& p) {
    // The first table the player has not been paid for.
    const int id = int(ctx_.store.LedgerCount(p.userId, "jadid")) + 1;
    Open open;
    open.table = MakeJadidTable(words_, rules_, id);
    open.solved.assign(open.table.rows.size(), false);
    open.sentAt = ctx_.mono();
    const std::string round = JadidRoundJson(open.table);
    open_[&p] = std::move(open);
    ctx_.LogPeer(p, "jadid table " + std::to_string(id));
    p.Send("RoundData", round);
}

void Jadid::Solve(Peer& p, std::string_view payload) {
    auto it = open_.find(&p);
    if (it == open_.end()) {
        ctx_.LogPeer(p, "UpdateJadid without a table ignored");
        return;
    }
    Open& open = it->second;
    Json j = Json::parse(payload, nullptr, false);
    if (!j.is_object() || !j.contains("I") || !j.contains("R") || !j.contains("A") ||
        !j["I"].is_number_integer() || !j["R"].is_number_integer() || !j["A"].is_string()) {
        ctx_.LogPeer(p, "UpdateJadid malformed (" + ForLog(payload) + ") ignored");
        return;
    }
    const int64_t id = j["I"].get<int64_t>(), row = j["R"].get<int64_t>();
    if (id != open.table.id || row < 0 || row >= int64_t(open.table.rows.size())) {
        ctx_.LogPeer(p, "UpdateJadid for another table or row ignored");
        return;
    }
    if (open.solved[size_t(row)]) return;
    const std::string answer = Normalise(std::string_view(j["A"].get_ref<const std::string&>()));
    bool right = false;
    for (const auto& w : open.table.rows[size_t(row)].words)
        right = right || Normalise(std::string_view(w)) == answer;
    if (!right) {
        ctx_.LogPeer(p, "UpdateJadid with a wrong word ignored");
        return;
    }
    open.solved[size_t(row)] = true;
    // "RoundData" holds every accepted word; the client still needs the row confirmed to
    // finish its table, so a row sooner than a person solves one only costs the coins.
    const int64_t at = ctx_.mono() - open.sentAt;
    const bool paced =
        open.lastRowAt < 0 ? at >= rules_.firstAnswerMs : at - open.lastRowAt >= rules_.answerGapMs;
    if (paced) {
        open.lastRowAt = at;
    } else if (!open.tooFast) {
        open.tooFast = true;
        ctx_.LogPeer(p, "jadid table " + std::to_string(id) + " row " + std::to_string(row) +
                            " solved sooner than a person can; the table pays nothing");
    }
    Json ok;
    ok["I"] = id;
    ok["R"] = row;
    p.Send("JadidRowSolved", Dump(ok));
    if (std::find(open.solved.begin(), open.solved.end(), false) != open.solved.end()) return;

    int64_t paid = 0;
    const int64_t now = ctx_.now();
    // Unpaid, the table stays the player's first unpaid one and comes again.
    if (!open.tooFast)
        ctx_.store.Update(p.userId, now, "jadid", int(id), [&](Account& a, Store::Tx& tx) {
            // The ledger row of this table, written with the coins, is what makes it once.
            if (tx.InLedger("jadid", int(id))) return false;
            const int64_t coins = ctx_.quotas
                                      ? ctx_.quotas->PuzzleCoinsAllowed(p.userId, rules_.coins, now)
                                      : rules_.coins;
            if (coins <= 0) return false;  // the day's coins are paid out
            a.coin = std::min<int64_t>(a.coin + coins, ctx_.rules().maxCoins);
            paid = coins;
            return true;
        });
    ctx_.LogPeer(
        p, "jadid table " + std::to_string(id) + " finished, " + std::to_string(paid) + " coins");
    Json done;
    done["I"] = id;
    done["Coin"] = paid;
    p.Send("JadidComplete", Dump(done));
    ctx_.SendValues(p, p.userId);
    open_.erase(it);
}

}  // namespace devserver::match
