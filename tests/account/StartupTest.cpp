// Start-up on a headless engine against a scripted server: the load bar's six
// steps in every order of the replies, the sign-in records, the sign-in words,
// the error reports, the permission wait and the mode gates.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "../net/ScriptedPeer.h"
#include "../ui/UiFixture.h"
#include "account/Account.h"
#include "account/CheckAndroidPermissions.h"
#include "account/CurrenciesManager.h"
#include "account/DataManager.h"
#include "account/Init.h"
#include "account/LoadSceneManager.h"
#include "account/Loading.h"
#include "account/LoadingControls.h"
#include "account/MainMenuData.h"
#include "account/ShowUserId.h"
#include "account/UserScoreDataManager.h"
#include "net/ClientListener.h"
#include "platform/Device.h"
#include "platform/Permissions.h"
#include "ui/ExitMessageBox.h"
#include "ui/Kit.h"
#include "ui/MessageBox.h"
#include "ui/PanelManager.h"
#include "ui/SoundManager.h"

using namespace engine;
using Data::DataManager;
using TcpClientKit::Client;

namespace {

// Each message is a key up to the colon, a JSON or plain body, and the terminator <eof>. This one
// carries result "ok" with the profile fields filled in; the refusal tests vary that result, and
// the broken-reply tests cut the body or change its types.
const std::string kSignIn =
    "SignIn:{\"result\":\"ok\",\"nickName\":\"مهمان۱\",\"coin\":300,\"pen\":2,\"score\":0,"
    "\"wheelTime\":\"00:00:00\",\"guest\":true,\"nextPenTime\":\"00:05:00\",\"chargePenTime\":"
    "\"00:30:00\",\"currencies\":{\"list\":[]},\"signup\":false}<eof>";
// The gate tests depend on these values. NMA false closes the classic mode with the NMDM text,
// N32MA stays true to show that it is not the flag consulted, and NMPC 3 is one more than the 2
// pens GateTest gives the player.
const std::string kHint =
    "HintData:{\"SMPC\":1,\"NMPC\":3,\"N32MPC\":1,\"SMA\":true,\"NMA\":false,\"N32MA\":true,"
    "\"NMDM\":\"کلاسیک بسته است\",\"N32MDM\":\"۳۲ بسته است\",\"SMDM\":\"سرعتی بسته است\"}<eof>";
const std::string kCurrencies =
    "GetCurrencies:{\"list\":[{\"type\":2,\"id\":5,\"price\":10,\"level\":0,\"discount\":0,"
    "\"PurchaseType\":1,\"selected\":false,\"owned\":false}]}<eof>";
// The S part has 2 wins, 1 loss and a 12-second time, while N names only GM. The fields absent
// from N must read as zero, which the menu statistics test checks through a classic rank of "0".
const std::string kScores =
    "GetUserScores:{\"S\":{\"GM\":0,\"WC\":2,\"LC\":1,\"EC\":0,\"GS\":3,\"S\":40,\"GR\":1,"
    "\"WT\":\"00:00:12\",\"PL5MS\":4},\"N\":{\"GM\":1}}<eof>";

// Request grants at once and calls nobody back, so a caller can learn of the grant only by asking
// IsGranted again. The counter lets a test prove that the player was asked exactly once.
class ScriptedPermissions : public platform::Permissions {
  public:
    bool granted = false;
    int requests = 0;
    bool IsGranted(const std::string&) override { return granted; }
    void Request(const std::string&) override {
        ++requests;
        granted = true;
    }
};

struct StartupTest : UiFixture {
    testing_support::ScriptedPeer peer;
    // Points into the loading scene currently built. The scene builder sets it again on each load,
    // so after a retry it refers to the new screen and a copy taken before the retry must not be
    // used.
    Initialize::Loading* loading = nullptr;
    int menuBuilds = 0;

