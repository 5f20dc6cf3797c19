// Where the client finds its assets: an installed layout with no source tree beside it,
// a build tree inside the source tree, and the folder given on the command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/App.h"

namespace fs = std::filesystem;

namespace {
// Builds small folder trees under a temporary root named after the process id, so parallel runs do
// not collide, and checks how the assets folder is found and what is said when it is unusable.
// Only folders are created: the program paths passed in name files that do not exist, since the
// lookup works from the path alone. The second test also runs the client's own entry point.
struct AssetsLayout : ::testing::Test {
    fs::path root = fs::temp_directory_path() / ("layout-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(root); }
    void TearDown() override { fs::remove_all(root); }
    fs::path Make(const fs::path& dir) {
        fs::create_directories(root / dir);
        return root / dir;
    }
};
}  // namespace

TEST_F(AssetsLayout, InstalledBuildTreeAndGivenFoldersAreFound) {
    Make("usr/share/esmfamil/assets/fonts");
    Make("usr/games");
    Make("src/assets/fonts");
    Make("src/build/sub");
    Make("given/fonts");
    // An empty want means nothing was found, and AssetsProblem must then return a message. For
    // src/build/sub/client the match lies two folders above the program's own, at src/assets.
    struct Case {
        std::string given;
        fs::path program;
        fs::path want;
    } cases[] = {
        {"", root / "usr/games/esmfamil", root / "usr/share/esmfamil/assets"},
        {"", root / "src/build/client", root / "src/assets"},
        {"", root / "src/build/sub/client", root / "src/assets"},
        {(root / "given").string(), root / "usr/games/esmfamil", root / "given"},
        {"", root / "elsewhere/bin/esmfamil", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::FindAssetsDir(c.given, c.program), c.want.string()) << c.program;
        EXPECT_EQ(app::AssetsProblem(app::FindAssetsDir(c.given, c.program)).empty(),
                  !c.want.empty());
    }
}

TEST_F(AssetsLayout, AMissingOrUnreadableFolderStopsTheClientWithCodeTwo) {
    Make("nofonts");
    Make("locked/fonts");
    // The folder exists but cannot be opened, a different case from a missing one.
    fs::permissions(root / "locked/fonts", fs::perms::none);
    for (const fs::path& dir : {root / "absent", root / "nofonts", root / "locked"}) {
        if (dir.filename() == "locked" && ::geteuid() == 0) continue;  // root reads anything
        const std::string problem = app::AssetsProblem(dir.string());
        EXPECT_NE(problem.find(dir.string()), std::string::npos) << problem;
        EXPECT_NE(problem.find("--assets DIR"), std::string::npos) << problem;
        EXPECT_EQ(app::Main({"--headless", "--fast", "--data-dir", (root / "data").string(),
                             "--assets", dir.string()}),
                  2)
            << dir;
        EXPECT_FALSE(fs::exists(root / "data")) << "nothing is written before the check";
    }
    // Restored so that TearDown can open the folder and delete it.
    fs::permissions(root / "locked/fonts", fs::perms::owner_all);
}
