// One line per event on stderr (or a sink that tests install). Callers never pass
// tokens or confirmation codes, except the one marked dev line for the SMS code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace devserver {

void Log(std::string_view line);
// Appends the lines to `path` in place of stderr; false when it cannot be opened. A line
// that would take the file past `maxBytes` (0: no bound) first moves it to path.1, path.1
// to path.2 and so on; path.`keep` is the oldest kept (with 0 the file starts empty again).
// An empty path goes back to standard error.
bool SetLogFile(const std::string& path, int64_t maxBytes = 0, int keep = 0);
// Replaces the output (nullptr restores stderr); used by tests to read the log.
void SetLogSink(std::function<void(std::string_view)> sink);

}  // namespace devserver
