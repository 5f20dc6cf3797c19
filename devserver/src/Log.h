// One line per event on stderr (or a sink that tests install). Callers never pass
// tokens or confirmation codes, except the one marked dev line for the SMS code.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace devserver {

void Log(std::string_view line);
// Appends the lines to `path` in place of stderr; false when it cannot be opened.
bool SetLogFile(const std::string& path);
// Replaces the output (nullptr restores stderr); used by tests to read the log.
void SetLogSink(std::function<void(std::string_view)> sink);

}  // namespace devserver
