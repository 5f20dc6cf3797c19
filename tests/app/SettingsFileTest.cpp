/*
 * Runs the client inside the test process through app::Main, then checks its exit code and the
 * shared settings objects it leaves behind. A test writes a JSON file, passes its path to Run and
 * reads Current() afterwards; 0 means a normal run and 2 refused settings. As those objects
 * outlive a run, the fixture puts their earlier values back after each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "account/Settings.h"
#include "app/App.h"
#include "social/ContactSettings.h"

namespace fs = std::filesystem;

namespace {
struct SettingsFile : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("settings-" + std::to_string(::getpid()));
    // Copies taken before the test body runs. They are restored in TearDown and also serve as the
    // expected values for keys a file leaves out.
    Data::SecuritySettings saved = Data::SecuritySettings::Current();
    Social::ContactSettings savedContact = Social::ContactSettings::Current();
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        Data::SecuritySettings::Current() = saved;
        Social::ContactSettings::Current() = savedContact;
        fs::remove_all(dir);
    }
    // Replaces a file of the same name. The temporary stream closes at the end of its statement,
    // so the text is on disk before the client opens it.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    // The drive script holds just "quit", so the client ends by itself. An empty config leaves out
    // --config, which makes the client look for its default file.
    int Run(const std::string& config) {
        std::string drive = Write("drive.txt", "quit\n");
        std::vector<std::string> args = {"--headless", "--fast",     "--scene",
                                         "demo",       "--data-dir", (dir / "data").string(),
                                         "--drive",    drive};
        if (!config.empty()) args.insert(args.end(), {"--config", config});
        return app::Main(args);
    }
};
}  // namespace

TEST_F(SettingsFile, SecretsComeFromTheSettingsFile) {
    EXPECT_EQ(Run(Write("ok.json", R"({"utilityPassword":"p4ss","utilitySalt":"s4lt"})")), 0);
    EXPECT_EQ(Data::SecuritySettings::Current().utilityPassword, "p4ss");
    EXPECT_EQ(Data::SecuritySettings::Current().utilitySalt, "s4lt");
    EXPECT_EQ(Data::SecuritySettings::Current().protectedEntryPassword,
              saved.protectedEntryPassword);  // absent keys keep their defaults
}

TEST_F(SettingsFile, ContactAndReviewLinksComeFromTheSettingsFile) {
    EXPECT_EQ(
        Run(Write("links.json", R"({"packageId":"ir.example.game","supportEmail":"help@example.ir",
                                        "reviewAddressPrefix":"https://store.example/app/"})")),
        0);
    const auto& c = Social::ContactSettings::Current();
    // The link is the prefix followed directly by packageId, so the prefix has to bring its own
    // final slash.
    EXPECT_EQ(c.ReviewLink(), "https://store.example/app/ir.example.game");
    EXPECT_EQ(c.supportEmail, "help@example.ir");
    EXPECT_EQ(c.webSite, savedContact.webSite);
    EXPECT_EQ(Run(Write("bad.json", R"({"supportEmail":""})")), 2);
}

TEST_F(SettingsFile, BadSettingsStopTheClientWithAReason) {
    // A number where text belongs, two unaccepted values, an array instead of an object, and
    // broken JSON.
    for (const char* text : {R"({"utilitySalt":5})", R"({"server":"nohost"})",
                             R"({"renderer":"vulkan"})", "[1,2]", "{oops"})
        EXPECT_EQ(Run(Write("bad.json", text)), 2) << text;
    EXPECT_EQ(Run((dir / "missing.json").string()), 2);
}

TEST_F(SettingsFile, TheConfigurationFolderHoldsTheDefaultAndConfigWins) {
    fs::create_directories(dir / "config/esmfamil");
    std::ofstream(dir / "config/esmfamil/settings.json") << R"({"utilityPassword":"fromxdg"})";
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(Data::SecuritySettings::Current().utilityPassword, "fromxdg");
    // The default file still says "fromxdg" here, so reading "given" proves that --config takes
    // precedence.
    EXPECT_EQ(Run(Write("given.json", R"({"utilityPassword":"given"})")), 0);
    EXPECT_EQ(Data::SecuritySettings::Current().utilityPassword, "given");
    std::ofstream(dir / "config/esmfamil/settings.json") << "{broken";
    EXPECT_EQ(Run(""), 2);  // a broken default is reported, not skipped
    ::unsetenv("XDG_CONFIG_HOME");
}