    void SetUp() override {
        UiFixture::SetUp();
        Tools::MessageBox::carried.clear();  // left by the box of the test before
        // The client, the data manager, the catalog, the last scores and the permission flag are
        // static and outlive a test. Without these resets a score or a profile from an earlier
        // test could fill the bar or pass a check here.
        Client::Reset();
        DataManager::Reset();
        Currencies::CurrenciesManager::ClearCurrencies();
        Data::UserScoreDataManager::lastScores.reset();
        CheckAndroidPermissions::AllRequiredPermissionsGranted = false;
        // Forces the network state to reachable and fixes both device ids, so the sign-in record
        // can be compared byte for byte on whatever machine runs the tests. A test that needs no
        // network overrides this before it calls Start.
        platform::Device::ForceReachable(1);
        platform::Device::OverrideId("dev-1");
        DataManager::SetDeviceIdSource([] { return std::string("os-1"); });
        engine.RegisterScene("Menu", 2, [this](Scene&) { ++menuBuilds; });
        // The builder runs again whenever the scene is loaded, so a retry gets a fresh bar,
        // message box, permission check and account component. The listener's port comes from the
        // scripted peer, which keeps one listening port through several connections.
        engine.RegisterScene("Loading", 1, [this](Scene& s) {
            auto* c = s.CreateRoot("Client");
            auto* l = c->AddComponent<TcpClientKit::ClientListener>();
            l->ip = "127.0.0.1";
            l->port = peer.Port();
            auto* lo = s.CreateRoot("Loading");
            loading = lo->AddComponent<Initialize::Loading>();
            loading->slider = lo->AddChild("Slider")->AddComponent<Slider>();
            s.CreateRoot("Handler")->AddComponent<Initialize::LoadingHandler>()->ErrorReportButton =
                s.CreateRoot("Report");
            UI::BuildMessageBox(s.CreateRoot("Message Box"));
            s.CreateRoot("Permissions")->AddComponent<CheckAndroidPermissions>();
            s.CreateRoot("Account")->AddComponent<Server::Account>();
        });
    }
    // The device and permission overrides are process-wide too. They are taken back here so that a
    // test from another fixture does not inherit a forced network state, a fixed id or a scripted
    // permission service.
    void TearDown() override {
        Client::Reset();
        platform::Permissions::Install(nullptr);
        platform::Device::ForceReachable(-1);
        platform::Device::OverrideId("");
        DataManager::Reset();
        UiFixture::TearDown();
    }
    void Start() {
        engine.LoadScene("Loading");
        Frames(2);
    }
    // Runs frames until the client's text holds `needle`.
    bool Sent(const std::string& needle) {
        // Alternates a short read of the peer with one engine frame, because the client may need
        // frames before it writes. The count bounds the loop, so a message that never comes gives
        // false instead of a hang.
        for (int i = 0; i < 300; ++i) {
            if (peer.ReadUntil(needle, 2)) return true;
            Frames(1);
        }
        return false;
    }
    // Sends bytes holding `messages` messages and runs frames once they are queued
    // (the frames of the manual clock take no real time).
    void Deliver(const std::string& bytes, std::size_t messages = 1) {
        // The count is taken before sending, so messages already waiting in the queue do not end
        // the wait early. The messages argument must match the number of <eof> terminators in the
        // bytes: with a lower one the frames could run before the last message is queued.
        const std::size_t before = Client::QueuedCount();
        peer.Send(bytes);
        testing_support::WaitUntil([&] { return Client::QueuedCount() >= before + messages; });
        Frames(static_cast<int>(messages) + 2);
    }
    // Returns void because the ASSERT macros leave the enclosing function with a plain return.
    // Afterwards the bar stands at 2 tenths and the sign-in record is in peer.received, which is
    // why many tests clear that buffer next.
    void Connect() {
        Start();
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(Sent("<eof>"));
    }
    // Reads the label and not whether the box is visible, so the text of a closed box is still
    // returned. A test that reuses one box has to blank the label first.
    std::string Box() {
        Frames(3);
        auto* mb = Tools::MessageBox::Instance;
        return mb && mb->messageText ? mb->messageText->GetText() : "";
    }
};

// The parameter is an order of indexes into the four replies: {3, 0, 1, 2} sends the scores first,
// then sign-in, settings and catalog.
struct BarOrder : StartupTest, ::testing::WithParamInterface<std::array<int, 4>> {};

TEST_P(BarOrder, SixStepsEndExactlyFullAndLoadTheMenuOnce) {
    Connect();
    const std::string replies[4] = {kSignIn, kHint, kCurrencies, kScores};
    for (int i : GetParam()) {
        // Connecting leaves 2 tenths and each whole reply adds 2, so the values seen here are 2,
        // 4, 6 and 8. Only the fourth reply brings 10, whatever its kind.
        EXPECT_LT(loading->Tenths(), 10);
        Deliver(replies[i]);
    }
    EXPECT_EQ(loading->Tenths(), 10);
    EXPECT_EQ(loading->MenuLoadsStarted(), 1);
    // 1.9 seconds plus the few frames run by Deliver stay inside the hold, and the further 0.3
    // seconds pass its end. Lengthening the first wait would make the check on the scene name
    // fail.
    RunFor(1.9);
    EXPECT_EQ(engine.ActiveSceneName(), "Loading");  // the 2-second hold
    RunFor(0.3);
    EXPECT_EQ(engine.ActiveSceneName(), "Menu");
    EXPECT_EQ(menuBuilds, 1);
    ASSERT_TRUE(DataManager::User);
    // With the scores first there is no User yet to write to, so the WC value 2 has to be kept
    // until the sign-in creates the profile.
    EXPECT_EQ(DataManager::User->GameResultSpeedMode.WinCount, 2);  // also when scores came first
    EXPECT_TRUE(Server::Account::UseWheel);
}

std::vector<std::array<int, 4>> AllOrders() {
    std::array<int, 4> a{0, 1, 2, 3};
    std::vector<std::array<int, 4>> out;
    // next_permutation reaches each order only when it starts from the sorted array, and it
    // changes the array before returning. Pushing first therefore keeps {0, 1, 2, 3} and yields 4!
    // = 24 orders.
    do out.push_back(a);
    while (std::next_permutation(a.begin(), a.end()));
    return out;
}
INSTANTIATE_TEST_SUITE_P(EveryOrder, BarOrder, ::testing::ValuesIn(AllOrders()));

TEST_F(StartupTest, GuestAndTokenSignInRecordsByteForByte) {
    Connect();
    EXPECT_EQ(
        peer.received,
        "SignIn:{\"I\":\"dev-1\",\"O\":\"os-1\",\"T\":\"\",\"P\":\"\",\"G\":true,\"H\":\"2.6c\","
        "\"F\":false,\"GV\":\"2.6c\"}<eof>");
    EXPECT_EQ(DataManager::Imei(), "dev-1");
    // The buffer collects what the client writes, so it is emptied before each request; otherwise
    // the exact comparison would see the guest record as well.
    peer.received.clear();
    DataManager::SetToken("tok-9");
    Server::Account::RequestSignIn(false);
    ASSERT_TRUE(peer.ReadUntil("<eof>"));
    EXPECT_EQ(peer.received,
              "SignIn:{\"I\":\"\",\"O\":\"\",\"T\":\"tok-9\",\"P\":\"\",\"G\":false,\"H\":\"2.6c\","
              "\"F\":false,\"GV\":\"2.6c\"}<eof>");
    peer.received.clear();
    Server::Account::ReSignIn();
    ASSERT_TRUE(peer.ReadUntil("<eof>"));
    // rfind with start position 0 can match only at the beginning, so this is a prefix test. It
    // pins the key and the identity fields and leaves the rest of the record open.
    EXPECT_EQ(peer.received.rfind("ReSignIn:{\"I\":\"\",\"O\":\"\",\"T\":\"tok-9\"", 0), 0u);
}

TEST_F(StartupTest, SignInWordsShowTheirBoxesAndClearTheGuestFlag) {
    struct Case {
        const char* payload;
        bool guestBefore, guestAfter;
        std::string box;
    };
    // An "Ok" shows a box only to a player who was a guest; one already registered gets none. The
    // two long texts are not identical: the ConfirmSignIn one has a space before the line break,
    // and the comparison is exact.
    const Case cases[] = {
        {"SignInError", true, true, "خطایی در صحت سنجی اطلاعات شما بوجود آمده است."},
        {"Ok", false, false, ""},
        {"Ok", true, false,
         "خب، با موفقیت وارد بازی شدی\r\nالان کافیه روی گزینه 'شروع مجدد' بزنی تا یک بار "
         "بازیو ببندیم و با اکانت جدید بازش کنیم"},
        {"ConfirmSignIn", true, false,
         "خب، با موفقیت وارد بازی شدی \r\nالان کافیه روی گزینه 'شروع مجدد' بزنی تا یک بار "
         "بازیو ببندیم و با اکانت جدید بازش کنیم"},
    };
    Start();
    for (const auto& c : cases) {
        // Box returns whatever the label holds, so without this the "Ok" case that expects no box
        // would read the error text of the case before it.
        Tools::MessageBox::Instance->messageText->SetText("");
        DataManager::SetGuest(c.guestBefore);
        // Dispatch hands the message straight to the registered handler, without the network, and
        // therefore takes it without the <eof> terminator.
        Client::Dispatch(std::string("SignIn:") + c.payload);
        EXPECT_EQ(Box(), c.box) << c.payload;
        EXPECT_EQ(DataManager::Guest(), c.guestAfter) << c.payload;
        // Queued messages are dropped before closing so that none of them opens next, and the 2
        // seconds let the box finish before the following case uses it.
        Tools::MessageBox::Instance->messagesList.clear();
        Tools::MessageBox::Instance->CloseMessage();
        RunFor(2);
    }
    // The bare words settle only the guest flag and the box. A profile is created by a JSON reply,
    // so none may exist here.
    EXPECT_FALSE(DataManager::User);
}

TEST_F(StartupTest, BrokenSignInReplyReportsAndLeavesTheBarShortWithTheReportButtonLater) {
    Connect();
    peer.received.clear();
    // The first reply is no JSON at all; the second is valid and says "ok" but lacks the profile
    // fields. Both must send a report whose code starts with 03.
    for (const char* bad : {"SignIn:<html>oops</html><eof>", "SignIn:{\"result\":\"ok\"}<eof>"}) {
        Deliver(bad);
        ASSERT_TRUE(Sent("03_")) << bad;
        peer.received.clear();
    }
    // The refusal adds nothing to the bar while the other three replies add 2 tenths each: 2 + 3 *
    // 2 = 8. The bar can no longer fill, so the report button is the player's way on, and it must
    // appear only after a wait.
    Deliver("SignIn:{\"result\":\"no\"}<eof>" + kHint + kCurrencies + kScores, 4);
    EXPECT_EQ(loading->Tenths(), 8);
    EXPECT_FALSE(DataManager::User);
    EXPECT_FALSE(engine.Find("Report")->ActiveSelf());
    RunFor(15);
    EXPECT_TRUE(engine.Find("Report")->ActiveSelf());
    EXPECT_EQ(engine.ActiveSceneName(), "Loading");
}

// A refused sign-in leaves the bar short for good: the player reads why, and the retry
// starts over. Each refusal is answered on the screen the previous retry opened; the
// last retry gets whole replies and reaches the menu.
TEST_F(StartupTest, ARefusedSignInSaysSoAndItsRetryStartsOverUntilTheMenu) {
    // The retry goes through the start scene, so it is registered here with the Init component
    // that leads back to the loading scene.
    engine.RegisterScene("Start", 0,
                         [](Scene& s) { s.CreateRoot("Init")->AddComponent<Initialize::Init>(); });
    // Besides a plain "no", the refusals cover another result word next to valid profile fields, a
    // missing result, a result that is a number, and the bare error word. Each must end in the
    // same box.
    const char* refusals[] = {
        "SignIn:{\"result\":\"no\"}<eof>",
        "SignIn:{\"result\":\"banned\",\"nickName\":\"x\",\"coin\":1}<eof>",
        "SignIn:{\"nickName\":\"x\"}<eof>",
        "SignIn:{\"result\":1}<eof>",
        "SignIn:SignInError<eof>",
    };
    Connect();
    for (const char* refusal : refusals) {
        peer.received.clear();
        // The three good replies go first, so the bar already stands at 8 when the refusal comes
        // and has to stay there.
        Deliver(kHint + kCurrencies + kScores, 3);
        Deliver(refusal);
        EXPECT_EQ(loading->Tenths(), 8) << refusal;
        EXPECT_FALSE(DataManager::User) << refusal;
        EXPECT_EQ(Box(), "خطایی در صحت سنجی اطلاعات شما بوجود آمده است.") << refusal;
        EXPECT_TRUE(Logged("sign-in refused by the server")) << refusal;
        // Fetched anew in each round, because the retry rebuilds the loading scene and with it the
        // message box. The pointer of the round before belongs to a screen that is gone.
        auto* mb = Tools::MessageBox::Instance;
        ASSERT_TRUE(mb && mb->buttonCaption) << refusal;
        EXPECT_EQ(mb->buttonCaption->GetText(), Server::Account::RetryCaption) << refusal;
        // A second refusal on the same screen does not stack a second box.
        Deliver(refusal);
        EXPECT_TRUE(mb->messagesList.empty()) << refusal;
        RunFor(1.1);  // the close button is held for a second
        mb->buttonClose->Click();
        Frames(3);
        for (int i = 0; i < 20 && engine.ActiveSceneName() != "Loading"; ++i) Frames(1);
        ASSERT_EQ(engine.ActiveSceneName(), "Loading") << refusal;
        // The scene name alone does not prove a restart, since the old screen has the same name. A
        // new connection followed by a new sign-in does.
        ASSERT_TRUE(peer.Accept()) << refusal;
        ASSERT_TRUE(Sent("SignIn:")) << refusal;
    }
    Deliver(kSignIn + kHint + kCurrencies + kScores, 4);
    EXPECT_EQ(loading->Tenths(), 10);
    RunFor(2.5);
    EXPECT_EQ(engine.ActiveSceneName(), "Menu");
}

// The name becomes the suffix of the generated test, so it may hold only letters and digits. The
// code is matched with an underscore after it in the report, and the last field must appear
// between « and » in the box.
struct BrokenReply {
    const char* name;
    std::string reply;
    const char* code;
    const char* what;  // the data as the message names it
};

struct BrokenStartupReply : StartupTest, ::testing::WithParamInterface<BrokenReply> {};

TEST_P(BrokenStartupReply, ReportsSaysWhatCameBrokenAndTheRetryStartsOver) {
    const BrokenReply& c = GetParam();
    engine.RegisterScene("Start", 0,
                         [](Scene& s) { s.CreateRoot("Init")->AddComponent<Initialize::Init>(); });
    Connect();
    peer.received.clear();
    // The other replies arrive whole; the broken one leaves the bar short for good.
    const std::string good[4] = {kSignIn, kHint, kCurrencies, kScores};
    // Compares each good reply with the broken one's key, colon included, and skips the matching
    // kind. For "HintData:[]<eof>" the key is "HintData:", so kHint is left out and the other
    // three are sent.
    for (const auto& g : good)
        if (g.rfind(c.reply.substr(0, c.reply.find(':') + 1), 0) != 0) Deliver(g);
    Deliver(c.reply);
    ASSERT_TRUE(Sent(std::string(c.code) + "_"));
    // Three good replies bring the bar to 8; the broken one must not count as a step.
    EXPECT_LT(loading->Tenths(), 10);
    const std::string box = Box();
    EXPECT_NE(box.find(std::string("«") + c.what + "»"), std::string::npos) << box;
    EXPECT_NE(box.find("گزارش خطا فرستاده شد"), std::string::npos) << box;
    auto* mb = Tools::MessageBox::Instance;
    ASSERT_TRUE(mb->buttonCaption);
    EXPECT_EQ(mb->buttonCaption->GetText(), Server::Account::RetryCaption);
    // A second broken reply does not stack a second box.
    Deliver(c.reply);
    EXPECT_TRUE(mb->messagesList.empty());

    RunFor(1.1);  // the close button is held for a second
    mb->buttonClose->Click();
    Frames(3);
    // Starting over: the start scene leads back to a new loading screen that opens a
    // new connection and signs in again, and whole replies reach the menu.
    for (int i = 0; i < 20 && engine.ActiveSceneName() != "Loading"; ++i) Frames(1);
    ASSERT_EQ(engine.ActiveSceneName(), "Loading");
    ASSERT_TRUE(peer.Accept());
    peer.received.clear();
    ASSERT_TRUE(Sent("SignIn:"));
    // The new screen counts from the beginning: 2 tenths for the connected state and nothing
    // carried over from the 8 of the old one. The four replies below then add 8.
    EXPECT_EQ(loading->Tenths(), 2);
    Deliver(kSignIn + kHint + kCurrencies + kScores, 4);
    EXPECT_EQ(loading->Tenths(), 10);
    RunFor(2.5);
    EXPECT_EQ(engine.ActiveSceneName(), "Menu");
}

// Each of the four replies is broken in three ways: JSON cut off in the middle, an array where an
// object belongs, and fields of the wrong type. The codes are 03 for sign-in, 06 for settings, 02
// for the catalog and 05 for scores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenStartupReply,
    ::testing::Values(
        BrokenReply{"SignInCutShort", "SignIn:{\"result\":\"ok\",\"nickName\":\"مه<eof>", "03",
                    "اطلاعات حساب"},
        BrokenReply{"SignInArray", "SignIn:[1,2]<eof>", "03", "اطلاعات حساب"},
        BrokenReply{"SignInWrongTypes",
                    "SignIn:{\"result\":\"ok\",\"nickName\":5,\"coin\":\"many\"}<eof>", "03",
                    "اطلاعات حساب"},
        BrokenReply{"SettingsCutShort", "HintData:{\"SMPC\":1,\"NM<eof>", "06", "تنظیمات بازی"},
        BrokenReply{"SettingsArray", "HintData:[]<eof>", "06", "تنظیمات بازی"},
        BrokenReply{"SettingsWrongTypes", "HintData:{\"SMPC\":\"one\",\"SMA\":3}<eof>", "06",
                    "تنظیمات بازی"},
        BrokenReply{"CatalogCutShort", "GetCurrencies:{\"list\":[{\"type\":2,<eof>", "02",
                    "فهرست فروشگاه"},
        BrokenReply{"CatalogArray", "GetCurrencies:[]<eof>", "02", "فهرست فروشگاه"},
        BrokenReply{"CatalogWrongTypes", "GetCurrencies:{\"list\":{\"type\":\"2\"}}<eof>", "02",
                    "فهرست فروشگاه"},
        BrokenReply{"ScoresCutShort", "GetUserScores:{\"S\":{\"GM\":0,<eof>", "05", "امتیازهای تو"},
        BrokenReply{"ScoresArray", "GetUserScores:[1]<eof>", "05", "امتیازهای تو"},
        BrokenReply{"ScoresWrongTypes", "GetUserScores:{\"S\":{\"WC\":\"two\"},\"N\":[]}<eof>",
                    "05", "امتیازهای تو"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, ASecondScoreReplyUpdatesTheStatisticsButNotTheBar) {
    Connect();
    Deliver(kScores, 1);
    EXPECT_EQ(loading->Tenths(), 4);
    // The bar counts a kind of reply once, so it stays at 4, yet the new win count replaces the
    // old 2. A later malformed score reply must still be reported although its step is already
    // done.
    Deliver("GetUserScores:{\"S\":{\"WC\":9},\"N\":{}}<eof>", 1);
    EXPECT_EQ(loading->Tenths(), 4);
    EXPECT_EQ(Data::UserScoreDataManager::lastScores->SpeedMode.WinCount, 9);
    peer.received.clear();
    Deliver("GetUserScores:[1,2]<eof>", 1);
    EXPECT_TRUE(Sent("05_"));
}

TEST_F(StartupTest, LoadingPicksOneOfItsTwoAnimations) {
    // The pick 5 matches neither animation, so both pen objects must end up inactive; 0 and 1 each
    // leave just their own active.
    for (int pick : {0, 1, 5}) {
        Initialize::LoadingControls::forcedPick = pick;
        auto* o = engine.CreateObject("Controls " + std::to_string(pick));
        auto* lc = o->AddComponent<Initialize::LoadingControls>();
        for (int i = 0; i < 2; ++i) {
            lc->pens[i] = o->AddChild("Pens " + std::to_string(i));
            lc->animators[i] = lc->pens[i]->AddComponent<Animator>();
            lc->animators[i]->AddState(i == 0 ? "PenAnimation" : "ZzAnimation");
        }
        Frames(1);
        EXPECT_EQ(lc->pens[0]->ActiveSelf(), pick == 0);
        EXPECT_EQ(lc->pens[1]->ActiveSelf(), pick == 1);
        EXPECT_EQ(lc->animators[0]->CurrentState(), pick == 0 ? "PenAnimation" : "");
    }
    // The forced pick is static, so leaving it set would fix the animation for the tests that
    // follow.
    Initialize::LoadingControls::forcedPick = -1;
}

TEST_F(StartupTest, CatalogOfAnUnknownKindReportsAndASecondCatalogRebuilds) {
    Connect();
    peer.received.clear();
    // The first entry is valid and the second has the unknown type 7. The valid one is kept and
    // the report goes out, but the bar stays at 2 because the catalog as a whole did not arrive
    // sound.
    Deliver(
        "GetCurrencies:{\"list\":[{\"type\":0,\"id\":100,\"price\":1,\"level\":0,\"discount\":0,"
        "\"PurchaseType\":1,\"value\":3},{\"type\":7,\"id\":1}]}<eof>");
    ASSERT_TRUE(Sent("02_"));
    EXPECT_NE(peer.received.find("\"F\":\"os-1\""), std::string::npos);
    EXPECT_EQ(Currencies::CurrenciesManager::Currencies().size(), 1u);
    EXPECT_EQ(loading->Tenths(), 2);
    // Two good catalogs in a row must leave one entry, id 5. Three entries, or id 100 in front,
    // would mean the list was appended to instead of rebuilt.
    Deliver(kCurrencies + kCurrencies, 2);
    ASSERT_EQ(Currencies::CurrenciesManager::Currencies().size(), 1u);
    EXPECT_EQ(Currencies::CurrenciesManager::Currencies()[0]->Id, 5);
}

TEST_F(StartupTest, NoServerShowsTheNoInternetPathAndNothingRetries) {
    platform::Device::ForceReachable(0);
    Start();
    RunFor(1);
    EXPECT_FALSE(peer.HasPendingConnection(50));
    // One tenth is all the bar gets without a network; the second comes with the connection, as
    // the value 2 after Connect shows in the other tests.
    EXPECT_EQ(loading->Tenths(), 1);
}

TEST_F(StartupTest, RefusedPermissionAsksAndSignInWaitsUntilGranted) {
    auto perms = std::make_shared<ScriptedPermissions>();
    platform::Permissions::Install(perms);
    Start();
    EXPECT_EQ(Box(), "پیش از شروع به مجوز برای برای ذخیره حساب کاربری نیاز داریم");
    RunFor(1);
    // The connection itself waits for the permission, not just the sign-in record, so the peer
    // must see no attempt at all.
    EXPECT_FALSE(peer.HasPendingConnection(50));
    // Brings the total past the second for which the close button is held; a click before that
    // would not count. Closing the box is what triggers the request.
    RunFor(1);
    Tools::MessageBox::Instance->buttonClose->Click();
    EXPECT_EQ(perms->requests, 1);
    RunFor(0.2);
    ASSERT_TRUE(peer.Accept());
    EXPECT_TRUE(Sent("SignIn:"));
}

TEST_F(StartupTest, StoredIdentityNeedsNoPermission) {
    auto perms = std::make_shared<ScriptedPermissions>();
    platform::Permissions::Install(perms);
    // Stored before Start, so the permission check finds the identity on its first run. The
    // scripted permission stays refused throughout, which shows that the stored value alone lets
    // the connection proceed.
    engine::Prefs::SetString("OSIMEI", "os-1");
    Start();
    EXPECT_EQ(Box(), "");
    RunFor(0.5);
    EXPECT_TRUE(peer.Accept());
}

struct GateTest : StartupTest {
    Server::LoadSceneManager* loader = nullptr;
    int shopOpened = 0;
    void SetUp() override {
        StartupTest::SetUp();
        // Two mode scenes are registered and "EsmFamilMode" is deliberately left out, which gives
        // the missing-scene test its case.
        engine.RegisterScene("EsmFamil32Mode", 4, [](Scene&) {});
        engine.RegisterScene("SpeedMode", 5, [](Scene&) {});
        Start();
        loader = engine.CreateObject("Loader")->AddComponent<Server::LoadSceneManager>();
        // A static hook that captures this fixture, so TearDown must clear it before the fixture
        // goes away; a later call would otherwise reach a dead object.
        Server::LoadSceneManager::openPenShop = [this] { ++shopOpened; };
        // Cuts the 5 characters of "<eof>", since Dispatch expects a message whose terminator is
        // already removed. The settings and the hand-made User stand in for a sign-in, as no
        // replies are exchanged here.
        Client::Dispatch(kHint.substr(0, kHint.size() - 5));
        DataManager::User = std::make_shared<Types::User>();
        DataManager::User->Pen = 2;
    }
    void TearDown() override {
        Server::LoadSceneManager::openPenShop = nullptr;
        StartupTest::TearDown();
    }
};

TEST_F(GateTest, ClassicThirtyTwoFollowsTheClassicModesClosedFlag) {
    // The settings have the 32 mode open and the classic mode closed, yet the box shows the
    // classic text. The 32 mode's own flag and message play no part in this gate.
    loader->EsmFamil32_Load();
    EXPECT_EQ(Box(), "کلاسیک بسته است");
    Frames(2);
    EXPECT_EQ(engine.ActiveSceneName(), "Loading");
}

TEST_F(GateTest, TooFewPensShowTheMessageAndOpenThePenShop) {
    // Works on a copy and stores it back through SetGameSetting. Opening the mode matters: with it
    // closed the gate would stop at the closed message and never compare 3 pens with 2.
    auto s = *DataManager::GameSetting();
    s.NostalojiModeActived = true;
    DataManager::SetGameSetting(s);
    loader->EsmFamil_Load();  // costs 3, the player has 2
    EXPECT_EQ(Box(), "مداد به اندازه کافی نداری");
    EXPECT_EQ(shopOpened, 1);
    EXPECT_EQ(engine.ActiveSceneName(), "Loading");
}

TEST_F(GateTest, AMissingModeSceneStaysHereWithTheHandlers) {
    auto s = *DataManager::GameSetting();
    s.NostalojiModeActived = true;
    s.NostalojiModePenCost = 1;
    DataManager::SetGameSetting(s);
    loader->EsmFamil_Load();  // "EsmFamilMode" is not built yet
    Frames(2);
    EXPECT_EQ(engine.ActiveSceneName(), "Loading");
    // Dispatch returns whether a handler took the message, so true here means the failed load
    // removed nothing. After a real scene change the same call must give false, while the catalog
    // handler, which is not removable, still answers.
    EXPECT_TRUE(Client::Dispatch("SignIn:Ok"));
    loader->SorAti_Load();  // open, costs 1, exists: the removable handlers go
    Frames(2);
    EXPECT_EQ(engine.ActiveSceneName(), "SpeedMode");
    EXPECT_FALSE(Client::Dispatch("SignIn:Ok"));
    EXPECT_TRUE(Client::Dispatch("GetCurrencies:{\"list\":[]}"));
}

}  // namespace

namespace {

// The menu's data component in the signed-in state, over the same scripted server.
struct MenuDataTest : StartupTest {
    Data::MainMenuData* data = nullptr;
    Text *nick = nullptr, *coins = nullptr, *speedRank = nullptr, *classicRank = nullptr,
         *average = nullptr;
    Object* cover = nullptr;
    Button* edit = nullptr;
    Object* market = nullptr;
    Manager::SoundManager* sound = nullptr;

