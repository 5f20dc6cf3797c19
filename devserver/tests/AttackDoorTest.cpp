// The front door under a hostile host: one account holding every connection, one address
// holding many, silent connections, log floods, an unbounded log file, and local users on
// the admin port.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "Admin.h"
#include "Quotas.h"
#include "Support.h"

namespace devserver {
namespace {

using test::FakePeer;
using test::TempDir;
using test::TestClient;
using test::TestGame;
using test::TestServer;
using test::WithLimits;

// The device id goes into the JSON unescaped, so callers must pass one without quotes or
// backslashes.
std::string GuestSignIn(const std::string& device) {
    return R"({"I":")" + device + R"(","O":"os","T":"","P":"","G":true,"H":"2.6c","GV":"2.6c"})";
}

// Runs over real sockets with a cap of three connections per account. Five clients sign in with
// the same device and so share one account: the fourth sign-in pushes out client 0 and the fifth
// pushes out client 1, which leaves 2, 3 and 4.
TEST(DoorConnections, AnAccountsNewestSignInsReplaceItsOldestAndNewcomersStillSignIn) {
    test::LogCapture log;
    TestServer server(":memory:", WithLimits([](Limits& l) { l.connectionsPerAccount = 3; }));
    std::vector<std::unique_ptr<TestClient>> same;
    for (int i = 0; i < 5; ++i) {
        same.push_back(std::make_unique<TestClient>(server.Port()));
        same.back()->Guest("one-device");
        // Waiting for the replies before the next client connects fixes the order of the sign-ins,
        // and with it which connection counts as the oldest.
        same.back()->SignInReplies();
        // The first one sits in a match when the others push it out.
        if (i == 0) {
            same[0]->Send("JoinSpeed");
            same[0]->Expect("StartGame");
        }
    }
    EXPECT_TRUE(same[0]->ClosedByServer());
    EXPECT_TRUE(same[1]->ClosedByServer());
    for (int i = 2; i < 5; ++i) EXPECT_TRUE(same[size_t(i)]->Alive()) << i;
    EXPECT_EQ(log.Count("closed: replaced by conn"), 2u);
    // The room let the replaced seat go as a lost connection; the account plays on.
    EXPECT_EQ(log.Count("left (connection lost)"), 1u);
    // An account seated in one match is refused a second, so this start also shows that the seat
    // of the replaced connection was given up.
    same[4]->Send("JoinSpeed");
    same[4]->Expect("StartGame");
    // The same connection signing in again is not a further connection.
    same[4]->Guest("one-device");
    // Were this counted as a fourth connection, the cap would push out client 2, now the oldest;
    // the next check rules that out.
    EXPECT_NE(same[4]->Expect("SignIn").payload, "SignInError");
    EXPECT_TRUE(same[2]->Alive());
    TestClient newcomer(server.Port());
    newcomer.Guest("someone-else");
    EXPECT_NE(newcomer.Expect("SignIn").payload, "SignInError");
    // Three connections of the shared account plus the newcomer.
    EXPECT_EQ(server.Run([&] { return server.game->GetHub().SignedInCount(); }), 4u);
}

TEST(DoorConnections, OneAddressSignsInAtMostItsCapOfConnections) {
    test::LogCapture log;
    TestGame g(WithLimits([](Limits& l) { l.signedInPerAddress = 2; }));
    std::vector<std::unique_ptr<FakePeer>> peers;
    // Attaches a new in-memory peer from the given address and sends its sign-in at once. The
    // peers are held by pointer, so the ones returned stay valid while the vector grows. The
    // address is set before Attach, so the hub never sees the peer without it.
    auto signIn = [&](const std::string& address, const std::string& device,
                      const char* event = "SignIn") {
        peers.push_back(std::make_unique<FakePeer>(peers.size() + 1));
        FakePeer& p = *peers.back();
        p.address = address;
        g.game.GetHub().Attach(p);
        g.Send(p, event, GuestSignIn(device));
        return &p;
    };
    FakePeer* a = signIn("10.0.0.1", "a");
    FakePeer* b = signIn("10.0.0.1", "b");
    FakePeer* c = signIn("10.0.0.1", "c");
    FakePeer* resign = signIn("10.0.0.1", "d", "ReSignIn");
    EXPECT_NE(a->userId, 0);
    EXPECT_NE(b->userId, 0);
    // Both ways of signing in count against the cap. A refused peer gets no user id and no SignIn
    // reply, only the text from the settings.
    for (FakePeer* refused : {c, resign}) {
        EXPECT_EQ(refused->userId, 0);
        EXPECT_TRUE(refused->Named("SignIn").empty());
        EXPECT_EQ(refused->Last("Message").payload,
                  g.game.GetContext().settings.Text("tooManyFromAddress"));
    }
    EXPECT_EQ(log.Count("refused: 2 connections from 10.0.0.1 signed in already"), 2u);
    // A connection already signed in from there may sign in again, as another account too.
    g.Send(*a, "SignIn", GuestSignIn("a2"));
    // From here on peer a belongs to account a2, which the last steps of this test rely on.
    EXPECT_EQ(a->Last("SignIn").Json()["result"], "ok");
    // Other addresses are not held back, and a slot freed is taken again.
    EXPECT_NE(signIn("10.0.0.2", "c")->userId, 0);
    // With b gone only a holds a slot; the next sign-in takes the second, so the one after it is
    // refused although its account a2 is already signed in on a.
    g.game.Disconnected(*b);
    EXPECT_NE(signIn("10.0.0.1", "c")->userId, 0);
    EXPECT_EQ(signIn("10.0.0.1", "a2")->userId, 0);
    // The account's own connection that its newest sign-in replaces frees the slot it needs.
    g.game.GetContext().settings.limits.connectionsPerAccount = 1;
    // The address is still full with a and the newest c. At one connection per account, this
    // sign-in pushes out a, so the count stays at two and the cap is kept.
    EXPECT_NE(signIn("10.0.0.1", "a2")->userId, 0);
    EXPECT_TRUE(a->closed);
}

TEST(DoorConnections, ASignedInConnectionThatSendsNothingIsClosedAfterTheIdleLimit) {
    test::LogCapture log;
    TestServer server(":memory:", WithLimits([](Limits& l) { l.idleMs = 400; }));
    TestClient silent(server.Port()), pinging(server.Port()), signingIn(server.Port());
    silent.Guest("idle-silent");
    silent.SignInReplies();
    pinging.Guest("idle-pinging");
    pinging.SignInReplies();
    auto start = std::chrono::steady_clock::now();
    bool closed = false;
    // Alive() is the loop's only use of the pinging client. Each turn waits about 100 ms at most
    // on the silent one, so the call comes round well inside the 400 ms limit.
    while (!closed && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1500)) {
        EXPECT_TRUE(pinging.Alive());
        closed = silent.ClosedByServer(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(closed);
    // The silent client's last message came before the other client signed in and before start was
    // taken, so its idle time was already running; hence 350 and not the full 400.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(350));
    EXPECT_TRUE(pinging.Alive());
    // Before sign-in the sign-in deadline (5 s here) is what holds.
    EXPECT_TRUE(signingIn.Alive());
    // Exactly one such line: neither the pinging client nor the one still to sign in was closed
    // for idleness.
    EXPECT_EQ(log.Count("closed: sent nothing for 400 ms"), 1u);
}

// The connection bound is 10 lines and the address bound 25. The first part floods from one
// connection per address, so only the connection bound can bite; the second part spreads junk over
// six connections of one address to reach the address bound.
TEST(DoorLog, FloodsAreBoundedPerConnectionAndAddressWithASummaryAndTheCodeLineStays) {
    test::LogCapture log;
    TestGame g(WithLimits([](Limits& l) {
        l.logLinesPerConnectionPerMinute = 10;
        l.logLinesPerAddressPerMinute = 25;
    }));
    // Counts the lines that begin with the prefix. Callers end it with a space, so that "conn 1 "
    // does not also match conn 100.
    auto lines = [&](const std::string& prefix) {
        size_t n = 0;
        for (const auto& l : log.Lines()) n += l.rfind(prefix, 0) == 0;
        return n;
    };
    struct Flood {
        const char* what;
        std::function<std::string(int)> message;
        bool signIn;
    } floods[] = {
        {"no event name", [](int) { return "garbage without a colon"; }, false},
        {"bad sign-in", [](int) { return "SignIn:not json"; }, false},
        // Logged once per name, for 64 names.
        {"unknown event", [](int i) { return "Event" + std::to_string(i) + ":"; }, false},
        {"bad nickname", [](int) { return "EditNickName:\u202Eabc"; }, true},
    };
    std::vector<std::unique_ptr<FakePeer>> peers;
    for (const auto& f : floods) {
        peers.push_back(std::make_unique<FakePeer>(peers.size() + 1));
        FakePeer& p = *peers.back();
        p.address = "10.0.0." + std::to_string(peers.size());
        g.game.GetHub().Attach(p);
        // The nickname flood needs a signed-in account. The lines of that sign-in use up part of
        // the same allowance of 10.
        if (f.signIn) g.Guest(p, f.what);
        for (int i = 0; i < 1000; ++i) g.game.GetHub().Dispatch(p, f.message(i));
        EXPECT_EQ(lines("conn " + std::to_string(p.id) + " "), 10u) << f.what;
    }
    // Many connections of one address share its bound.
    for (int i = 0; i < 6; ++i) {
        // Ids from 100 up stay clear of the four flooders, whose places in the vector are
        // unchanged, so index 3 below is still the nickname flooder.
        peers.push_back(std::make_unique<FakePeer>(100 + i));
        peers.back()->address = "10.9.9.9";
        g.game.GetHub().Attach(*peers.back());
        for (int k = 0; k < 20; ++k) g.game.GetHub().Dispatch(*peers.back(), "junk");
    }
    size_t fromAddress = 0;
    for (int i = 0; i < 6; ++i) fromAddress += lines("conn " + std::to_string(100 + i) + " ");
    // Of 20 lines each, conn 100 and 101 get 10 through and conn 102 gets the remaining 5; the
    // last three get none.
    EXPECT_EQ(fromAddress, 25u);
    // The code line is the host's only way to the code: no bound drops it.
    FakePeer& flooder = *peers[3];
    // This connection has already spent its 10 lines, so an ordinary line would be dropped here.
    g.Send(flooder, "SignUp", R"({"N":"بازیکن","P":"09121234567"})");
    EXPECT_NE(log.LastCode("09121234567"), -1);
    // The minute over, one line tells what each bound dropped.
    EXPECT_EQ(log.Count("log lines dropped"), 0u);
    g.now += 60'001;
    // The clock is moved just past one minute first, since the summaries are due only when the
    // minute is over.
    g.game.GetContext().quotas->FlushLogSummaries(g.game.GetHub(), g.now);
    // Conn 1 lost 1000 - 10 = 990 lines, conn 3 lost 64 - 10 = 54, and conn 100 lost 20 - 10 = 10.
    // The address dropped 15 lines of conn 102 and 20 from each of the last three, 75 in all.
    // Those four have no summary of their own: a line dropped by the address bound is not also
    // told for the connection.
    struct Told {
        std::string who;
        int dropped;
    } told[] = {{"conn 1", 990},  {"conn 2", 990},  {"conn 3", 54},          {"conn 4 user 1", 992},
                {"conn 100", 10}, {"conn 101", 10}, {"address 10.9.9.9", 75}};
    // The colon after the name keeps conn 1 from matching conn 100.
    for (const auto& t : told)
        EXPECT_EQ(log.Count(t.who + ": " + std::to_string(t.dropped) + " log lines dropped"), 1u)
            << t.who;
    // The flooders' own addresses stayed within their bound: nothing more to tell.
    EXPECT_EQ(log.Count("log lines dropped"), std::size(told));
    // A new minute gives a new allowance: the ten lines from before plus this one make 11, and the
    // old summaries are not told again.
    g.game.GetHub().Dispatch(*peers[0], "garbage again");
    EXPECT_EQ(log.Count("conn 1 malformed message"), 11u);
    EXPECT_EQ(log.Count("log lines dropped"), std::size(told));
}

// Returns an empty string when the file cannot be opened.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DoorLog, TheLogFileMovesAsideAtItsSizeAndOnlyTheNewestFilesAreKept) {
    TempDir dir;
    const std::string file = dir.File("server.log");
    // The suffixes in present run from newest to oldest; the reading below walks them backwards.
    struct Case {
        int keep;
        std::vector<std::string> present, absent;
    } cases[] = {
        {2, {"", ".1", ".2"}, {".3"}},
        {0, {""}, {".1"}},
    };
    for (const auto& c : cases) {
        // Clears what the previous case left, or its kept files would spoil the checks for absent
        // ones. Removing a file that does not exist is no error.
        for (const char* s : {"", ".1", ".2", ".3"}) std::filesystem::remove(file + s);
        { std::ofstream(file) << "an earlier run\n"; }
        ASSERT_TRUE(SetLogFile(file, 1000, c.keep));
        // Each line has at least 46 bytes of text, over 9000 in all, so a 1000-byte limit is
        // reached many times and the earlier run's text is pushed out in both cases.
        for (int i = 0; i < 200; ++i) Log("line " + std::to_string(i) + std::string(40, 'x'));
        ASSERT_TRUE(SetLogFile(""));  // back to standard error
        for (const auto& s : c.present) {
            EXPECT_TRUE(std::filesystem::exists(file + s)) << c.keep << s;
            EXPECT_LE(std::filesystem::file_size(file + s), 1000u) << c.keep << s;
        }
        for (const auto& s : c.absent) EXPECT_FALSE(std::filesystem::exists(file + s)) << s;
        // Read oldest first, the kept files hold the last lines in order, none cut.
        std::string all;
        for (auto it = c.present.rbegin(); it != c.present.rend(); ++it) all += ReadAll(file + *it);
        EXPECT_NE(all.find("line 199x"), std::string::npos);
        EXPECT_EQ(all.find("an earlier run"), std::string::npos);
        size_t at = all.find("line ");
        int expect = std::stoi(all.substr(at + 5));
        for (; at != std::string::npos; at = all.find("line ", at + 1))
            EXPECT_EQ(std::stoi(all.substr(at + 5)), expect++);
        EXPECT_EQ(expect, 200);
    }
    const char* good[] = {"devserver", "--log-max-bytes", "5000", "--log-keep", "3"};
    Options o = ParseOptions(5, good, "data");
    EXPECT_EQ(o.logMaxBytes, 5000);
    EXPECT_EQ(o.logKeep, 3);
    // A negative count, a word and a count above the accepted range are each refused.
    for (const char* bad : {"-1", "x", "1000"}) {
        const char* args[] = {"devserver", "--log-keep", bad};
        EXPECT_THROW(ParseOptions(3, args, "data"), std::invalid_argument) << bad;
    }
}

// The real server with its admin port, on its own thread.
struct AdminServer {
    // Both ports are 0, so the system picks free ones and Talk must ask the server for the admin
    // port.
    explicit AdminServer(std::string token)
        : game(test::LoopbackSettings(), test::ShippedCatalog(), ":memory:", SystemNowMs, 3),
          server(io, game, "127.0.0.1", 0, uint16_t(0), std::move(token)) {
        // Start comes before the thread because run() returns at once when the io context has no
        // work.
        server.Start();
        thread = std::thread([this] { io.run(); });
    }
    ~AdminServer() {
        // Stop is posted so that it runs on the io thread, which owns the server's work. The join
        // then waits for run() to return before any member is destroyed.
        asio::post(io, [this] { server.Stop(); });
        thread.join();
    }
    // The port's answer to `lines`, read until it closes or a line starts with "ok ".
    std::string Talk(const std::string& lines) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(*server.AdminPort());
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // The token and the command go out in one send, so the server may receive both lines
        // together. MSG_NOSIGNAL turns a write to a closed socket into an error instead of a
        // signal that ends the test process.
        EXPECT_EQ(::send(fd, lines.data(), lines.size(), MSG_NOSIGNAL), ssize_t(lines.size()));
        std::string reply;
        char buf[4096];
        pollfd p{fd, POLLIN, 0};
        // The bare "ok" that accepts the token has no space after it and does not end the loop;
        // the command's "ok 0 connections" does. Two seconds of silence end it too, so a server
        // that never answers cannot hang the test.
        while (reply.find("\nok ") == std::string::npos && ::poll(&p, 1, 2000) > 0) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            reply.append(buf, size_t(n));
        }
        ::close(fd);
        return reply;
    }
    // The order matters: the server takes references to io and game, so both must be built before
    // it and destroyed after it.
    asio::io_context io{1};
    Game game;
    Server server;
    std::thread thread;
};

