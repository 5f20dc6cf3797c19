// Phone sign-up against the reference server: a guest binds a phone number with the
// code from the server's development line, renames itself, and a second device signs
// in with that number and comes back from its restart as the same player, in the
// menu and in a match.

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "Support.h"

namespace {

using namespace e2e;

struct SignUpE2E : ::testing::Test {
    fs::path root = fs::temp_directory_path() / ("e2e-signup-" + std::to_string(::getpid()));
    std::unique_ptr<Devserver> server;

    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root);
        server = std::make_unique<Devserver>(std::vector<std::string>{
            "--db", ":memory:", "--fast", "--seed", "5", "--data", SOURCE_ROOT "/devserver/data"});
    }
    void TearDown() override {
        server.reset();
        fs::remove_all(root);
    }
    std::unique_ptr<Child> StartClient(const std::string& name) {
        // The real clock: waits give the server time to answer.
        return std::make_unique<Child>(
            ClientArgv(server->Address(), root / name, "-", {"--device-id", "device-" + name}),
            Child::Options{.input = true});
    }
    // The code of the server's development line for this purpose, after `from`.
    std::string Code(const std::string& purpose, std::size_t from) {
        std::smatch m;
        if (!server->ReadUntil(std::regex("DEV-SMS \\(no gateway, development only\\) " + purpose +
                                          " code for 09123456789: ([0-9]+)"),
                               m, 15, from))
            return "";
        return m[1].str();
    }
};

