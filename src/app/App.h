#pragma once
#include <string>
#include <vector>

namespace app {

// The client: parses the command line, opens a backend, runs the frame loop.
int Main(const std::vector<std::string>& args);
std::string FindAssetsDir(const std::string& given);

}  // namespace app
