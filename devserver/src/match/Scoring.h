// Points of one classic round: the same answer from several players is shared.
#pragma once

#include <string>
#include <vector>

#include "match/Words.h"

namespace devserver::match {

// answers[seat][row]; the result has the same shape. An answer counts when, in normal
// form, it begins with `letter` and is in its row's category; then it earns `unique`
// points, or `shared` when another seat gave the same normal form.
std::vector<std::vector<int>> ScoreClassicRound(
    const std::vector<const Category*>& rows, char32_t letter,
    const std::vector<std::vector<std::string>>& answers, int unique, int shared);

}  // namespace devserver::match