    void SetUp() override {
        StartupTest::SetUp();
        Connect();
        // Fills the bar with all four replies so the menu is reached the normal way, with a
        // profile, settings, catalog and scores in place.
        Deliver(kSignIn + kHint + kCurrencies + kScores, 4);
        RunFor(2.1);  // on to the (empty) menu scene; the pump survives
        ASSERT_EQ(engine.ActiveSceneName(), "Menu");
        peer.received.clear();
        sound = engine.CreateObject("Sound")->AddComponent<Manager::SoundManager>();
        // The clip's key ends in 31, the id of the keyboard that the back-key test gives the
        // player, so that keyboard's own sound can be found.
        sound->sfxClips = {{"KeyInputUp_31", {"sounds/key_31_up.ogg"}}};
        auto* panels = engine.CreateObject("Panels");
        auto* pm = panels->AddComponent<Tools::PanelManager>();
        market = panels->AddChild("BuyCoinMarket");
        market->SetActive(false);
        pm->panels.push_back({"BuyCoinMarket", market, true, {}, {}});
        UI::BuildExitMessageBox(engine.CreateObject("Exit Message Box"));
        auto* o = engine.CreateObject("Menu Data");
        auto label = [o](const char* n) { return o->AddChild(n)->AddComponent<RtlText>(); };
        nick = label("Nick");
        coins = label("Coins");
        speedRank = label("Speed Rank");
        classicRank = label("Classic Rank");
        average = label("Average");
        cover = o->AddChild("Cover");
        edit = o->AddChild("Edit")->AddComponent<Button>();
        // No frame runs between adding the component and wiring its labels, so its first update
        // already finds them. Calling Frames earlier would let it run with null fields.
        data = o->AddComponent<Data::MainMenuData>();
        data->nickNames = {nick};
        data->coinText = coins;
        data->esmFamil.rank = speedRank;
        data->esmFamil.averageTime = average;
        data->esmFamil.disableScorePanel = cover;
        data->vozoroz.rank = classicRank;
        data->editNickname = edit;
        Frames(2);
    }
};

TEST_F(MenuDataTest, AsksForFreshValuesThenTheStoreAndRefreshesEveryThreeSeconds) {
    ASSERT_TRUE(Sent("MarketStatus:bazaar<eof>"));
    EXPECT_EQ(peer.received,
              "UserData:<eof>UpdateUserScoreData:<eof>UpdateValues:<eof>ServerTime:<eof>"
              "MarketStatus:bazaar<eof>");
    EXPECT_EQ(nick->GetText(), "مهمان۱");
    EXPECT_EQ(coins->GetText(), "300");
    DataManager::User->Coin = 5;
    DataManager::User->NickName = "نگار";
    // 2.5 seconds is inside the 3-second refresh period, so the labels still show the old profile;
    // another 0.6 makes 3.1 and passes it. Writing to User does not redraw anything by itself.
    RunFor(2.5);
    EXPECT_EQ(nick->GetText(), "مهمان۱");
    RunFor(0.6);
    EXPECT_EQ(nick->GetText(), "نگار");
    EXPECT_EQ(coins->GetText(), "5");
}

TEST_F(MenuDataTest, StatisticsShowRanksAverageTimeAndTheCoverForNoGames) {
    // Speed: 2 wins, rank 1, 12 s; classic: nothing, rank 0.
    EXPECT_EQ(speedRank->GetText(), "1");
    EXPECT_EQ(classicRank->GetText(), "0");
    EXPECT_EQ(average->GetText(), "12 ثانیه");
    EXPECT_FALSE(cover->ActiveSelf());
    // S now has a time but no win or loss counts, so the speed mode counts as unplayed and its
    // cover returns. The time 12.46 is shown rounded to one decimal as 12.5, whereas a whole 12
    // has no decimals.
    Client::Dispatch(
        "GetUserScores:{\"S\":{\"WT\":\"00:00:12.46\",\"GR\":2},\"N\":{\"GR\":3,\"WC\":1}}");
    // Refreshes the labels directly instead of waiting for the 3-second period.
    data->UpdateUserValue();
    EXPECT_EQ(speedRank->GetText(), "5");
    EXPECT_EQ(classicRank->GetText(), "6");
    EXPECT_EQ(average->GetText(), "12.5 ثانیه");
    EXPECT_TRUE(cover->ActiveSelf());
    EXPECT_EQ(Initialize::Loading::Instance, nullptr);  // a later reply needs no bar
}

TEST_F(MenuDataTest, MarketStatusTrueInAnyCaseShowsTheCoinShopPanel) {
    // The refused words run first, while the panel is still hidden from SetUp. "truth" shares its
    // first letters with "true", so a prefix comparison would fail here.
    for (const char* no : {"false", "yes", "", "truth"}) {
        Client::Dispatch(std::string("MarketStatus:") + no);
        EXPECT_FALSE(market->ActiveSelf()) << no;
    }
    Client::Dispatch("MarketStatus:TrUe");
    EXPECT_TRUE(market->ActiveSelf());
}

TEST_F(MenuDataTest, TheNicknameButtonIsForRegisteredPlayersOnly) {
    for (bool guest : {true, false}) {
        DataManager::SetGuest(guest);
        peer.received.clear();
        // An empty profile object is accepted: it leaves the fields alone, sets the button from
        // the guest flag and makes the client ask for the scores again.
        Client::Dispatch("UserData:{}");
        EXPECT_EQ(edit->Interactable(), !guest);
        EXPECT_TRUE(Sent("GetUserScores:<eof>"));
    }
}

TEST_F(MenuDataTest, BackKeyAsksToLeaveWithTheKeyboardSoundAndASecondPressCloses) {
    auto kb =
        std::make_shared<Currencies::Keyboard>(31, 0, 0, 0, Currencies::CurrencyType::Keyboard,
                                               Currencies::CurrencyType::Coin, true, true);
    DataManager::User->Currencies = {kb};
    // Emptied so that the single entry expected below can come only from the back key.
    backend.audioLog.clear();
    backend.Inject({InputKind::Back});
    Frames(3);
    auto* box = Tools::ExitMessageBox::Instance;
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isHiding);
    EXPECT_EQ(box->messageText->GetText(), "باور نکردنیه!! جدی جدی می خوای بری؟");
    EXPECT_TRUE(box->isMenu);
    ASSERT_EQ(backend.audioLog.size(), 1u);
    EXPECT_NE(backend.audioLog[0].find("key_31_up"), std::string::npos);
    backend.Inject({InputKind::Back});
    Frames(3);
    EXPECT_TRUE(box->isHiding);
}

TEST_F(MenuDataTest, ServerEventsOfTheProfileUpdateItInPlace) {
    Client::Dispatch("UpdateWheelTime:90.5");
    EXPECT_EQ(DataManager::User->WheelTime, Tools::TimeSpan::FromSeconds(90.5));
    // A malformed number must throw out of the handler instead of being stored as zero.
    EXPECT_ANY_THROW(Client::Dispatch("UpdateWheelTime:soon"));
    Client::Dispatch("UpdateUserScore:77");
    EXPECT_EQ(DataManager::User->Score, 77);
    // std::stoi alone would accept "77x" and return 77, so this demands that the whole text be a
    // number.
    EXPECT_ANY_THROW(Client::Dispatch("UpdateUserScore:77x"));
    // Receiving a token turns the guest into a registered player, and the token must not appear in
    // the log.
    Client::Dispatch("UpdateToken:secret-token");
    EXPECT_EQ(DataManager::Token(), "secret-token");
    EXPECT_FALSE(DataManager::User->Guest);
    EXPECT_FALSE(Logged("secret-token"));
    Client::Dispatch("LeaderBoardReward:{\"1\":\"۵۰ سکه\"}");
    EXPECT_EQ(DataManager::LeaderBoardReward.at("1"), "۵۰ سکه");
    Client::Dispatch("OnlineUsersCount:۲ بازیکن آنلاین");
    EXPECT_EQ(DataManager::OnlineClientsCountMessage, "۲ بازیکن آنلاین");
}

}  // namespace

