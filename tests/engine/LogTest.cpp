// The log file: a timestamp on every line, and a size limit past which the file is
// turned over to FILE.1 instead of growing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/Log.h"

namespace fs = std::filesystem;
using engine::Log;

namespace {
std::vector<std::string> Lines(const fs::path& p) {
    std::vector<std::string> out;
    std::ifstream in(p);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

struct LogFile : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("log-" + std::to_string(::getpid()));
    fs::path file = dir / "client.log";
    void SetUp() override {
        fs::create_directories(dir);
        Log::SetEchoToStderr(false);
    }
    void TearDown() override {
        Log::SetFile("");
        Log::SetEchoToStderr(true);
        fs::remove_all(dir);
    }
};
}  // namespace

TEST_F(LogFile, LinesCarryATimestampAndTheirSeverity) {
    Log::SetFile(file.string());
    Log::Warning("سلام");
    const auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} \[warning\] سلام)")))
        << lines[0];
}

TEST_F(LogFile, APassedLimitTurnsTheFileOverAndKeepsTheNewestLines) {
    std::ofstream(file) << std::string(150, 'x') << "\n";  // left by an earlier run
    Log::SetFile(file.string(), 400);
    for (int i = 0; i < 20; ++i) Log::Info("line " + std::to_string(i));
    ASSERT_TRUE(fs::exists(file.string() + ".1"));
    EXPECT_LE(fs::file_size(file), 400u);
    EXPECT_LE(fs::file_size(file.string() + ".1"), 400u);
    const auto current = Lines(file);
    ASSERT_FALSE(current.empty());
    EXPECT_NE(current.back().find("line 19"), std::string::npos);
    // Nothing between the two files is lost: the old file ends where the new one starts.
    const auto old = Lines(file.string() + ".1");
    const auto first = current.front().substr(current.front().find("line "));
    const auto last = old.back().substr(old.back().find("line "));
    EXPECT_EQ(std::stoi(first.substr(5)), std::stoi(last.substr(5)) + 1);
}
