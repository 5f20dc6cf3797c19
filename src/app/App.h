#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace app {

// The client: parses the command line, opens a backend, runs the frame loop.
int Main(const std::vector<std::string>& args);
// The assets folder: `given` when set; else beside an installed program
// (<prefix>/bin/PROGRAM and <prefix>/share/esmfamil/assets); else the assets folder of the
// source tree the program sits in. Empty when none of these is there.
std::string FindAssetsDir(const std::string& given, const std::filesystem::path& program);
std::string FindAssetsDir(const std::string& given);
// Empty when `dir` is a readable assets folder, else the line that says what to do.
std::string AssetsProblem(const std::string& dir);

}  // namespace app
