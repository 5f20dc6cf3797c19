// The client binary against the reference server's desktop ad inventory and store: a
// free-coin video watched to its end credits its coins once, one closed early credits
// nothing, and a coin pack bought in the store dialog is credited once although the
// server's first verdict is lost on the way (a proxy drops it). A production server without
// a payment side takes no order: every tap on a coin pack says so; one whose host confirms
// payments by hand credits an order once the console says it was paid, and not before.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Support.h"

namespace {

using namespace e2e;

// Runs the real client as a child process against a real server and judges the outcome mostly by
// the coin count the client shows. Three tests hand the client a whole script through Play and
// examine its output afterwards; the last one talks to client and server line by line, because its
// steps on the two sides depend on each other. Where a verdict has to be lost, DroppingProxy
// stands between the two and the client is given the proxy's port instead. Balances are compared
// with a first reading, so the starting amount does not matter.
int Listen(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 4);
    // No port was set above, so the kernel picked a free one; it has to be read back from the
    // socket.
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// Forwards one client connection to the server and drops the first `drop` messages of
// the server named `event` (whole messages, cut at "<eof>").
class DroppingProxy {
  public:
    DroppingProxy(int serverPort, std::string event, int drop)
        : serverPort_(serverPort), event_(std::move(event)), drop_(drop) {
        // Listening starts before the thread does, so port is valid and connections can queue as
        // soon as the constructor returns.
        listen_ = Listen(port);
        thread_ = std::thread([this] { Run(); });
    }
    ~DroppingProxy() {
        stop_ = true;
        // Run still polls the listening socket until it ends, so the socket may be closed only
        // after the join.
        thread_.join();
        ::close(listen_);
    }
    int port = 0;
    // Raised on the proxy's thread and read by the test, hence atomic.
    std::atomic<int> dropped{0};

  private:
    void Run() {
        int client = -1, server = -1;
        std::string fromServer;
        while (!stop_) {
            // Rebuilt on every round with the listener at index 0; the loop below relies on that
            // and starts at 1.
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            if (client >= 0) fds.push_back({client, POLLIN, 0});
            if (server >= 0) fds.push_back({server, POLLIN, 0});
            // The 50 ms limit lets the loop notice stop_ when no traffic arrives.
            if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                // A reconnecting client replaces the old pair and gets its own fresh connection to
                // the server.
                if (client >= 0) ::close(client);
                if (server >= 0) ::close(server);
                client = ::accept(listen_, nullptr, nullptr);
                server = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                a.sin_port = htons(uint16_t(serverPort_));
                ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a);
                // Half a message left from the old connection must not be glued to the first one
                // of the new.
                fromServer.clear();
                // fds still lists the descriptors just closed, so it must not be used further in
                // this round.
                continue;
            }
            char buf[8192];
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
                // The end of either side closes both. The other entry in fds is then stale too,
                // which is why the loop is left.
                if (n <= 0) {
                    ::close(client);
                    ::close(server);
                    client = server = -1;
                    break;
                }
                if (fds[i].fd == client) {
                    ::send(server, buf, size_t(n), MSG_NOSIGNAL);
                    continue;
                }
                // TCP keeps no message borders, so bytes are collected until a full "<eof>" is
                // there, and an incomplete tail waits for the next read.
                fromServer.append(buf, size_t(n));
                for (size_t end; (end = fromServer.find("<eof>")) != std::string::npos;) {
                    // 5 is the length of "<eof>": for "A:1<eof>B:" end is 3, the message is the
                    // first 8 characters, and "B:" stays in the buffer.
                    std::string m = fromServer.substr(0, end + 5);
                    fromServer.erase(0, end + 5);
                    // rfind at position 0 tests for a prefix, and the colon keeps longer event
                    // names from matching. With drop_ at 1 the first such message vanishes and the
                    // second passes.
                    if (m.rfind(event_ + ":", 0) == 0 && dropped < drop_) {
                        ++dropped;
                        continue;
                    }
                    ::send(client, m.data(), m.size(), MSG_NOSIGNAL);
                }
            }
        }
        if (client >= 0) ::close(client);
        if (server >= 0) ::close(server);
    }
    int listen_ = -1, serverPort_;
    std::string event_;
    int drop_;
    std::atomic<bool> stop_{false};
    // Started in the constructor's body, when all the other members are already initialised for
    // Run to use.
    std::thread thread_;
};

