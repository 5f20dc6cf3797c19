/*
 * Checks that the shipped catalogue and settings load and keep their rules, that edited copies are
 * refused, and that the command line is parsed into options. The refusal tests start from JSON
 * read fresh from the data folder, change it in memory and expect FromJson to throw. For the
 * catalogue the exception text must also name the broken rule, so a refusal for some other reason
 * fails the test. The options test changes an environment variable of the whole process and clears
 * it again right after parsing.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Support.h"

namespace devserver {
namespace {

using nlohmann::json;

TEST(Catalog, ShippedCatalogueFollowsTheIdPlan) {
    Catalog c = test::ShippedCatalog();
    int avatars = 0, keyboards = 0;
    for (const auto& it : c.Items()) {
        if (it.type == kAvatar) ++avatars;
        if (it.type == kKeyboard) ++keyboards;
        if (it.type == kAvatar || it.type == kKeyboard) {
            EXPECT_LE(it.id, 255);
        }
        EXPECT_FALSE(it.name.empty());
    }
    EXPECT_GE(avatars, 8);
    EXPECT_GE(keyboards, 3);
    ASSERT_NE(c.VideoCoinPack(), nullptr);
    EXPECT_NE(c.FindByProduct("coin_pack_1"), nullptr);
    auto j = c.ToJson();
    EXPECT_EQ(j["list"].size(), c.Items().size());
}

// Reads the file again for each case, so one mutation can't leak into the next.
json Base() {
    return json::parse(std::ifstream(test::DataDir() + "/catalog.json"));
}

TEST(Catalog, DataBreakingARuleIsRefusedWithTheReason) {
    // Each case breaks one rule, often by a single step: avatar id 24 is just past 0..23, and
    // keyboard id 34 just past 30..33. The reason is a fragment looked up in the exception text,
    // so rewording a message means changing it here as well.
    struct Case {
        const char* name;
        std::function<void(json&)> mutate;
        const char* reason;
    } cases[] = {
        {"duplicate id", [](json& d) { d["items"].push_back(d["items"][1]); }, "used twice"},
        {"avatar out of range", [](json& d) { d["items"][1]["id"] = 24; }, "0..23"},
        {"keyboard out of range",
         [](json& d) {
             for (auto& it : d["items"])
                 if (it["id"] == 33) it["id"] = 34;
         },
         "30..33"},
        {"no video pack",
         [](json& d) {
             // Turns the video packs into another purchase type. They also get a product id, so
             // that an empty one can't be the cause of the refusal.
             for (auto& it : d["items"])
                 if (it["PurchaseType"] == 6) it["PurchaseType"] = 4, it["PurchaseId"] = "x";
         },
         "rewarded-video"},
        {"rial pack without product",
         [](json& d) {
             for (auto& it : d["items"])
                 if (it["id"] == 110) it["PurchaseId"] = "";
         },
         "PurchaseId"},
        {"unknown type", [](json& d) { d["items"][0]["type"] = 9; }, "unknown type"},
        {"default avatar priced", [](json& d) { d["items"][0]["price"] = 5; }, "avatar 0"},
        {"negative price", [](json& d) { d["items"][2]["price"] = -1; }, "out of range"},
    };
    for (const auto& c : cases) {
        json d = Base();
        c.mutate(d);
        try {
            // Reaching the next line means that nothing was thrown. An exception of another type
            // is not caught below and fails the test through the framework.
            Catalog::FromJson(d);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
}

TEST(Settings, ShippedSettingsCarryEveryGameSettingKeyInWireOrder) {
    Settings s = test::ShippedSettings();
    std::vector<std::string> keys;
    for (const auto& [k, v] : s.gameSettings.items()) keys.push_back(k);
    // This order is not alphabetical, which is how a plain nlohmann::json object would iterate.
    // The settings must therefore be held in a type that keeps insertion order.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"SMH", "NMH", "N32MH", "SMPC", "NMPC", "N32MPC", "SMMHC",
                                        "NMMHC", "N32MMHC", "SMA", "NMA", "N32MA", "EMLA", "CUVFW",
                                        "NMDM", "N32MDM", "SMDM", "WFEUIM"}));
    json d = json::parse(std::ifstream(test::DataDir() + "/settings.json"));
    d["gameSettings"]["SMA"] = 1;
    EXPECT_THROW(Settings::FromJson(d), std::runtime_error);
}

TEST(Options, CommandLineDefaultsAndErrors) {
    const char* none[] = {"devserver"};
    ::setenv("XDG_STATE_HOME", "/tmp/state-of-test", 1);
    // The state folder variable has to be set during this call, because the default database path
    // is built from it. The argument count of 1 is the program name alone.
    Options o = ParseOptions(1, none, "data");
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(o.host, "127.0.0.1");
    EXPECT_EQ(o.port, 3000);
    EXPECT_EQ(o.db, "/tmp/state-of-test/esmfamil-server/devserver.db");  // never the data folder
    const char* all[] = {"devserver", "--listen", "127.0.0.1:0", "--db",    ":memory:",
                         "--seed",    "5",        "--fast",      "--admin", "--admin-port",
                         "4000",      "--data",   "d",           "--log",   "s.log"};
    // The count includes the program name and must match the array above.
    o = ParseOptions(15, all, "data");
    EXPECT_EQ(o.logFile, "s.log");
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.db, ":memory:");
    EXPECT_EQ(o.seed, 5u);
    EXPECT_TRUE(o.fast && o.admin);
    EXPECT_EQ(o.adminPort, 4000);
    EXPECT_EQ(o.dataDir, "d");
    // In turn: an address without a colon, a port above 65535, a negative seed, two options
    // lacking their value, and an unknown option.
    for (std::vector<const char*> bad : {std::vector<const char*>{"x", "--listen", "nocolon"},
                                         {"x", "--listen", "h:70000"},
                                         {"x", "--seed", "-1"},
                                         {"x", "--db"},
                                         {"x", "--log"},
                                         {"x", "--what"}})
        EXPECT_THROW(ParseOptions(int(bad.size()), bad.data(), "data"), std::invalid_argument);
}

}  // namespace
}  // namespace devserver
