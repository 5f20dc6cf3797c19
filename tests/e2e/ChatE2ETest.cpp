// Two clients, headless on the real clock and driven line by line, chat through the
// reference server; one reports a message, and a moderator made on the server's admin
// console warns and bans while a plain player's warning is refused.

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "Support.h"

namespace {

using namespace e2e;

// A client driven by the automation driver on its standard input.
struct Player : Child {
    Player(int port, const std::string& device, const fs::path& dir)
        : Child(ClientArgv("127.0.0.1:" + std::to_string(port), dir, "-", {"--device-id", device}),
                Options{.input = true, .errors = false}) {}
    std::string Ask(const std::string& line, double seconds = 30) {
        return Child::Ask(line, seconds);
    }
};

const std::string kList = "Canvas/Tabs/Panel Chat/Chat Content/Viewport/Messages";
std::string Box(int i) {
    return "\"" + kList + "/Chat Box " + std::to_string(i) + "\"";
}
std::string Bubble(int i) {
    return "\"" + kList + "/Chat Box " + std::to_string(i) + "/Bubble\"";
}

struct ChatE2E : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("e2e-chat-" + std::to_string(::getpid()));
    std::unique_ptr<Devserver> server;
    int port = 0;

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        server = std::make_unique<Devserver>(
            std::vector<std::string>{"--db", ":memory:", "--fast", "--seed", "5", "--admin",
                                     "--data", SOURCE_ROOT "/devserver/data"},
            0, Child::Options{.input = true});
        port = server->port;
    }
    void TearDown() override {
        server.reset();
        fs::remove_all(dir);
    }
    // Signs a player in and opens the chat tab; returns its user id.
    std::string Join(Player& p) {
        EXPECT_EQ(p.Ask("until Canvas/Tabs 30"), "");
        EXPECT_EQ(p.Ask("wait 0.5"), "");
        const std::string id = p.Ask("text \"Canvas/Tabs/Panel Home/User Id/Text\"");
        EXPECT_EQ(p.Ask("tap \"Canvas/Tab Bar/Tab 3\""), "");
        EXPECT_EQ(p.Ask("wait 5"), "");  // the slide and the loading notice
        return id;
    }
    void Say(Player& p, const std::string& text) {
        EXPECT_EQ(p.Ask("type \"Canvas/Tabs/Panel Chat/Input\" " + text), "");
        EXPECT_EQ(p.Ask("tap \"Canvas/Tabs/Panel Chat/Send\""), "");
    }
    std::string Shown(Player& p, int i) {
        return p.Ask("text \"" + kList + "/Chat Box " + std::to_string(i) + "/Bubble/Message\"");
    }
};

