/*
 * Exercises the TCP client over loopback against a scripted peer, and its framing, handler table,
 * server option and outbox. Bytes from the peer are cut into messages at the terminator and
 * queued, and the test takes them off the queue; in the other direction Send frames a name and
 * payload, which the peer reads back raw. The client's state is static, so the fixtures reset it
 * before and after each test. Connection work goes on in the background, so tests wait for a
 * condition before they check what follows from it.
 */
#include "net/Client.h"
#include "net/MessageFramer.h"
#include "net/NetSettings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ScriptedPeer.h"
#include "engine/Log.h"

using namespace TcpClientKit;
using testing_support::ScriptedPeer;
using testing_support::WaitUntil;

namespace {

// Collects log messages for as long as it lives. The client may log from its own thread while the
// test polls Has, so both sides take the lock.
class LogCapture {
  public:
    LogCapture() {
        token = engine::Log::Subscribe([this](const engine::LogLine& l) {
            std::lock_guard lock(m);
            lines.push_back(l.message);
        });
    }
    // Unsubscribing in the destructor body ends the subscription before the mutex and the list it
    // writes to are destroyed.
    ~LogCapture() { engine::Log::Unsubscribe(token); }
    // Matches the start of a line, so a test can leave out a tail that varies, such as the
    // system's error text.
    bool Has(std::string_view prefix) {
        std::lock_guard lock(m);
        for (auto& l : lines)
            if (l.starts_with(prefix)) return true;
        return false;
    }

  private:
    std::mutex m;
    std::vector<std::string> lines;
    engine::Log::Token token;
};

// Resetting on both sides keeps a connection, hook or queued message of one test out of the next,
// even if a test stops early at a failed ASSERT.
class ClientTest : public ::testing::Test {
  protected:
    void SetUp() override { Client::Reset(); }
    void TearDown() override { Client::Reset(); }

    // The address must be set before InitServer, which starts the attempt. A failed ASSERT leaves
    // only this helper, not the test that called it.
    void ConnectTo(ScriptedPeer& peer) {
        Client::ServerIp = "127.0.0.1";
        Client::Port = peer.Port();
        Client::InitServer();
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(
            WaitUntil([] { return Client::ConnectingStat() == ConnectingStatus::Connected; }));
    }

