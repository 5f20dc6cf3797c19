#include "match/Bots.h"

#include <algorithm>
#include <cmath>

namespace devserver::match {

namespace {

// How many of a letter's first words count as the common ones.
constexpr size_t kCommon = 3;

// A word that scores nothing in `row`: one of another category on the sheet (the usual
// slip), else a word of the row with its last letter doubled; empty when neither works.
std::string WrongWord(const std::vector<const Category*>& rows, size_t row, char32_t letter,
                      std::mt19937_64& rng) {
    std::vector<const std::string*> other;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r == row) continue;
        for (const std::string* w : rows[r]->For(letter))
            if (!rows[row]->Accepts(*w, letter)) other.push_back(w);
    }
    if (!other.empty()) return *other[rng() % other.size()];
    auto own = rows[row]->For(letter);
    if (own.empty()) return {};
    std::u32string w = DecodeUtf8(*own[rng() % own.size()]);
    w.push_back(w.back());
    std::string text = EncodeUtf8(w);
    return rows[row]->Accepts(text, letter) ? std::string() : text;
}

}  // namespace

BotSheet PlanBotSheet(const BotLevel& level, const BotHabits& habits,
                      const std::vector<const Category*>& rows, char32_t letter,
                      const std::vector<bool>& written, double timeScale, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    auto seconds = [&](double lo, double hi) { return lo + (hi - lo) * u(rng); };
    auto ms = [&](double s) { return int64_t(std::llround(s * 1000 * timeScale)); };
    BotSheet sheet;
    double t = seconds(level.firstMinS, level.firstMaxS);
    bool full = true;
    for (size_t row = 0; row < rows.size(); ++row) {
        if (row < written.size() && written[row]) continue;
        double word = seconds(level.wordMinS, level.wordMaxS);
        auto words = rows[row]->For(letter);
        if (words.empty() || u(rng) >= level.share) {
            t += habits.skipShare * word;
            full = false;
            continue;
        }
        t += word;
        std::string text;
        if (u(rng) < level.wrongShare) {
            text = WrongWord(rows, row, letter, rng);
        } else {
            size_t pool =
                u(rng) < level.commonShare ? std::min(kCommon, words.size()) : words.size();
            text = *words[rng() % pool];
        }
        if (text.empty()) {
            full = false;
            continue;
        }
        sheet.words.push_back({ms(t), row, std::move(text)});
    }
    if (full) sheet.stopAtMs = ms(t + seconds(habits.stopMinS, habits.stopMaxS));
    return sheet;
}

size_t PickBotLevel(const std::vector<BotLevel>& levels, std::mt19937_64& rng) {
    double sum = 0;
    for (const auto& l : levels) sum += l.weight;
    double x = std::uniform_real_distribution<double>(0, sum)(rng);
    for (size_t i = 0; i < levels.size(); ++i) {
        if (x < levels[i].weight) return i;
        x -= levels[i].weight;
    }
    // Rounding at the top end: the last level with any weight.
    for (size_t i = levels.size(); i-- > 0;)
        if (levels[i].weight > 0) return i;
    return 0;
}

}  // namespace devserver::match