TEST_F(ChatE2E, TwoPlayersChatReportAndOnlyAModeratorsWarnAndBanAreObeyed) {
    Player a(port, "device-a", dir / "a");
    const std::string idA = Join(a);
    Player b(port, "device-b", dir / "b");
    const std::string idB = Join(b);
    ASSERT_NE(idA, idB);

    // Both ways, each message once on both screens.
    const std::string hello = "سلام از الف! hello 123";
    Say(a, hello);
    EXPECT_EQ(b.Ask("until " + Box(0) + " 10"), "");
    EXPECT_EQ(a.Ask("until " + Box(0) + " 10"), "");
    EXPECT_EQ(Shown(a, 0), hello);
    EXPECT_EQ(Shown(b, 0), hello);
    const std::string reply = "درود بر تو، این پاسخ بِ است.";
    Say(b, reply);
    EXPECT_EQ(a.Ask("until " + Box(1) + " 10"), "");
    EXPECT_EQ(b.Ask("until " + Box(1) + " 10"), "");
    EXPECT_EQ(Shown(a, 1), reply);
    EXPECT_EQ(Shown(b, 1), reply);
    EXPECT_EQ(a.Ask("wait 1"), "");
    EXPECT_NE(a.Ask("until " + Box(2) + " 0.5").find("error"), std::string::npos) << "once only";
    EXPECT_NE(b.Ask("until " + Box(2) + " 0.5").find("error"), std::string::npos) << "once only";

    // B reports A's message: the report view, and the server stores it.
    EXPECT_EQ(b.Ask("tap " + Bubble(0)), "");
    EXPECT_EQ(b.Ask("until \"Chat Admin/Panel/Card/Report\" 5"), "");
    EXPECT_NE(b.Ask("until \"Chat Admin/Panel/Card/Warning\" 0.2").find("error"),
              std::string::npos);
    EXPECT_EQ(b.Ask("tap \"Chat Admin/Panel/Card/Report\""), "");
    EXPECT_TRUE(server->ReadUntil("report stored", 10)) << server->text;

    // A plain player's warning (forced through the panel's operation) is refused.
    EXPECT_EQ(b.Ask("tap " + Bubble(0)), "");
    EXPECT_EQ(b.Ask("call \"Chat Admin\" Warning"), "");
    EXPECT_TRUE(server->ReadUntil("WarningAdminFromGame refused: sender is not a moderator", 10))
        << server->text;

    // B becomes a moderator on the console; A's next message reaches B flagged.
    ASSERT_TRUE(server->Write("mod " + idB));
    std::smatch m;
    ASSERT_TRUE(server->ReadUntil(std::regex("admin: mod user " + idB), m, 10)) << server->text;
    Say(a, "پیام سوم");
    EXPECT_EQ(b.Ask("until " + Box(2) + " 10"), "");
    EXPECT_EQ(b.Ask("tap " + Bubble(2)), "");
    EXPECT_EQ(b.Ask("until \"Chat Admin/Panel/Card/Warning\" 5"), "");
    EXPECT_EQ(b.Ask("text \"Chat Admin/Panel/Card/Id\""), idA);
    EXPECT_NE(b.Ask("until \"Chat Admin/Panel/Card/Report\" 0.2").find("error"), std::string::npos);
    EXPECT_EQ(b.Ask("tap \"Chat Admin/Panel/Card/Warning\""), "");
    EXPECT_TRUE(server->ReadUntil("WarningAdminFromGame applied to user " + idA, 10))
        << server->text;
    // The warned player hears it from the server; the moderator sees the server's answer.
    EXPECT_EQ(a.Ask("until \"Message Box/Box\" 10"), "");
    EXPECT_EQ(a.Ask("text \"Message Box/Box/Card/Message\""),
              "اخطار: لطفا قوانین گفتگو را رعایت کن.");
    EXPECT_EQ(b.Ask("until \"Popup Message Box/Toast\" 10"), "");
    EXPECT_EQ(b.Ask("text \"Popup Message Box/Toast/Message\""), "انجام شد.");

    // The ban: A's next message is refused by the server and reaches nobody.
    EXPECT_EQ(b.Ask("wait 4.5"), "");
    EXPECT_EQ(b.Ask("tap " + Bubble(2)), "");
    EXPECT_EQ(b.Ask("tap \"Chat Admin/Panel/Card/Ban\""), "");
    EXPECT_TRUE(server->ReadUntil("BanAdminFromGame applied to user " + idA, 10)) << server->text;
    // The warning is closed; the ban's notice comes next in the box.
    EXPECT_EQ(a.Ask("tap \"Message Box/Box/Card/Close\""), "");
    EXPECT_EQ(a.Ask("wait 2"), "");
    EXPECT_EQ(a.Ask("text \"Message Box/Box/Card/Message\""),
              "به دلیل رعایت نکردن قوانین از گفتگو محروم شدی.");
    EXPECT_EQ(a.Ask("tap \"Message Box/Box/Card/Close\""), "");
    EXPECT_EQ(a.Ask("wait 2"), "");
    Say(a, "باز هم من");
    EXPECT_TRUE(server->ReadUntil("Chat from a banned sender refused", 10)) << server->text;
    EXPECT_EQ(a.Ask("until \"Popup Message Box/Toast\" 10"), "");
    EXPECT_EQ(a.Ask("text \"Popup Message Box/Toast/Message\""),
              "شما از گفتگو محروم شده‌اید.");
    EXPECT_NE(b.Ask("until " + Box(3) + " 1").find("error"), std::string::npos);
    a.Ask("quit");
    b.Ask("quit");
}

}  // namespace