TEST_F(SignUpE2E, ABoundPhoneSignsInOnASecondDeviceAsTheSamePlayerWithTheNewNickname) {
    const std::string sheet = "Profile/Sheet/Card/";
    const std::string panel = "\"Sign Up/panelSignUp/Card/";
    auto a = StartClient("a");
    ASSERT_EQ(a->Ask("until Canvas/Tabs 30"), "");
    ASSERT_EQ(a->Ask("tap Canvas/Header/Avatar"), "");
    a->Ask("wait 0.5");
    ASSERT_EQ(a->Ask("tap \"" + sheet + "Connect Account\""), "");
    a->Ask("wait 0.5");
    ASSERT_EQ(a->Ask("type " + panel + "Phone Step/Nickname/Input\" سارا"), "");
    ASSERT_EQ(a->Ask("type " + panel + "Phone Step/Phone/Input\" ۰۹۱۲ ۳۴۵ ۶۷۸۹"), "");
    const std::size_t mark = server->text.size();
    ASSERT_EQ(a->Ask("tap " + panel + "Phone Step/Send Code\""), "");
    a->Ask("wait 0.5");
    const std::string code = Code("sign-up", mark);
    ASSERT_FALSE(code.empty()) << server->text;
    // A wrong code first: the server says so and the step stays for another try.
    ASSERT_EQ(
        a->Ask("type " + panel + "Code Step/Code/Input\" " + (code == "11111" ? "22222" : "11111")),
        "");
    ASSERT_EQ(a->Ask("tap " + panel + "Code Step/Confirm\""), "");
    EXPECT_EQ(a->Ask("until \"Message Box/Box\" 10"), "");
    EXPECT_EQ(a->Ask("text \"Message Box/Box/Card/Message\""),
              "کد وارد شده درست نیست، دوباره تلاش کن.");
    a->Ask("tap \"Message Box/Box/Card/Close\"");
    a->Ask("wait 1.5");
    ASSERT_EQ(a->Ask("type " + panel + "Code Step/Code/Input\" " + code), "");
    ASSERT_EQ(a->Ask("tap " + panel + "Code Step/Confirm\""), "");
    a->Ask("wait 1.5");
    EXPECT_EQ(a->Ask("text \"Message Box/Box/Card/Message\""), "ثبت نام انجام شد");
    EXPECT_EQ(a->Ask("text \"" + sheet + "Connect Account/Text\""), "اکانت متصل است");
    EXPECT_EQ(a->Ask("text Canvas/Header/NickName"), "سارا");
    a->Ask("tap \"Message Box/Box/Card/Close\"");
    a->Ask("wait 1.5");
    // Two renames: the first is free on the reference server, the second costs coins.
    for (const char* name : {"نگار", "نگارین"}) {
        ASSERT_EQ(a->Ask("tap Canvas/Header/Avatar"), "");
        a->Ask("wait 0.5");
        ASSERT_EQ(a->Ask("tap \"" + sheet + "Edit Nickname\""), "") << name;
        ASSERT_EQ(a->Ask(std::string("type \"Sign Up/Change Name/Card/New Name/Input\" ") + name),
                  "");
        ASSERT_EQ(a->Ask("tap \"Sign Up/Change Name/Card/Save\""), "");
        a->Ask("wait 1");
        EXPECT_EQ(a->Ask("text \"Message Box/Box/Card/Message\""), "نام با موفقیت تغییر یافت");
        a->Ask("tap \"Message Box/Box/Card/Close\"");
        a->Ask("wait 1.5");
        a->Ask("tap \"" + sheet + "Close\"");
        a->Ask("wait 0.5");
    }
    a->Ask("wait 3.5");  // the menu redraws its counters every 3 s
    EXPECT_EQ(a->Ask("text Canvas/Header/NickName"), "نگارین");
    const std::string coinsA = a->Ask("text Canvas/Header/Coins/Value");
    a->Ask("quit");

    // The second device: a guest of its own until it signs in with the number.
    auto b = StartClient("b");
    ASSERT_EQ(b->Ask("until Canvas/Tabs 30"), "");
    b->Ask("wait 3.5");
    EXPECT_EQ(b->Ask("text Canvas/Header/NickName").rfind("مهمان", 0), 0u);
    EXPECT_NE(b->Ask("text Canvas/Header/Coins/Value"), coinsA)
        << "the paid rename makes them differ";
    ASSERT_EQ(b->Ask("tap Canvas/Header/Avatar"), "");
    b->Ask("wait 0.5");
    ASSERT_EQ(b->Ask("tap \"" + sheet + "Connect Account\""), "");
    b->Ask("wait 0.5");
    ASSERT_EQ(b->Ask("tap " + panel + "Phone Step/Open Sign In\""), "");
    const std::string page = "\"Sign Up/Sign In Page/Card/";
    ASSERT_EQ(b->Ask("type " + page + "Phone Step/Phone/Input\" +98 912 345 6789"), "");
    const std::size_t mark2 = server->text.size();
    ASSERT_EQ(b->Ask("tap " + page + "Phone Step/Send Code\""), "");
    b->Ask("wait 0.5");
    const std::string code2 = Code("sign-in", mark2);
    ASSERT_FALSE(code2.empty()) << server->text;
    ASSERT_EQ(b->Ask("type " + page + "Code Step/Code/Input\" " + code2), "");
    ASSERT_EQ(b->Ask("tap " + page + "Code Step/Confirm\""), "");
    EXPECT_EQ(b->Ask("until \"Message Box/Box\" 10"), "");
    b->Ask("wait 1.5");
    EXPECT_EQ(b->Ask("text \"Message Box/Box/Card/Close/Text\""), "شروع مجدد");
    ASSERT_EQ(b->Ask("tap \"Message Box/Box/Card/Close\""), "");
    ASSERT_EQ(b->Ask("until \"Canvas/Load Bar\" 30"), "");
    ASSERT_EQ(b->Ask("until Canvas/Tabs 30"), "");
    b->Ask("wait 3.5");
    EXPECT_EQ(b->Ask("text Canvas/Header/NickName"), "نگارین");
    EXPECT_EQ(b->Ask("text Canvas/Header/Coins/Value"), coinsA);
    EXPECT_EQ(b->Ask("text \"" + sheet + "Connect Account/Text\""), "اکانت متصل است");
    // In a match the player's seat carries the new name.
    ASSERT_EQ(b->Ask("tap \"Canvas/Tabs/Panel Home/Mode Classic/Play\""), "");
    ASSERT_EQ(b->Ask("until \"Canvas/Panel Select Letter\" 30"), "");
    EXPECT_EQ(b->Ask("text \"Canvas/Panel Game/Header/Seat 1/Name\""), "نگارین");
    b->Ask("quit");

    // The code went to the server's log only.
    for (const std::string& c : {code, code2}) {
        EXPECT_EQ(a->text.find(c), std::string::npos);
        EXPECT_EQ(b->text.find(c), std::string::npos);
    }
    EXPECT_EQ(b->text.find("09123456789"), std::string::npos);
}

}  // namespace