namespace {

TEST_F(StartupTest, UserIdAndWelcomeListenForTheWholeProcess) {
    Start();
    auto* idObj = engine.CreateObject("Id");
    auto* show = idObj->AddComponent<ShowUserId>();
    show->textUserId = idObj->AddComponent<Text>();
    auto* welcomeObj = engine.CreateObject("Welcome");
    auto* welcome = welcomeObj->AddComponent<Welcome>();
    welcome->panelWelcome = welcomeObj->AddChild("Panel");
    welcome->panelWelcome->SetActive(false);
    Frames(1);
    EXPECT_EQ(show->textUserId->GetText(), "") << "no id yet: nothing, not a Latin placeholder";
    Client::Dispatch("UpdateUserId:4711");
    EXPECT_EQ(show->textUserId->GetText(), "4711");
    EXPECT_EQ(engine::Prefs::GetString("UserId"), "4711");
    Client::Dispatch("WelCome:https://example.org/tour");
    EXPECT_TRUE(welcome->panelWelcome->ActiveSelf());
    EXPECT_EQ(welcome->url, "https://example.org/tour");
    EXPECT_TRUE(welcomeObj->DontDestroyOnLoad());
    // With its label gone the id is still kept, and nothing touches the old label.
    engine.Destroy(idObj);
    Frames(1);
    // The handler outlives the label's object, so it has to store the id without going through the
    // destroyed text.
    Client::Dispatch("UpdateUserId:4712");
    EXPECT_EQ(engine::Prefs::GetString("UserId"), "4712");
    // Entering a mode scene drops the removable handlers, as the gate tests show. These two must
    // be registered as permanent or they would fall silent after the first game.
    for (const auto& [key, removable] : Client::RegisteredKeys()) {
        if (key == "UpdateUserId:" || key == "WelCome:") {
            EXPECT_FALSE(removable) << key;
        }
    }
}

}  // namespace
