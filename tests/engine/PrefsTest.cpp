/*
 * Checks that stored preferences come back after the store is closed and reopened, after its file
 * was damaged, and after a writing process was killed. Each test works in a folder of its own and
 * goes through the static Prefs calls, so a store has to be closed before it is opened again.
 * Errors are observed by subscribing to the log around Open().
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/Prefs.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
struct PrefsDir : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // Process id and test name together keep tests that run side by side out of each other's
        // folders.
        dir = fs::temp_directory_path() /
              ("prefs-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        Prefs::Close();
        fs::remove_all(dir);
    }
};
}  // namespace

TEST_F(PrefsDir, ValuesSurviveReopening) {
    Prefs::Open(dir.string());
    Prefs::SetInt("Music", 1);
    Prefs::SetString("token", "اسم فامیل");
    Prefs::Close();
    Prefs::Open(dir.string());
    EXPECT_EQ(Prefs::GetInt("Music"), 1);
    EXPECT_EQ(Prefs::GetString("token"), "اسم فامیل");
    EXPECT_EQ(Prefs::GetInt("missing", 7), 7);
    EXPECT_EQ(Prefs::GetString("Music", "x"), "x");  // wrong kind reads as the default
    Prefs::DeleteKey("Music");
    EXPECT_FALSE(Prefs::HasKey("Music"));
}

TEST_F(PrefsDir, CorruptStoreIsSetAsideAndAFreshOneStarted) {
    { std::ofstream(dir / "prefs.json") << "{\"a\": 1, broken"; }
    std::vector<std::string> errors;
    auto tok = Log::Subscribe([&](const LogLine& l) {
        if (l.type == LogType::Error) errors.push_back(l.message);
    });
    Prefs::Open(dir.string());
    // The callback refers to the local vector, so it must be gone before the test returns.
    Log::Unsubscribe(tok);
    EXPECT_FALSE(Prefs::HasKey("a"));
    ASSERT_EQ(errors.size(), 1u);
    bool aside = false;
    // rfind(prefix, 0) == 0 means "starts with"; the rest of the name is left open.
    for (auto& e : fs::directory_iterator(dir))
        aside |= e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0;
    EXPECT_TRUE(aside);
    Prefs::SetInt("b", 2);
    Prefs::Close();
    Prefs::Open(dir.string());
    EXPECT_EQ(Prefs::GetInt("b"), 2);
}

TEST_F(PrefsDir, KilledWriterNeverLeavesAnUnreadableStore) {
    // A child writes as fast as it can; we kill it at various moments and the
    // store must always read back whole, with a value the child had written.
    for (int round = 0; round < 15; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child never leaves this loop, so it cannot run on into the test framework; only the
        // kill ends it.
        if (pid == 0) {
            Log::SetEchoToStderr(false);
            Prefs::Open(dir.string());
            for (int i = 0;; ++i) {
                Prefs::SetInt("counter", i);
                Prefs::SetString("text", std::string(200 + i % 50, 'x'));
            }
        }
        ::usleep(2000 + round * 1500);
        ::kill(pid, SIGKILL);
        // The wait before the kill grows from 2 ms in round 0 to 23 ms in round 14. Reaping the
        // child makes sure it has ended before the store is opened here.
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::vector<std::string> errors;
        auto tok = Log::Subscribe([&](const LogLine& l) {
            if (l.type == LogType::Error) errors.push_back(l.message);
        });
        Prefs::Open(dir.string());
        Log::Unsubscribe(tok);
        // errors.front() is evaluated only when the check fails, so an empty list is no problem.
        EXPECT_TRUE(errors.empty()) << "round " << round << ": " << errors.front();
        // An early kill may come before the first text was written.
        if (Prefs::HasKey("text")) {
            EXPECT_GE(Prefs::GetString("text").size(), 200u);
        }
        Prefs::Close();
    }
}