    // Takes what is queued right now and does not wait, so call it after waiting for the expected
    // QueuedCount.
    static std::vector<std::string> Drain() {
        std::vector<std::string> all;
        std::string m;
        while (Client::TryTakeMessage(m)) all.push_back(m);
        return all;
    }
};

// Throwing is reserved for the case where no attempt was ever made; once a client exists, a Send
// without a connection does not throw, as later tests show.
TEST_F(ClientTest, SendBeforeAnyAttemptThrowsNotConnected) {
    try {
        Client::Send("Ping");
        FAIL() << "no throw";
    } catch (const NotConnectedError& e) {
        EXPECT_STREQ(e.what(), "not connected");
    }
}

TEST_F(ClientTest, CloseConnectionWithNothingOpenLeavesNoun) {
    Client::CloseConnection();
    EXPECT_EQ(Client::ConnectingStat(), ConnectingStatus::Noun);
}

// Both messages go out in one write, so the split has to come from the terminators and not from
// the reads.
TEST_F(ClientTest, ConnectsAndQueuesMessagesInArrivalOrder) {
    ScriptedPeer peer;
    ConnectTo(peer);
    EXPECT_TRUE(Client::IsReady());
    peer.Send("A:1<eof>B:{\"x\":2}<eof>");
    ASSERT_TRUE(WaitUntil([] { return Client::QueuedCount() == 2; }));
    EXPECT_EQ(Drain(), (std::vector<std::string>{"A:1", "B:{\"x\":2}"}));
}

TEST_F(ClientTest, TheQueuedHookRunsOnceAMessageIsCompleteNotForAPart) {
    std::atomic<int> calls{0};
    Client::SetOnQueued([&] { ++calls; });
    ScriptedPeer peer;
    ConnectTo(peer);
    peer.Send("A:part");
    // That something does not happen can only be checked after a pause; the pause gives the first
    // half time to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(calls.load(), 0) << "half a message wakes nobody";
    peer.Send("<eof>");
    ASSERT_TRUE(WaitUntil([&] { return calls.load() == 1; }));
    EXPECT_EQ(Client::QueuedCount(), 1u) << "the message is queued before the hook runs";
    // With the hook removed, the second message must still be queued while the count stays at 1.
    Client::SetOnQueued(nullptr);
    peer.Send("B:2<eof>");
    ASSERT_TRUE(WaitUntil([] { return Client::QueuedCount() == 2; }));
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(ClientTest, TheStatusHookRunsOnceWhenTheConnectionIsMadeAndTheQueuedHookDoesNot) {
    std::atomic<int> connected{0}, queued{0};
    Client::SetOnStatusChanged([&] {
        // Already connected when it runs, so what it wakes sees the connection.
        if (Client::ConnectingStat() == ConnectingStatus::Connected) ++connected;
    });
    Client::SetOnQueued([&] { ++queued; });
    ScriptedPeer peer;
    ConnectTo(peer);
    // ConnectTo returns once the status reads Connected, which can be just before the hook has
    // counted, hence the extra wait.
    ASSERT_TRUE(WaitUntil([&] { return connected.load() == 1; }));
    EXPECT_EQ(queued.load(), 0);
    peer.Send("A:1<eof>");
    ASSERT_TRUE(WaitUntil([&] { return queued.load() == 1; }));
    EXPECT_EQ(connected.load(), 1);
    // Both hooks refer to local counters, so they are removed before those go out of scope; the
    // reset in TearDown would come too late.
    Client::SetOnStatusChanged(nullptr);
    Client::SetOnQueued(nullptr);
}

TEST_F(ClientTest, PersianSplitAcrossTwoSendsArrivesIntact) {
    ScriptedPeer peer;
    ConnectTo(peer);
    // The letter is the two bytes D8 B3, and the cut falls between them. Decoding each read on its
    // own would damage it, so the bytes must be joined first.
    peer.Send("N:\xD8");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    peer.Send("\xB3<eof>");
    ASSERT_TRUE(WaitUntil([] { return Client::QueuedCount() == 1; }));
    EXPECT_EQ(Drain(), std::vector<std::string>{"N:\xD8\xB3"});
}

TEST_F(ClientTest, AMessageIsQueuedAsSoonAsItsTerminatorArrivesWhateverFollows) {
    ScriptedPeer peer;
    ConnectTo(peer);
    // The read ends inside the next message, which never finishes.
    peer.Send("Pong:<eof>UpdateValues:{\"coin\":");
    ASSERT_TRUE(WaitUntil([] { return Client::QueuedCount() == 1; }));
    EXPECT_EQ(Drain(), std::vector<std::string>{"Pong:"});
    peer.Send("3}<eof>Ch");
    // The rest of the split message completes it, while the trailing "Ch" starts another that must
    // stay out of the queue.
    ASSERT_TRUE(WaitUntil([] { return Client::QueuedCount() == 1; }));
    EXPECT_EQ(Drain(), std::vector<std::string>{"UpdateValues:{\"coin\":3}"});
}

TEST_F(ClientTest, AMessageWithoutTerminatorPastTheBoundLosesTheConnectionWithALogLine) {
    LogCapture log;
    ScriptedPeer peer;
    ConnectTo(peer);
    peer.Send("Ok:1<eof>");
    const std::string chunk(64 * 1024, 'z');
    // With the bound of 1048576 named in the log line, 16 chunks of 65536 only reach it; the <=
    // sends a 17th, which goes past.
    for (std::size_t sent = 0; sent <= MessageFramer::MaxPending; sent += chunk.size())
        peer.Send(chunk);
    ASSERT_TRUE(WaitUntil([] { return Client::ConnectingStat() == ConnectingStatus::Noun; }));
    EXPECT_TRUE(log.Has("Message longer than 1048576 bytes without terminator"));
    // The message completed before the endless one is still delivered after the connection is
    // lost.
    EXPECT_EQ(Drain(), std::vector<std::string>{"Ok:1"});
    EXPECT_TRUE(peer.SeesClose());
}

// A server that sends faster than the pump hands messages over (one a frame) fills the
// queue; it is bounded in bytes with a cost for each message, so tiny ones count too.
TEST_F(ClientTest, MessagesWaitingPastTheQueueBoundCloseTheConnectionWithALogLine) {
    const std::string tiny = "Zz:1<eof>";
    // A queued "Zz:1" is charged its 4 bytes without the terminator plus the fixed cost, so this
    // is how many fit under the bound.
    const std::size_t fit = Client::MaxQueuedBytes / (4 + Client::QueuedMessageCost);
    const std::size_t perChunk = 4096;
    std::string chunk;
    for (std::size_t i = 0; i < perChunk; ++i) chunk += tiny;
    struct Case {
        const char* what;
        std::size_t messages;
        bool closes;
    };
    // The first count is rounded down to whole chunks so that the division by perChunk below loses
    // nothing. The second is about twice what fits, so the chunk lost to rounding does not matter.
    const Case cases[] = {
        {"a burst that just fits stays", fit - fit % perChunk, false},
        {"a flood past the bound loses the connection", 2 * fit, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture resets only around the whole test, so each case clears the previous
        // connection and queue itself.
        Client::Reset();
        LogCapture log;
        ScriptedPeer peer;
        ConnectTo(peer);
        // Checked only in the case that fits: in the flood the client may close while the peer is
        // still writing.
        const bool allSent = peer.SendRepeated(chunk, c.messages / perChunk);
        if (c.closes) {
            ASSERT_TRUE(
                WaitUntil([] { return Client::ConnectingStat() == ConnectingStatus::Noun; }));
            EXPECT_TRUE(peer.SeesClose());
            EXPECT_TRUE(log.Has("Server messages past 8388608 bytes waiting to be handled"));
            // What the flood left is not delivered after the next connection.
            EXPECT_EQ(Client::QueuedCount(), 0u);
            EXPECT_EQ(Client::QueuedBytes(), 0u);
        } else {
            EXPECT_TRUE(allSent);
            ASSERT_TRUE(WaitUntil([&] { return Client::QueuedCount() == c.messages; }));
            EXPECT_EQ(Client::ConnectingStat(), ConnectingStatus::Connected);
            EXPECT_LE(Client::QueuedBytes(), Client::MaxQueuedBytes);
            std::string m;
            ASSERT_TRUE(Client::TryTakeMessage(m));
            EXPECT_EQ(m, "Zz:1");
            // Taking one message must give back its text size and its fixed cost, or the count of
            // waiting bytes would creep up to the bound.
            EXPECT_EQ(Client::QueuedBytes(), (c.messages - 1) * (4 + Client::QueuedMessageCost));
        }
    }
}

TEST_F(ClientTest, SendWritesNameColonPayloadTerminator) {
    ScriptedPeer peer;
    ConnectTo(peer);
    Client::Send("Ping");
    Client::Send("SignUp", std::string("{\"N\":\"\xD8\xB3\"}"));
    // A null payload is sent as an empty one, so the name and colon still go out.
    Client::Send("Empty", static_cast<const char*>(nullptr));
    ASSERT_TRUE(peer.ReadUntil("Empty:<eof>"));
    EXPECT_EQ(peer.received, "Ping:<eof>SignUp:{\"N\":\"\xD8\xB3\"}<eof>Empty:<eof>");
}

// A player's text may hold the terminator; on the wire it must never end the message early.
TEST(ClientFrame, ATerminatorInsideJsonTextIsEscapedAndAnyOtherPayloadHoldingItIsRefused) {
    struct Case {
        const char* what;
        std::string name, payload;
        // Empty means the frame is refused: the terminator sits in the name, in a plain word or in
        // JSON that does not parse, where no escape would keep the meaning.
        std::optional<std::string> bytes;
    } cases[] = {
        {"plain JSON", "SendFeedback", R"({"T":"سلام"})", R"(SendFeedback:{"T":"سلام"}<eof>)"},
        {"a lone < and a partial terminator", "SendFeedback", R"({"T":"a<b <eof"})",
         R"(SendFeedback:{"T":"a<b <eof"}<eof>)"},
        {"the terminator in a string", "SendFeedback", R"({"T":"a<eof>Purchase:1<eof>"})",
         R"(SendFeedback:{"T":"a\u003ceof>Purchase:1\u003ceof>"}<eof>)"},
        {"in a key and a nested array", "X", R"({"<eof>":["<eof><eof>"]})",
         R"(X:{"\u003ceof>":["\u003ceof>\u003ceof>"]})"
         "<eof>"},
        {"after an escaped backslash", "X", R"(["\\<eof>"])",
         R"(X:["\\\u003ceof>"])"
         "<eof>"},
        {"a plain word", "UpdateUserScore", "7<eof>BuyPen:1", std::nullopt},
        {"broken JSON", "SendFeedback", R"({"T":"a<eof>")", std::nullopt},
        {"the event name", "Ping<eof>BuyPen", "", std::nullopt},
        {"no payload", "Ping", "", "Ping:<eof>"},
    };
    for (const auto& c : cases) {
        const auto bytes = Client::Frame(c.name, c.payload);
        EXPECT_EQ(bytes, c.bytes) << c.what;
        if (!bytes) continue;
        // What the server cuts out of the bytes: one message, the same JSON value.
        std::vector<std::string> cut;
        // The client's own framer stands for the receiving side; getting exactly one message back
        // shows that the payload cannot end the frame early.
        MessageFramer framer;
        ASSERT_TRUE(framer.Feed(bytes->data(), bytes->size(), cut)) << c.what;
        ASSERT_EQ(cut.size(), 1u) << c.what;
        if (!c.payload.empty() && (c.payload.front() == '{' || c.payload.front() == '[')) {
            // Skips the name and its colon: for "SendFeedback" the JSON starts at 13. Comparing
            // parsed values lets the escaped and plain spellings count as equal.
            EXPECT_EQ(nlohmann::json::parse(cut[0].substr(c.name.size() + 1)),
                      nlohmann::json::parse(c.payload))
                << c.what;
        }
    }
}

TEST_F(ClientTest, SendingAPayloadThatWouldSplitOnTheWireWritesNothingAndSaysSo) {
    LogCapture log;
    ScriptedPeer peer;
    ConnectTo(peer);
    Client::Send("UpdateUserScore", std::string("7<eof>BuyPen:1"));
    Client::Send("SendFeedback", std::string(R"({"T":"a<eof>b"})"));
    ASSERT_TRUE(peer.ReadUntil("}<eof>"));
    // The whole received text is compared, so any byte of the refused first message ahead of the
    // second would fail here.
    EXPECT_EQ(peer.received, R"(SendFeedback:{"T":"a\u003ceof>b"})"
                             "<eof>");
    EXPECT_TRUE(log.Has("\"UpdateUserScore\" not sent: it holds the message terminator"));
}

TEST_F(ClientTest, ServerClosingTurnsStatusToNounAndClearsSuccessFlag) {
    ScriptedPeer peer;
    ConnectTo(peer);
    // Set by hand, so that the loss of the connection has something to clear.
    Client::SuccessInvoke = true;
    peer.Send("Last:1<eof>");
    ASSERT_TRUE(WaitUntil([] { return Client::QueuedCount() == 1; }));
    peer.CloseClient();
    ASSERT_TRUE(WaitUntil([] { return Client::ConnectingStat() == ConnectingStatus::Noun; }));
    // Read straight after the status turns, so the flag has to be cleared no later than the
    // status.
    EXPECT_FALSE(Client::SuccessInvoke);
    // Queued messages survive the loss; sending now is silently dropped.
    EXPECT_EQ(Client::QueuedCount(), 1u);
    EXPECT_NO_THROW(Client::Send("Ping"));
}

TEST_F(ClientTest, FailedAttemptsEndInConnectionErrorWithTheReasonLogged) {
    // Two ways to fail: a local port with nobody listening, and a host name with an empty label,
    // which cannot be resolved.
    for (const std::string host : {"127.0.0.1", "a..b"}) {
        SCOPED_TRACE(host);
        Client::Reset();
        LogCapture log;
        Client::ServerIp = host;
        Client::Port = testing_support::ClosedPort();
        Client::InitServer();
        // The attempt runs in the background and may already have failed by this point, so either
        // state is accepted.
        EXPECT_EQ(Client::ConnectingStat() == ConnectingStatus::Disconnected ||
                      Client::ConnectingStat() == ConnectingStatus::ConnectionError,
                  true);
        ASSERT_TRUE(WaitUntil(
            [] { return Client::ConnectingStat() == ConnectingStatus::ConnectionError; }));
        // The log line may come slightly after the status, so it gets a wait of its own.
        EXPECT_TRUE(WaitUntil([&] { return log.Has("Socket exception: "); }));
        EXPECT_FALSE(Client::IsReady());
        EXPECT_NO_THROW(Client::Send("Ping"));  // a client exists but is not connected
    }
}

TEST_F(ClientTest, InitServerWhileConnectedChangesNothing) {
    ScriptedPeer peer;
    ConnectTo(peer);
    auto before = Client::TcpClient();
    Client::InitServer();
    // The same client object and no second connection at the peer show that the call neither
    // replaced nor repeated the link.
    EXPECT_EQ(Client::TcpClient(), before);
    EXPECT_EQ(Client::ConnectingStat(), ConnectingStatus::Connected);
    EXPECT_FALSE(peer.HasPendingConnection(50));
}

TEST_F(ClientTest, NewAttemptReleasesTheOldBlockedReadWithoutTouchingQueueOrStatus) {
    ScriptedPeer first, second;
    ConnectTo(first);
    Client::Port = second.Port();
    // InitServer does nothing while connected, so the new attempt is started directly.
    Client::ConnectToTcpServer();
    ASSERT_TRUE(second.Accept());
    ASSERT_TRUE(first.SeesClose());  // the old socket was closed to release its read
    ASSERT_TRUE(WaitUntil([] { return Client::ConnectingStat() == ConnectingStatus::Connected; }));
    second.Send("New:1<eof>");
    // The status alone cannot tell the two connections apart, as it was Connected before; a
    // message from the second peer can. The old reader ending must not then turn the status to
    // Noun.
    ASSERT_TRUE(WaitUntil([] { return Client::QueuedCount() == 1; }));
    EXPECT_EQ(Drain(), std::vector<std::string>{"New:1"});
    EXPECT_EQ(Client::ConnectingStat(), ConnectingStatus::Connected);
}

TEST_F(ClientTest, CloseConnectionWhileConnectedClosesTheSocketAndLeavesNoun) {
    ScriptedPeer peer;
    ConnectTo(peer);
    Client::SuccessInvoke = true;
    Client::CloseConnection();
    // No wait here: CloseConnection has to set the status before it returns.
    EXPECT_EQ(Client::ConnectingStat(), ConnectingStatus::Noun);
    EXPECT_FALSE(Client::SuccessInvoke);
    EXPECT_TRUE(peer.SeesClose());
    // The stopped thread does not turn the status back.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Client::ConnectingStat(), ConnectingStatus::Noun);
}

// The port starts out wrong and Init supplies the right one, so the peer is reached only if Init
// runs before the port is read.
TEST_F(ClientTest, AttemptReinitialisesThePumpBeforeReadingAddress) {
    struct Listener : IClientListener {
        int port = 0;
        int inits = 0;
        void Init() override {
            ++inits;
            Client::Port = port;
        }
    } listener;
    ScriptedPeer peer;
    listener.port = peer.Port();
    Client::ClientListener = &listener;
    Client::Port = 1;  // replaced by the pump's configuration
    Client::InitServer();
    EXPECT_EQ(listener.inits, 1);
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(WaitUntil([] { return Client::ConnectingStat() == ConnectingStatus::Connected; }));
}

// These tests need no connection: they register handlers and pass message text straight to
// Dispatch. The handler table is static too, hence the resets.
class ClientRegistry : public ::testing::Test {
  protected:
    void SetUp() override { Client::Reset(); }
    void TearDown() override { Client::Reset(); }
};

// The first colon separates name from payload, so a name containing one could not be told apart
// from its payload.
TEST_F(ClientRegistry, NameWithColonThrowsAndRegistersNothing) {
    try {
        Client::On(
            "Bad:Name", [](const std::string&) {}, true);
        FAIL() << "no throw";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Not valid event name");
    }
    EXPECT_TRUE(Client::RegisteredKeys().empty());
}

TEST_F(ClientRegistry, ReplacingRegistrationCallsOnlyTheNewHandlerAndTakesItsFlag) {
    std::vector<std::string> calls;
    Client::On(
        "Msg", [&](const std::string& d) { calls.push_back("old " + d); }, true);
    Client::On(
        "Msg", [&](const std::string& d) { calls.push_back("new " + d); }, false);
    // The old registration was removable and the new one is not. Had the old flag been kept, this
    // call would drop the handler and Dispatch would return false.
    Client::RemoveAllEvents();
    EXPECT_TRUE(Client::Dispatch("Msg:hi"));
    EXPECT_EQ(calls, std::vector<std::string>{"new hi"});
}

TEST_F(ClientRegistry, RemoveAllEventsKeepsNonRemovableInOrder) {
    for (auto [name, removable] : std::vector<std::pair<std::string, bool>>{
             {"A", false}, {"B", true}, {"C", false}, {"D", true}, {"E", false}})
        Client::On(
            name, [](const std::string&) {}, removable);
    Client::RemoveAllEvents();
    using Keys = std::vector<std::pair<std::string, bool>>;
    // Keys are stored with the colon added, while On and RemoveEvent take the bare name.
    EXPECT_EQ(Client::RegisteredKeys(), (Keys{{"A:", false}, {"C:", false}, {"E:", false}}));
    Client::RemoveEvent("C");
    EXPECT_EQ(Client::RegisteredKeys(), (Keys{{"A:", false}, {"E:", false}}));
}

TEST_F(ClientRegistry, DispatchMatchesWholeKeyAndPassesPayloadWithColons) {
    std::string got;
    // "Sign" is registered first and is a prefix of "SignIn", so a match on the start of the text
    // alone would pick the wrong handler.
    Client::On(
        "Sign", [&](const std::string& d) { got = "Sign " + d; }, true);
    Client::On(
        "SignIn", [&](const std::string& d) { got = "SignIn " + d; }, true);
    EXPECT_TRUE(Client::Dispatch("SignIn:{\"t\":\"12:30\"}"));
    // Only the first colon splits the message; those inside the JSON, as in 12:30, belong to the
    // payload.
    EXPECT_EQ(got, "SignIn {\"t\":\"12:30\"}");
    EXPECT_FALSE(Client::Dispatch("Unknown:x"));
    // Without a colon there is no key to match, even though the text begins with a registered
    // name.
    EXPECT_FALSE(Client::Dispatch("SignInx"));
}

TEST_F(ClientRegistry, HandlerMayRemoveItselfWhileRunning) {
    int calls = 0;
    Client::On(
        "Once",
        [&](const std::string&) {
            ++calls;
            // The handler deletes its own entry during the call, so Dispatch must not depend on
            // that entry afterwards. The second Dispatch finds nothing.
            Client::RemoveEvent("Once");
        },
        true);
    EXPECT_TRUE(Client::Dispatch("Once:"));
    EXPECT_FALSE(Client::Dispatch("Once:"));
    EXPECT_EQ(calls, 1);
}

}  // namespace

namespace {

TEST(NetSettings, ServerOptionSetsHostAndPortOnlyWhenValid) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    // The accepted IPv6 form loses its brackets. Among the refused, 65536 is one past the highest
    // port, "30x" has a trailing letter and the last text lacks its closing bracket.
    for (const Case& c :
         {Case{"127.0.0.1:4000", true, "127.0.0.1", 4000},
          Case{"game.local:3000", true, "game.local", 3000}, Case{"[::1]:3001", true, "::1", 3001},
          Case{"host", false, "", 0}, Case{":3000", false, "", 0}, Case{"h:0", false, "", 0},
          Case{"h:65536", false, "", 0}, Case{"h:30x", false, "", 0}, Case{"h:", false, "", 0},
          Case{"[::1:3000", false, "", 0}}) {
        SCOPED_TRACE(c.text);
        TcpClientKit::NetSettings s;
        EXPECT_EQ(s.ParseServer(c.text), c.ok);
        // A refused text must leave both fields at their defaults, so a good host with a bad port,
        // like "h:0", does not change the host either.
        EXPECT_EQ(s.host, c.ok ? c.host : "127.0.0.1");
        EXPECT_EQ(s.port, c.ok ? c.port : 3000);
    }
}

}  // namespace

namespace {

// The outbox: what waits while the link is held goes out in order once flushed, the
// keep-alive and the sign-ins never wait, the bound refuses with a log line, and giving
// up reports how many never went.
TEST_F(ClientTest, TheOutboxKeepsOrderSkipsKeepAlivesIsBoundedAndReportsWhatItGaveUp) {
    ScriptedPeer peer;
    ConnectTo(peer);
    Client::KeepWhileDown(true);
    // Holding makes messages wait although the connection is up, so the peer can show which ones
    // pass.
    Client::Hold(true);
    EXPECT_TRUE(Client::Send("UpdateAnswer", "1"));
    EXPECT_TRUE(Client::Send("Ping"));
    EXPECT_TRUE(Client::Send("ReSignIn", "{}"));
    EXPECT_TRUE(Client::Send("Purchase", "2"));
    EXPECT_EQ(Client::OutboxCount(), 2u);
    ASSERT_TRUE(peer.ReadUntil("ReSignIn:{}<eof>"));
    // UpdateAnswer was sent first yet is absent, which shows it waited while the two exempt
    // messages overtook it.
    EXPECT_EQ(peer.received, "Ping:<eof>ReSignIn:{}<eof>");
    Client::FlushOutbox();
    ASSERT_TRUE(peer.ReadUntil("Purchase:2<eof>"));
    EXPECT_EQ(peer.received, "Ping:<eof>ReSignIn:{}<eof>UpdateAnswer:1<eof>Purchase:2<eof>");
    // Flushing also ends the hold, so the next part has to switch it on again.
    EXPECT_FALSE(Client::Holding());

    LogCapture log;
    std::size_t reported = 0;
    Client::Undelivered().Add([&](std::size_t n) { reported = n; });
    Client::Hold(true);
    // Fills the outbox to its limit, 512 by the log line; the next Send returns false and is not
    // stored.
    for (std::size_t i = 0; i < Client::MaxOutbox; ++i) ASSERT_TRUE(Client::Send("UseHint"));
    EXPECT_FALSE(Client::Send("UseHint"));
    EXPECT_TRUE(log.Has("\"UseHint\" not sent: 512 messages already wait"));
    Client::FailOutbox("test");
    // The report counts the messages that waited, 512, and leaves out the refused one, whose
    // sender already got false.
    EXPECT_EQ(reported, Client::MaxOutbox);
    EXPECT_EQ(Client::OutboxCount(), 0u);
    EXPECT_TRUE(log.Has("512 messages not sent (test): UseHint, UseHint"));
}

}  // namespace
