/*
 * Picks a letter and builds a round of category rows around it, then writes that round as JSON and
 * checks answers against it. BuildSpeedRound tries the bank's offered letters in random order and
 * keeps the first one that enough categories can serve and whose keys fit the pool. The rows it
 * returns point at categories inside the bank, so the bank must outlive the round. Listed
 * spellings go out in the JSON, while Solves compares normalised forms.
 */
#include "match/SpeedRound.h"

#include <algorithm>
#include <map>

#include "Game.h"
#include "Text.h"

namespace devserver::match {

// Length is counted in code points. A space or zero-width non-joiner would take up a cell of its
// own, yet Normalise drops both, so such words are refused.
bool SpeedWord(std::u32string_view w) {
    if (w.size() < 3 || w.size() > 7) return false;
    for (char32_t c : w)
        if (c == U' ' || c == U'\u200C') return false;
    return true;
}

Json SpeedRound::ToJson(int level, int64_t roundMs) const {
    Json j;
    j["header"]["keyboardLetters"] = EncodeUtf8(keyboard);
    j["header"]["level"] = level;
    j["header"]["roundTime"] = TimeSpanText(roundMs);
    // Set to an empty object first, so a round without helps still sends the key.
    j["helps"] = Json::object();
    for (size_t i = 0; i < helps.size(); ++i) {
        Json h;
        h["letter"] = int(helps[i].first);
        h["indexOf"] = helps[i].second;
        j["helps"]["helpDataLetters " + std::to_string(i)] = std::move(h);
    }
    j["rows"] = Json::object();
    for (size_t i = 0; i < rows.size(); ++i) {
        Json r;
        r["caption"] = rows[i].category->caption;
        r["words"] = rows[i].accepted;
        j["rows"]["row " + std::to_string(i)] = std::move(r);
    }
    return j;
}

bool SpeedRound::Solves(size_t row, std::string_view answer) const {
    // A row index beyond the round counts as a wrong answer and never reaches the vector.
    if (row >= rows.size()) return false;
    std::u32string n = Normalise(DecodeUtf8(answer));
    const auto& ok = rows[row].normal;
    return std::find(ok.begin(), ok.end(), n) != ok.end();
}

std::optional<SpeedRound> BuildSpeedRound(const WordBank& bank, std::mt19937_64& rng, int rowCount,
                                          int helpCount) {
    std::u32string letters = bank.Offered();
    std::shuffle(letters.begin(), letters.end(), rng);
    for (char32_t letter : letters) {
        // Categories with a word for the letter that a speed field can hold.
        std::vector<std::pair<const Category*, std::vector<std::u32string>>> usable;
        for (const auto& c : bank.Categories()) {
            std::vector<std::u32string> words;
            for (const std::string* w : c.For(letter)) {
                std::u32string u = DecodeUtf8(*w);
                // For groups entries by normalised first letter, so a word written with آ is also
                // filed under ا. Comparing the raw first character keeps only words that really
                // start with the round's letter.
                if (u.front() == letter && SpeedWord(u)) words.push_back(u);
            }
            if (!words.empty()) usable.emplace_back(&c, std::move(words));
        }
        // Too few categories for this letter, so the next one is tried.
        if (usable.size() < size_t(rowCount)) continue;
        std::shuffle(usable.begin(), usable.end(), rng);
        usable.resize(size_t(rowCount));
        SpeedRound round;
        round.letter = letter;
        std::vector<std::u32string> expected;
        for (auto& [cat, words] : usable) {
            const std::u32string& e = words[rng() % words.size()];
            SpeedRow row;
            row.category = cat;
            row.expected = EncodeUtf8(e);
            row.accepted.push_back(row.expected);
            row.normal.push_back(Normalise(e));
            // The other words of the drawn length fit the same cells, so they count as right too.
            for (const auto& w : words)
                if (w != e && w.size() == e.size()) {
                    row.accepted.push_back(EncodeUtf8(w));
                    row.normal.push_back(Normalise(w));
                }
            expected.push_back(e);
            round.rows.push_back(std::move(row));
        }
        // Given letters: never a row's first cell, which shows the letter already.
        std::vector<int> spots;
        // Positions run on across the rows. Expected words of 4 and 5 letters give spots 1 to 3
        // and 5 to 8, leaving out the first cells 0 and 4.
        int offset = 0;
        for (const auto& e : expected) {
            for (int i = 1; i < int(e.size()); ++i) spots.push_back(offset + i);
            offset += int(e.size());
        }
        std::shuffle(spots.begin(), spots.end(), rng);
        // A negative helpCount gives no helps, and one above the number of spots gives them all.
        spots.resize(std::min(spots.size(), size_t(std::max(0, helpCount))));
        std::sort(spots.begin(), spots.end());
        std::vector<bool> given(size_t(offset), false);
        for (int p : spots) given[size_t(p)] = true;
        // Keys serve once per field: each letter as often as one row needs it.
        std::map<char32_t, int> need;
        offset = 0;
        for (const auto& e : expected) {
            std::map<char32_t, int> row;
            for (int i = 1; i < int(e.size()); ++i)
                if (!given[size_t(offset + i)]) ++row[e[size_t(i)]];
            // The largest need of a single row wins, not the sum: if one row needs a letter twice
            // and another once, the pool gets it twice.
            for (auto [c, n] : row) need[c] = std::max(need[c], n);
            offset += int(e.size());
        }
        offset = 0;
        for (const auto& e : expected) {
            for (int i = 0; i < int(e.size()); ++i)
                if (given[size_t(offset + i)]) round.helps.emplace_back(e[size_t(i)], offset + i);
            offset += int(e.size());
        }
        std::u32string pool;
        for (auto [c, n] : need) pool.append(size_t(n), c);
        if (pool.size() > 32) continue;
        const std::u32string& alphabet = bank.Keyboard();
        // Six extra keys are mixed in, up to 32 in total: 10 needed letters make 16 keys, and 29
        // make 32. The extras may repeat needed letters.
        size_t target = std::min<size_t>(32, pool.size() + 6);
        while (pool.size() < target) pool.push_back(alphabet[rng() % alphabet.size()]);
        // The needed letters stand first and in order until now, which would give them away.
        std::shuffle(pool.begin(), pool.end(), rng);
        round.keyboard = pool;
        return round;
    }
    return std::nullopt;
}

}  // namespace devserver::match