struct AdsE2E : ::testing::Test {
    fs::path data;
    std::unique_ptr<Devserver> server;
    int serverPort = 0;
    void SetUp() override {
        data = fs::temp_directory_path() / ("ads_e2e_" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        server = std::make_unique<Devserver>(
            std::vector<std::string>{"--db", ":memory:", "--fast", "--seed", "3"});
        serverPort = server->port;
    }
    void TearDown() override { fs::remove_all(data); }
    // Runs the client on the real clock (the server times the videos) with a driver script;
    // the answers of the "text" lines in order.
    std::vector<std::string> Play(int port, const std::vector<std::string>& lines,
                                  std::string* all = nullptr) {
        const fs::path script = data / "drive.txt";
        std::ofstream f(script);
        for (auto& l : lines) f << l << "\n";
        f.close();
        Child client(ClientArgv("127.0.0.1:" + std::to_string(port), data, script.string(),
                                {"--device-id", "ads-e2e"}));
        EXPECT_EQ(client.Finish(120), 0) << client.text;
        if (all) *all = client.text;
        std::vector<std::string> texts;
        // Only lines made wholly of digits are returned, so the answers to other "text" commands,
        // such as a message box's words, have to be looked up in the full output.
        std::regex coin("^([0-9]+)$");
        std::string line;
        for (std::istringstream in(client.text); std::getline(in, line);)
            if (std::regex_match(line, coin)) texts.push_back(line);
        // The driver reports a failed command with an error line, so a script whose tap or wait
        // missed its target fails here even if the coin counts happen to fit.
        EXPECT_EQ(client.text.find("error:"), std::string::npos) << client.text;
        return texts;
    }
};

// This is the number on screen, which counts up after a credit; scripts wait before reading it.
const char* kCoins = "text Canvas/Header/Coins/Value";

TEST_F(AdsE2E, AFreeCoinVideoWatchedToItsEndCreditsOnceAndOneClosedEarlyNothing) {
    auto coins =
        Play(serverPort,
             {"until Canvas/Tabs 30", "wait 3.5", kCoins,
              // Closed at once: nothing.
              "call @VideoAds ShowVideo", "until \"Desktop Services/Video Card\" 10",
              "tap \"Desktop Services/Video Card/Card/Close\"", "wait 3.5", kCoins,
              // Watched to its end (2 s on a --fast server): the pack's 20 coins. This one
              // starts from the shop's video pack, the way a player reaches it.
              "call \"Canvas/Tabs/Panel Shop/Shop Content/Items/Section Coins/Slots/Coin 5\" "
              "ShowVideo",
              "until \"Desktop Services/Video Card\" 10", "wait 2.6",
              "tap \"Desktop Services/Video Card/Card/Close\"", "wait 3.5", kCoins, "quit"});
    // Readings at the start, after the video closed early and after the one watched through: from
    // 100 they would be 100, 100 and 120.
    ASSERT_EQ(coins.size(), 3u);
    EXPECT_EQ(std::stoi(coins[1]), std::stoi(coins[0]));
    EXPECT_EQ(std::stoi(coins[2]), std::stoi(coins[0]) + 20);
}

TEST_F(AdsE2E, ACoinPackIsCreditedOnceWhenTheServersFirstVerdictIsLost) {
    // Only the answer is lost. The report reaches the server and is credited, while the client,
    // hearing nothing, keeps it and sends it again.
    DroppingProxy proxy(serverPort, "IsPurchaseSucceed", 1);
    std::string log;
    auto coins = Play(proxy.port,
                      {"until Canvas/Tabs 30", "wait 3.5", kCoins, "call @IAP Purchase coin_pack_1",
                       "until \"Desktop Services/Store Dialog\" 10",
                       "tap \"Desktop Services/Store Dialog/Card/Pay\"", "wait 4", kCoins,
                       // The retry timer sends the report again; the server credits nothing new.
                       "wait 12", kCoins, "quit"},
                      &log);
    ASSERT_EQ(coins.size(), 3u) << log;
    EXPECT_EQ(std::stoi(coins[1]), std::stoi(coins[0]) + 500) << "credited at the first report";
    EXPECT_EQ(std::stoi(coins[2]), std::stoi(coins[0]) + 500) << "and only once";
    EXPECT_EQ(proxy.dropped, 1);
    // The client stores this key when an Ok arrives, so finding it shows that the verdict to the
    // repeated report got through.
    std::ifstream prefs(data / "prefs.json");
    std::string text((std::istreambuf_iterator<char>(prefs)), {});
    EXPECT_NE(text.find("OSIMEI"), std::string::npos) << "confirmed in the end";
}

TEST_F(AdsE2E, AServerWithoutPaymentsSaysSoAtEveryTapOnACoinPack) {
    // Started as the hosting guide says: the host's own store key, no --dev, no payment side.
    ::setenv("ESMFAMIL_STORE_KEY", "e2e-store-key-of-this-host-0123456789", 1);
    ::unsetenv("ESMFAMIL_PAYMENT_KEY");
    // A child inherits the environment as it is when started, so the variables are set before this
    // line, and the key is removed right after it to keep it from the client and later tests.
    Devserver production({"--db", ":memory:", "--seed", "3"});
    ::unsetenv("ESMFAMIL_STORE_KEY");
    const std::string slots = "Canvas/Tabs/Panel Shop/Shop Content/Items/Section Coins/Slots/";
    const std::string message = "text \"Message Box/Box/Card/Message\"";
    std::string log;
    auto coins =
        Play(production.port,
             {"until Canvas/Tabs 30", "wait 3", kCoins, "call @ShopUI OpenShopCoin", "wait 1.5",
              "tap \"" + slots + "Coin 1/Buy\"", "until \"Message Box/Box\" 10", message,
              "tap \"Message Box/Box/Card/Close\"", "gone \"Message Box/Box\" 5",
              // A second tap at once: the shop's buttons are not stuck on a purchase.
              "tap \"" + slots + "Coin 2/Buy\"", "until \"Message Box/Box\" 10", message, "wait 1",
              kCoins, "quit"},
             &log);
    ASSERT_EQ(coins.size(), 2u) << log;
    EXPECT_EQ(coins[1], coins[0]);
    // Counts whole lines equal to the notice, one for each of the two taps.
    std::size_t said = 0;
    std::string line;
    for (std::istringstream in(log); std::getline(in, line);)
        said += line == "خرید در این سرور در دسترس نیست.";
    EXPECT_EQ(said, 2u) << log;
    EXPECT_EQ(log.find("Store Dialog"), std::string::npos) << "no dialog for an order never made";
}

TEST_F(AdsE2E, AnOrderTheHostConfirmsByHandIsCreditedOnceAndTheGamesOwnPayNothing) {
    const fs::path hand = data / "server-data";
    // The setting is changed in a private copy, so other tests that use the build's data are not
    // affected.
    fs::copy(e2e::BuildDir() / "devserver" / "data", hand, fs::copy_options::recursive);
    {
        std::ifstream in(hand / "settings.json");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const std::string off = "\"storeConfirmByHand\": false";
        // If the setting is ever spelled differently the test stops here, instead of going on
        // without the change it depends on.
        ASSERT_NE(text.find(off), std::string::npos);
        text.replace(text.find(off), off.size(), "\"storeConfirmByHand\": true");
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before the server starts.
        std::ofstream(hand / "settings.json", std::ios::trunc) << text;
    }
    ::setenv("ESMFAMIL_STORE_KEY", "e2e-store-key-of-this-host-0123456789", 1);
    ::unsetenv("ESMFAMIL_PAYMENT_KEY");
    Devserver production({"--db", ":memory:", "--data", hand.string(), "--admin"}, 0,
                         {.input = true});
    ::unsetenv("ESMFAMIL_STORE_KEY");
    // With "-" as the script the client takes driver lines from its standard input, which is what
    // Ask writes to.
    Child client(ClientArgv(production.Address(), data, "-", {"--device-id", "by-hand"}),
                 {.input = true});
    const std::string slots = "Canvas/Tabs/Panel Shop/Shop Content/Items/Section Coins/Slots/";
    for (const std::string line :
         {"until Canvas/Tabs 30", "wait 3", "call @ShopUI OpenShopCoin", "wait 1.5"})
        ASSERT_EQ(client.Ask(line).find("error"), std::string::npos) << line;
    const int before = std::stoi(client.Ask(kCoins));
    // The driver answers a successful tap or until with an empty line and a failed one with an
    // error text, so comparing with "" checks that the step worked.
    ASSERT_EQ(client.Ask("tap \"" + slots + "Coin 1/Buy\""), "");
    ASSERT_EQ(client.Ask("until \"Desktop Services/Store Dialog\" 10"), "");
    ASSERT_EQ(client.Ask("tap \"Desktop Services/Store Dialog/Card/Pay\""), "");
    ASSERT_EQ(client.Ask("until \"Message Box/Box\" 10"), "");
    // Only the middle of the notice is matched, the part that says the payment is not confirmed
    // yet.
    EXPECT_NE(client.Ask("text \"Message Box/Box/Card/Message\"").find("هنوز تأیید نشده"),
              std::string::npos);
    client.Ask("tap \"Message Box/Box/Card/Close\"");
    client.Ask("wait 3");
    EXPECT_EQ(std::stoi(client.Ask(kCoins)), before) << "the game's own pay is no payment";

    ASSERT_TRUE(production.Write("orders"));
    std::smatch m;
    // The order id is made up by the server, so it is taken from the console's listing.
    ASSERT_TRUE(production.ReadUntil(std::regex("(DESK-[A-Za-z0-9-]+) user"), m, 10))
        << production.text;
    const std::string order = m[1].str();
    // Taken before the command is written, so the search for its answer skips older output.
    const std::size_t mark = production.text.size();
    ASSERT_TRUE(production.Write("paid " + order));
    ASSERT_TRUE(production.ReadUntil(std::regex("ok paid, 1 connections told"), m, 10, mark))
        << production.text;
    client.Ask("wait 5");  // the report, and the header's count-up
    // One credit of this pack is exactly 1200; a second would show as 2400.
    EXPECT_EQ(std::stoi(client.Ask(kCoins)), before + 1200) << production.text;
    // The order is no longer open after the first confirmation, so the same command must now be
    // refused and must not pay again.
    ASSERT_TRUE(production.Write("paid " + order));
    ASSERT_TRUE(
        production.ReadUntil(std::regex("error: the order is [a-z]+, not open"), m, 10, mark))
        << production.text;
    client.Ask("quit");
    EXPECT_EQ(client.Finish(30), 0);
    // The first and last occurrence are at the same place when there is just one. They would also
    // be equal with none at all, so the check after this one is needed too.
    EXPECT_EQ(production.text.find("PurchaseIAP credited"),
              production.text.rfind("PurchaseIAP credited"))
        << "credited once";
    EXPECT_NE(production.text.find("PurchaseIAP credited"), std::string::npos);
}

}  // namespace