TEST(DoorAdmin, ThePortServesOnlyAClientWhoseFirstLineIsTheToken) {
    test::LogCapture log;
    const std::string token(64, 'a');
    AdminServer s(token);
    const std::string refused = "error: the first line must be the token\n";
    // The refused first lines are a command, an empty line, a token one character short, one of
    // the right length with a wrong last character, and one a character too long. Either line
    // ending is accepted after the right token.
    struct Case {
        std::string lines, reply;
    } cases[] = {
        {"list\n", refused},
        {"\nlist\n", refused},
        {std::string(63, 'a') + "\nlist\n", refused},
        {std::string(63, 'a') + "b\nlist\n", refused},
        {token + "a\nlist\n", refused},
        {token + "\r\nlist\n", "ok\nok 0 connections\n"},
        {token + "\nlist\n", "ok\nok 0 connections\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(s.Talk(c.lines), c.reply) << c.lines;
    EXPECT_EQ(log.Count("admin console refused a client without the token"), 5u);
    // The token itself must never reach the log, neither from a refused client nor from an
    // accepted one.
    EXPECT_EQ(log.Count(token), 0u);
    AdminServer none("");
    EXPECT_EQ(none.Talk("\nlist\n"), refused);
}

TEST(DoorAdmin, TheTokenFileIsTheHostsAloneAndNewAtEveryStart) {
    TempDir dir;
    const std::string file = dir.File("state/admin-token");
    std::filesystem::create_directories(dir.path / "state");
    { std::ofstream(file) << "old\n"; }
    // The old file starts out readable by everyone, so the check below shows that the mode is
    // tightened even when the file already exists.
    chmod(file.c_str(), 0644);
    std::string first = WriteAdminToken(file);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The mask leaves out the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadAll(file), first + "\n");
    EXPECT_EQ(first.size(), 64u);
    std::string second = WriteAdminToken(file);
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadAll(file), second + "\n");
    // One entry in the directory means that two writes left no temporary file beside the token.
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path / "state"))
        ++files;
    EXPECT_EQ(files, 1u);
    // Nothing can be created under /proc, not even by root, so the write fails for whoever runs
    // the test.
    EXPECT_THROW(WriteAdminToken("/proc/no/such/admin-token"), std::runtime_error);
    // The default token file lies in the same directory as the database.
    EXPECT_EQ(DefaultAdminTokenPath("/var/lib/x/devserver.db"), "/var/lib/x/admin-token");
}

}  // namespace
}  // namespace devserver
