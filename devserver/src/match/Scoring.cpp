/*
 * Scores one classic round row by row, first counting how many seats gave each accepted answer in
 * normal form and then giving points from those counts.
 */
#include "match/Scoring.h"

#include <map>

namespace devserver::match {

std::vector<std::vector<int>> ScoreClassicRound(
    const std::vector<const Category*>& rows, char32_t letter,
    const std::vector<std::vector<std::string>>& answers, int unique, int shared) {
    std::vector<std::vector<int>> points(answers.size(), std::vector<int>(rows.size(), 0));
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<std::u32string> normal(answers.size());
        std::map<std::u32string, int> count;
        for (size_t s = 0; s < answers.size(); ++s) {
            // A seat with fewer answers than rows is treated as blank there; its normal form stays
            // empty and earns 0.
            if (r >= answers[s].size() || !rows[r]->Accepts(answers[s][r], letter)) continue;
            normal[s] = Normalise(DecodeUtf8(answers[s][r]));
            ++count[normal[s]];
        }
        for (size_t s = 0; s < answers.size(); ++s)
            if (!normal[s].empty()) points[s][r] = count[normal[s]] > 1 ? shared : unique;
    }
    return points;
}

}  // namespace devserver::match
