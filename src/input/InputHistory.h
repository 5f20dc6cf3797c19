#pragma once
// Which key wrote which cell, per field: shared by every field and key of the
// process (main thread only), so a key shows as used only where it wrote.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace UI::Input {

// field index -> (cell position, key index) in the order written
using InputHistoryMap = std::map<int, std::vector<std::pair<int, int>>>;

}  // namespace UI::Input
