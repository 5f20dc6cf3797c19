// The real start, loading and menu scenes on a headless engine against a
// scripted server: the profile reaches the menu's widgets, the tab bar drives
// the carousel, an idle menu draws nothing, and the account overlays (phone
// sign-up, phone sign-in with its restart, the nickname change) follow the replies.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "../support/MenuFixture.h"
#include "account/CheckAndroidPermissions.h"
#include "account/CurrenciesManager.h"
#include "account/DataManager.h"
#include "account/SignUpClient.h"
#include "account/UserScoreDataManager.h"
#include "ads/DesktopServices.h"
#include "economy/ShopManager.h"
#include "engine/Graphic.h"
#include "net/Client.h"
#include "platform/Device.h"
#include "platform/Services.h"
#include "platform/desktop/DesktopAds.h"
#include "scenes/Scenes.h"
#include "ui/MessageBox.h"
#include "ui/PanelManager.h"
#include "ui/SpriteManager.h"
#include "ui/VelTabMenu.h"

using namespace engine;
using TcpClientKit::Client;

namespace {

// Runs the real menu from outside: a scripted peer plays the server, the backend plays the finger
// and the back key, and the tests read the widgets and the bytes sent. SetUp signs the player in
// before each test, so every body starts on the menu. Helpers pass frames by hand: a tap or a
// reply shows its effect only after the frames that follow it. Bytes from the client pile up in
// peer.received, so tests empty it with SentSince before the action they check. Strings are
// compared whole, which pins both the wire format and the Persian texts.
struct MenuSceneTest : MenuFixture {
    void SetUp() override {
        MenuFixture::SetUp();
        Connect();
        peer.Send(SignInWire(EmptyProfile()));
        // No frame runs during this wait, so the queue can only grow. Once four messages are in,
        // the 2.5 seconds below start with the sign-in data already there to be handled.
        testing_support::WaitUntil([] { return Client::QueuedCount() >= 4; });
        RunFor(2.5);
    }
    bool Shown(const std::string& path) {
        // A missing object and one switched off by a parent both count as not shown, so a false
        // answer does not prove that the object exists. Tests that depend on that look it up
        // first.
        auto* o = engine.Find(path);
        return o && o->ActiveInHierarchy();
    }
    // Frames until what the peer's message or a closed line shows is there: frames take no
    // time here, so each waits a little for the receive thread (two seconds at most).
    void FramesUntilShown(const std::string& path) {
        for (int i = 0; i < 2000 && !Shown(path); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The classic match scene, waiting for opponents (the room gives up after `wait` x 3 s).
    void EnterClassic(int wait) {
        // Works on a copy of the current settings and puts the whole copy back, so every other
        // setting keeps its value.
        auto g = *Data::DataManager::GameSetting();
        g.WaitForEachUserInMatchMaking = wait;
        Data::DataManager::SetGameSetting(g);
        engine.LoadScene("EsmFamilMode");
        Frames(3);
        // A failed ASSERT returns from this helper only; the calling test goes on, and its later
        // checks may fail as a consequence.
        ASSERT_EQ(engine.ActiveSceneName(), "EsmFamilMode");
    }
    // Taps the centre of an object, through hit-testing as a finger would.
    void TapAt(const std::string& path) {
        auto* o = engine.Find(path);
        // Hit-testing can reach only what is active, so a hidden target is reported here by its
        // path instead of as a tap with no effect.
        ASSERT_TRUE(o && o->ActiveInHierarchy()) << path;
        const RectF r = o->WorldRect();
        Tap(r.x + r.w / 2, r.y + r.h / 2);
        Frames(2);
    }
    void TypeInto(const std::string& path, const std::string& text) {
        auto* o = engine.Find(path);
        // The field is found and filled directly, without focus or keyboard, so this works on an
        // inactive page too.
        auto* f = o ? o->GetComponent<InputField>() : nullptr;
        ASSERT_TRUE(f) << path;
        f->SetText(text);
    }
    // What the client wrote from `needle` on (everything when it never came); what was
    // read is then forgotten.
    std::string SentSince(const std::string& needle) {
        // The result is not checked: when the needle does not come within the time, the caller
        // gets all that was received and its comparison prints it. Called with "<eof>", this
        // serves as a flush before the action under test.
        peer.ReadUntil(needle, 1000);
        const auto at = peer.received.find(needle);
        std::string out = at == std::string::npos ? peer.received : peer.received.substr(at);
        // Bytes before the needle are dropped as well, so two messages from one action must be
        // read in a single call that names the earlier one.
        peer.received.clear();
        // The keep-alive runs on its own clock; a slow run can slip one in anywhere.
        const std::string keepAlive = "Ping:<eof>";
        // After an erase the rest of the text has moved up to k, so the search goes on from k
        // itself. Two keep-alives in a row, "Ping:<eof>Ping:<eof>", are both found at the same
        // position and removed.
        for (auto k = out.find(keepAlive); k != std::string::npos; k = out.find(keepAlive, k))
            out.erase(k, keepAlive.size());
        return out;
    }
    // The server's bytes, run through the pump.
    void Reply(const std::string& bytes, std::size_t messages = 1) {
        // Counted before sending, because the receive thread may queue the reply before the wait
        // begins. `messages` must equal the number of messages in `bytes`: for two, the wait is
        // for before + 2, and 2 + 3 = 5 frames then run.
        const std::size_t before = Client::QueuedCount();
        peer.Send(bytes);
        testing_support::WaitUntil([&] { return Client::QueuedCount() >= before + messages; });
        Frames(static_cast<int>(messages) + 3);
    }
    std::string Box() {
        // Two frames let a message just asked for reach the box. The text is returned whether or
        // not the box is open, so BoxOpen is the check for closing.
        Frames(2);
        auto* mb = Tools::MessageBox::Instance;
        return mb && mb->messageText ? mb->messageText->GetText() : "";
    }
    // Reads the box's own flag, with no null check: the scene must contain a message box.
    bool BoxOpen() { return engine.Find("Message Box/Box")->ActiveSelf(); }
    void CloseBox() {
        // The box must be open and free to close. The 1.5 seconds let it finish closing, so that
        // the next tap meets the page under it.
        TapAt("Message Box/Box/Card/Close");
        RunFor(1.5);
    }
    void OpenSignUp() {
        // Takes the player's own way, through the profile sheet, so it needs the bare menu and a
        // guest: once the account is connected, that button is disabled.
        TapAt("Canvas/Header/Avatar");
        RunFor(0.5);
        TapAt("Profile/Sheet/Card/Connect Account");
        RunFor(0.5);
    }
    // Ends in a slash so that a step's path can be added directly. It is a plain C string, so one
    // side of the + must be a std::string first.
    static constexpr const char* kPanel = "Sign Up/panelSignUp/Card/";
    void Back() {
        // The key goes in through the backend like real input, so the game's own order of overlays
        // decides what it closes.
        backend.Inject({InputKind::Back});
        Frames(3);
    }
    bool Asking() { return Shown("Exit Message Box/Box"); }
};

TEST_F(MenuSceneTest, TheProfileTheServerSentIsOnTheMenu) {
    ASSERT_EQ(engine.ActiveSceneName(), "Menu");
    EXPECT_EQ(TextAt("Canvas/Header/NickName"), "پرستو");
    EXPECT_EQ(TextAt("Canvas/Header/Coins/Value"), "1250");
    EXPECT_EQ(TextAt("Canvas/Header/Pens/Value"), "4");
    EXPECT_EQ(TextAt("Canvas/Tabs/Panel Home/Mode Classic/Cost/Value"), "2");
    EXPECT_FALSE(engine.Find("Profile/Sheet")->ActiveSelf());
}

// Mode B opens from the league sheet only (its gate is tested with the league).
TEST_F(MenuSceneTest, TheSpeedEntryOpensItsSceneWhichJoins) {
    struct Case {
        const char* button;
        const char* join;
    } cases[] = {{"Canvas/Tabs/Panel Home/Mode Speed/Play", "JoinSpeed:<eof>"}};
    for (const auto& c : cases) {
        ASSERT_EQ(engine.ActiveSceneName(), "Menu");
        // Calls the button directly, without hit-testing, so this covers what the button does and
        // not whether a finger can reach it.
        engine.Find(c.button)->GetComponent<Button>()->Click();
        RunFor(0.5);
        // These settings have no matchmaking wait: the room gives up at once, back to the menu.
        EXPECT_TRUE(peer.ReadUntil(c.join, 2000)) << peer.received;
        RunFor(0.5);
    }
}

TEST_F(MenuSceneTest, TabBarButtonsSlideTheCarouselAndMoveTheBarForTheProfile) {
    auto* menu = UI::VelTabMenu::Instance;
    ASSERT_TRUE(menu);
    auto* shopTab = engine.Find("Canvas/Tab Bar/Tab 1");
    const RectF r = shopTab->WorldRect();
    Tap(r.x + r.w / 2, r.y + r.h / 2);
    RunFor(1);
    // The carousel starts at index 2, so reading 1 here means that the tap really changed the tab.
    EXPECT_EQ(menu->CurrentTabIndex(), 1);
    // The centre place is x = 0, and the exact comparison demands that the panel has arrived
    // there, not merely come close.
    EXPECT_EQ(engine.Find("Canvas/Tabs/Panel Shop")->AnchoredPosition().x, 0);
    const RectF a = engine.Find("Canvas/Header/Avatar")->WorldRect();
    Tap(a.x + a.w / 2, a.y + a.h / 2);
    RunFor(0.5);
    EXPECT_TRUE(engine.Find("Profile/Sheet")->ActiveSelf());
    // The lock is what keeps presses on the sheet from also reaching the carousel behind it.
    EXPECT_FALSE(menu->unLocked);
    EXPECT_GT(engine.Find("Canvas/Tab Bar")->AnchoredPosition().y, 0);  // moved off the screen
}

TEST_F(MenuSceneTest, AnIdleMenuDrawsNothing) {
    // A full pen row and a free spin: no countdown is running, so nothing changes.
    peer.Send(
        "UpdateValues:{\"coin\":1250,\"pen\":6,\"nextPenTime\":\"00:00:00\","
        "\"chargePenTime\":\"00:30:00\"}<eof>UpdateWheelTime:0<eof>");
    testing_support::WaitUntil([] { return Client::QueuedCount() >= 2; });
    // Three seconds for the new values to be drawn and for any movement to end, before the frame
    // count is taken.
    RunFor(3);
    const auto before = engine.PresentedFrames();
    RunFor(10);
    // Equality over ten seconds means that not one frame was presented; a single widget that
    // redraws itself without need fails this.
    EXPECT_EQ(engine.PresentedFrames(), before);
}

// Every scene a player can be in shows a connection lost for good with its restart.
TEST_F(MenuSceneTest, ALostConnectionInAMatchShowsThePanelAndRestartReachesTheStart) {
    // 100 x 3 s gives the room 300 seconds, so it cannot give up and leave for the menu while the
    // connection is being lost.
    EnterClassic(100);
    ASSERT_TRUE(engine.Find("Connection/Panel Disconnected"));
    EXPECT_FALSE(Shown("Connection/Panel Disconnected"));
    // The server is gone for good: the tries of the reconnector fail until it gives up.
    peer.StopListening();
    FramesUntilShown("Connection/Panel Disconnected");
    EXPECT_TRUE(Shown("Connection/Panel Disconnected"));
    auto* restart = engine.Find("Connection/Panel Disconnected/Card/Restart");
    ASSERT_TRUE(restart);
    restart->GetComponent<Button>()->Click();
    Frames(3);
    // Both names are accepted because the start scene may already have moved on to loading within
    // the three frames.
    EXPECT_TRUE(engine.ActiveSceneName() == "Start" || engine.ActiveSceneName() == "Loading")
        << engine.ActiveSceneName();
    EXPECT_FALSE(Shown("Connection/Panel Disconnected")) << "a new attempt forgets the loss";
}

TEST_F(MenuSceneTest, TheServerOpensTheConsoleInTheMenuAndInAMatch) {
    ASSERT_TRUE(engine.Find("Debug Console/Console"));
    EXPECT_FALSE(Shown("Debug Console/Console"));
    // Waits for the message itself: a loaded machine may take longer than a few frames.
    Reply("ShowConsole:<eof>");
    ASSERT_TRUE(Shown("Debug Console/Console"));
    // The console is closed here so that its second showing, in the match, must come from the
    // second message.
    engine.Find("Debug Console/Console/Window/CloseButton")->GetComponent<Button>()->Click();
    Frames(1);
    EXPECT_FALSE(Shown("Debug Console/Console")) << "its close button closes it";
    EnterClassic(100);
    Reply("ShowConsole:<eof>");
    EXPECT_TRUE(Shown("Debug Console/Console"));
}

// The room gives up and loads the menu in the same frame: the message must survive it.
TEST_F(MenuSceneTest, NoOpponentFoundIsShownInTheMenu) {
    EnterClassic(1);
    // One wait of 3 seconds is all the room has, so 4 seconds take it past giving up and back to
    // the menu.
    RunFor(4);
    ASSERT_EQ(engine.ActiveSceneName(), "Menu");
    RunFor(1);
    EXPECT_TRUE(Shown("Message Box/Box"));
    EXPECT_EQ(TextAt("Message Box/Box/Card/Message"),
              "متاسفانه حریفی پیدا نشد، لطفا مجددا تلاش کنید");
}

TEST_F(MenuSceneTest, AGuestBindsAPhoneNumberWithTheCodeAndTheMenuFollows) {
    const std::string p = kPanel;
    EXPECT_EQ(TextAt("Profile/Sheet/Card/Connect Account/Text"), "اکانت را متصل کنید");
    OpenSignUp();
    ASSERT_TRUE(engine.Find("Sign Up/panelSignUp")->ActiveSelf());
    EXPECT_FALSE(engine.Find("Profile/Sheet")->ActiveSelf());
    // Clears what was sent up to now, so that the comparison below sees the sign-up request alone.
    SentSince("<eof>");
    // Spaces around the name must be trimmed. The number mixes Persian digits, spaces and Latin
    // digits, and must go out as the plain 09123456789.
    TypeInto(p + "Phone Step/Nickname/Input", " سارا ");
    TypeInto(p + "Phone Step/Phone/Input", "۰۹۱۲ ۳۴۵ 6789");
    TapAt(p + "Phone Step/Send Code");
    EXPECT_EQ(SentSince("SignUp:"), "SignUp:{\"N\":\"سارا\",\"P\":\"09123456789\"}<eof>");
    EXPECT_TRUE(engine.Find(p + "Code Step")->ActiveSelf());
    EXPECT_FALSE(engine.Find(p + "Phone Step")->ActiveSelf());
    // Persian digits again: the code is sent as the bare JSON number 27618, not as a quoted
    // string.
    TypeInto(p + "Code Step/Code/Input", "۲۷۶۱۸");
    TapAt(p + "Code Step/Confirm");
    EXPECT_EQ(SentSince("ConfirmSignUp:"), "ConfirmSignUp:{\"C\":27618}<eof>");

    // The token in this reply turns the guest into a registered player; the checks below follow
    // that from the stored account to the header, the message and the profile sheet.
    Reply("ConfirmSignUp:tok-9f8e7d<eof>");
    EXPECT_EQ(Data::DataManager::Token(), "tok-9f8e7d");
    EXPECT_FALSE(Data::DataManager::Guest());
    EXPECT_EQ(TextAt("Canvas/Header/NickName"), "سارا");
    EXPECT_EQ(Box(), "ثبت نام انجام شد");
    EXPECT_EQ(SentSince("RequestCashedMessage:"), "RequestCashedMessage:<eof>");
    EXPECT_FALSE(engine.Find("Sign Up/panelSignUp")->ActiveSelf());
    EXPECT_EQ(TextAt("Profile/Sheet/Card/Connect Account/Text"), "اکانت متصل است");
    EXPECT_FALSE(
        engine.Find("Profile/Sheet/Card/Connect Account")->GetComponent<Button>()->Interactable());
    // The last entry is just the final four digits of the number, so a log line that masks only
    // the beginning of it fails too.
    for (const char* secret : {"tok-9f8e7d", "27618", "09123456789", "6789"})
        EXPECT_FALSE(Logged(secret)) << secret;
}

TEST_F(MenuSceneTest, BadInputIsRefusedWithItsMessageAndNothingIsSent) {
    struct Case {
        const char *nickname, *phone, *message;
    };
    // The first number has ten digits, the second has letters, and the third has one digit too
    // many after +98, which would give 067890-style twelve digits in place of eleven. The names
    // are too short, empty, carrying the text that ends a message on the wire, and 22 letters long
    // where twenty are allowed.
    const Case cases[] = {
        {"سارا", "0912345678", "شماره وارد شده معتبر نیست"},
        {"سارا", "0912abc6789", "شماره وارد شده معتبر نیست"},
        {"سارا", "+98 912 345 67890", "شماره وارد شده معتبر نیست"},
        {"س", "09123456789", "نام وارد شده معتبر نیست"},
        {"", "09123456789", "نام وارد شده معتبر نیست"},
        {"سارا<eof>", "09123456789", "نام وارد شده معتبر نیست"},
        {"ابجدهوزحطیکلمنسعفصقرشت", "09123456789", "نام وارد شده معتبر نیست"},
    };
    const std::string p = kPanel;
    OpenSignUp();
    SentSince("<eof>");
    for (const auto& c : cases) {
        TypeInto(p + "Phone Step/Nickname/Input", c.nickname);
        TypeInto(p + "Phone Step/Phone/Input", c.phone);
        TapAt(p + "Phone Step/Send Code");
        EXPECT_EQ(Box(), c.message) << c.nickname << " / " << c.phone;
        // A refusal must leave the player on the same step; the next case also types into it.
        EXPECT_TRUE(engine.Find(p + "Phone Step")->ActiveSelf());
        CloseBox();
    }
    // A code that is not digits, on both code steps.
    TypeInto(p + "Phone Step/Nickname/Input", "سارا");
    TypeInto(p + "Phone Step/Phone/Input", "09123456789");
    TapAt(p + "Phone Step/Send Code");
    // The same form with good values does send, which shows that the refusals came from the input.
    // It also opens the code step that the next loop needs.
    ASSERT_NE(SentSince("SignUp:").find("SignUp:"), std::string::npos);
    // The first code contains a letter; the second is all digits but has three of them, where the
    // codes accepted in the other tests have five.
    for (const char* code : {"12a45", "۱۲۳"}) {
        TypeInto(p + "Code Step/Code/Input", code);
        TapAt(p + "Code Step/Confirm");
        EXPECT_EQ(Box(), "کد وارد شده معتبر نیست") << code;
        CloseBox();
    }
    // This needle is not expected to come, so the call simply collects bytes for its whole 100 ms
    // before the absence is checked.
    peer.ReadUntil("<never>", 100);
    EXPECT_EQ(peer.received.find("ConfirmSignUp"), std::string::npos) << peer.received;
}

// The back key closes what is open on top first; only over the bare menu does it ask
// to quit (and a second press takes the question back).
TEST_F(MenuSceneTest, TheBackKeyClosesTheTopmostOverlayBeforeItAsksToQuit) {
    const std::string p = kPanel;
    struct Case {
        const char* what;
        std::function<void()> open;
        const char* overlay;
    } cases[] = {
        {"phone sign-up, number step", [&] { OpenSignUp(); }, "Sign Up/panelSignUp"},
        {"phone sign-up, code step",
         [&] {
             OpenSignUp();
             TypeInto(p + "Phone Step/Nickname/Input", "سارا");
             TypeInto(p + "Phone Step/Phone/Input", "09123456789");
             TapAt(p + "Phone Step/Send Code");
             // Inside a lambda a failed ASSERT leaves only the lambda; the loop then goes on to
             // its own check of the overlay.
             ASSERT_TRUE(Shown(p + "Code Step"));
         },
         "Sign Up/panelSignUp"},
        {"phone sign-in",
         [&] {
             OpenSignUp();
             TapAt(p + "Phone Step/Open Sign In");
         },
         "Sign Up/Sign In Page"},
        {"profile sheet", [&] { TapAt("Canvas/Header/Avatar"); }, "Profile/Sheet"},
        {"settings card", [&] { TapAt("Canvas/Tabs/Panel Home/Settings Button"); },
         "Settings/Panel Setting"},
    };
    for (const auto& c : cases) {
        // Each case must end on the bare menu with the question withdrawn, because the next one
        // opens its overlay from there.
        c.open();
        RunFor(0.5);
        ASSERT_TRUE(Shown(c.overlay)) << c.what;
        // Three presses: the first closes the overlay without asking, the second asks to quit, the
        // third takes the question back.
        Back();
        EXPECT_FALSE(Shown(c.overlay)) << c.what;
        EXPECT_FALSE(Asking()) << c.what;
        Back();
        EXPECT_TRUE(Asking()) << c.what << ": over the bare menu the key asks to quit";
        Back();
        EXPECT_FALSE(Asking()) << c.what;
        EXPECT_EQ(engine.ActiveSceneName(), "Menu");
    }

    // A message over the sign-up closes before the sign-up does.
    OpenSignUp();
    TypeInto(p + "Phone Step/Nickname/Input", "سارا");
    // Four digits are refused, which puts a message box on top of the open sign-up page: two
    // layers for the key to close one at a time.
    TypeInto(p + "Phone Step/Phone/Input", "0912");
    TapAt(p + "Phone Step/Send Code");
    EXPECT_EQ(Box(), "شماره وارد شده معتبر نیست");
    Back();
    RunFor(1.5);
    EXPECT_FALSE(BoxOpen());
    EXPECT_TRUE(Shown("Sign Up/panelSignUp"));
    Back();
    EXPECT_FALSE(Shown("Sign Up/panelSignUp"));
    EXPECT_FALSE(Asking());

    // A message held for a moment keeps its box: the key does nothing until it can close.
    Tools::MessageBox::Instance->ShowMessage(3, "صبر کن", Tools::MessageBox::MessageType::Normal,
                                             true, true);
    EXPECT_EQ(Box(), "صبر کن");
    Back();
    EXPECT_TRUE(BoxOpen());
    EXPECT_FALSE(Asking());
    // The box was shown with a hold of 3. Box and Back have already run five frames, so this run
    // ends after the hold and the next press may close it.
    RunFor(3);
    Back();
    RunFor(1.5);
    EXPECT_FALSE(BoxOpen());
    EXPECT_FALSE(Asking());
}

// The same key in a match: a message closes first, then the leave question comes.
TEST_F(MenuSceneTest, InAMatchTheBackKeyClosesAMessageBeforeItAsksToLeave) {
    EnterClassic(100);
    Reply("NewUserJoin:[{\"I\":1,\"N\":\"سارا\",\"A\":3,\"S\":99}]<eof>");
    Tools::MessageBox::Instance->ShowMessage("سلام", Tools::MessageBox::MessageType::Normal);
    EXPECT_EQ(Box(), "سلام");
    // With the box open, the press must be spent on it alone; the leave question may come only
    // with the next press.
    Back();
    RunFor(1.5);
    EXPECT_FALSE(BoxOpen());
    EXPECT_FALSE(Asking());
    Back();
    EXPECT_TRUE(Asking());
    Back();
    EXPECT_FALSE(Asking());
    // Asking and taking the question back must not leave the match.
    EXPECT_EQ(engine.ActiveSceneName(), "EsmFamilMode");
}

// The desktop's video card and store dialog cover the menu as the phone's would: back
// presses their close button (a video closed early pays nothing), and over a pending
// purchase, which has nothing to close, back is used up without asking to quit.
TEST_F(MenuSceneTest, TheBackKeyClosesAVideoOrTheStoreAsTheirButtonsAndWaitsOnAPurchase) {
    Ads::InstallDesktopServices(dir.string());
    const std::string card = "Desktop Services/Video Card";
    TapAt("Canvas/Header/Avatar");
    RunFor(0.5);
    ASSERT_TRUE(Shown("Profile/Sheet"));
    // The same card twice: closed after 1 second of its 3, then after 3.2 seconds, when the full
    // time has passed.
    for (bool watched : {false, true}) {
        int rewarded = 0, closed = 0;
        platform::desktop::ShowVideoCard(
            {"V-1", "سرخط", "متن", "نصب", "", "", 3}, 3, [&] { ++rewarded; }, [&] { ++closed; });
        RunFor(watched ? 3.2 : 1);
        ASSERT_TRUE(Shown(card));
        // Checked before the key is pressed: the reward comes from the time running out, not from
        // closing the card.
        EXPECT_EQ(rewarded, watched ? 1 : 0);
        Back();
        // A null result means that the card is removed from the scene, not just hidden.
        EXPECT_EQ(engine.Find(card), nullptr) << watched;
        EXPECT_EQ(closed, 1) << watched;
        EXPECT_EQ(rewarded, watched ? 1 : 0) << "closing adds no reward";
        EXPECT_TRUE(Shown("Profile/Sheet")) << "the card above it closed, not the sheet";
        EXPECT_FALSE(Asking());
    }
    Back();
    EXPECT_FALSE(Shown("Profile/Sheet"));

    auto* billing = platform::Services::Billing();
    std::string failed;
    // The handler holds a reference to `failed`, so that variable has to live as long as purchases
    // can still fail in this test.
    billing->onPurchaseFailed = [&](const std::string& e) { failed = e; };
    billing->Connect(std::string(216, 'A'), nullptr);
    billing->Purchase("coins_100");
    const std::string order = SentSince("DeskStoreOrder:");
    const auto q = order.find("\"q\":");
    ASSERT_NE(q, std::string::npos) << order;
    // The reply must carry the q of the client's own order. The offset 4 skips the characters "q":
    // with their quotes, and stoll stops at the first character that is not a digit, so "q":12,
    // gives 12.
    Reply("DeskStoreOrder:{\"q\":" + std::to_string(std::stoll(order.substr(q + 4))) +
          ",\"o\":\"O-7\",\"title\":\"سکه\",\"price\":1000,\"coins\":100}<eof>");
    ASSERT_TRUE(Shown("Desktop Services/Store Dialog"));
    Back();
    EXPECT_EQ(engine.Find("Desktop Services/Store Dialog"), nullptr);
    EXPECT_EQ(failed, "cancelled by the player");
    // Backing out is also told to the server, as a confirmation with ok false, besides the local
    // failure callback.
    EXPECT_NE(SentSince("DeskStoreConfirm:").find("\"ok\":false"), std::string::npos);
    EXPECT_FALSE(Asking());

    auto* panels = Tools::PanelManager::Instance;
    ASSERT_TRUE(panels);
    // The waiting panel is shown directly, without a real purchase, because only the key's
    // behaviour over it matters here.
    panels->ShowPanel(Shop::ShopManager::kWaitingPanel);
    RunFor(0.5);
    const std::string waiting = std::string("Panels/") + Shop::ShopManager::kWaitingPanel;
    ASSERT_TRUE(Shown(waiting));
    Back();
    EXPECT_TRUE(Shown(waiting)) << "the purchase is still pending";
    EXPECT_FALSE(Asking());
    panels->HidePanel(Shop::ShopManager::kWaitingPanel);
    RunFor(0.5);
    Back();
    EXPECT_TRUE(Asking()) << "over the bare menu the key asks to quit";
    // The services are reached through static calls and outlive the fixture's scene, so they are
    // reset before another test runs.
    platform::Services::Reset();
}

TEST_F(MenuSceneTest, ThePhoneFieldShowsAcceptAndWrongColours) {
    OpenSignUp();
    auto* client = SignUpClient::Instance;
    ASSERT_TRUE(client);
    auto* field = client->IPhoneNumber;
    auto* bg = client->phoneBackground;
    // An empty field counts as accepted, so the player sees no error colour before typing. Persian
    // digits and spaces are accepted as well; a short number and letters are not.
    const std::pair<const char*, bool> cases[] = {{"", true},
                                                  {"0912", false},
                                                  {"۰۹۱۲۳۴۵۶۷۸۹", true},
                                                  {"0912 345 6789", true},
                                                  {"abc", false}};
    for (auto [text, ok] : cases) {
        // Setting the text must recolour the field at once, as no frame runs before the checks.
        field->SetText(text);
        // One channel of each colour is compared, green for the text and red for the background.
        // If the palette changes, the accepted and wrong colours must still differ in these
        // channels for the check to tell them apart.
        const Color want = ok ? client->AcceptTextColor : client->WrongTextColor;
        EXPECT_EQ(field->textColor.g, want.g) << text;
        EXPECT_EQ(bg->GetColor().r, (ok ? client->AcceptImageColor : client->WrongImageColor).r)
            << text;
    }
}

TEST_F(MenuSceneTest, UnexpectedRepliesAreLoggedAndThePanelStaysUsable) {
    OpenSignUp();
    // Two replies in one send: a confirmation with an empty token and a rename answer that is not
    // known. The count 2 makes the wait cover both.
    Reply("ConfirmSignUp:<eof>EditNickName:Maybe<eof>", 2);
    EXPECT_TRUE(Logged("ConfirmSignUp reply without a usable token"));
    EXPECT_TRUE(Logged("EditNickName: unexpected reply"));
    EXPECT_TRUE(Data::DataManager::Guest());
    EXPECT_EQ(Data::DataManager::Token(), "");
    EXPECT_TRUE(engine.Find("Sign Up/panelSignUp")->ActiveSelf());
    // The rest proves that the panel still works: a normal sign-up request must go out after the
    // bad replies.
    SentSince("<eof>");
    TypeInto(std::string(kPanel) + "Phone Step/Nickname/Input", "سارا");
    TypeInto(std::string(kPanel) + "Phone Step/Phone/Input", "09123456789");
    TapAt(std::string(kPanel) + "Phone Step/Send Code");
    EXPECT_NE(SentSince("SignUp:").find("SignUp:{"), std::string::npos);
}

TEST_F(MenuSceneTest, ResendWaitsOutItsDelayThenAsksAgainForTheSameNumber) {
    const std::string p = kPanel;
    OpenSignUp();
    TypeInto(p + "Phone Step/Nickname/Input", "سارا");
    TypeInto(p + "Phone Step/Phone/Input", "09123456789");
    TapAt(p + "Phone Step/Send Code");
    // Reads the first request and empties the buffer, so any "SignUp:" found before the delay ends
    // can only be a repeat.
    SentSince("SignUp:");
    auto* resend = engine.Find(p + "Code Step/Resend")->GetComponent<Button>();
    EXPECT_FALSE(resend->Interactable());
    EXPECT_EQ(TextAt(p + "Code Step/Resend/Text"), "ارسال دوباره تا ۶۰ ثانیه");
    // Called past the disabled button, which shows that the method keeps the delay itself.
    SignUpClient::Instance->ResendCode();  // too early: nothing
    RunFor(30);
    EXPECT_EQ(TextAt(p + "Code Step/Resend/Text"), "ارسال دوباره تا ۳۰ ثانیه");
    // 30 + 30.2 seconds takes the total just past the 60 of the countdown.
    RunFor(30.2);
    EXPECT_TRUE(resend->Interactable());
    EXPECT_EQ(TextAt(p + "Code Step/Resend/Text"), "ارسال دوباره کد");
    peer.ReadUntil("<never>", 50);
    EXPECT_EQ(peer.received.find("SignUp:"), std::string::npos) << peer.received;
    TapAt(p + "Code Step/Resend");
    EXPECT_EQ(SentSince("SignUp:"), "SignUp:{\"N\":\"سارا\",\"P\":\"09123456789\"}<eof>");
    // A repeated request starts the delay again, so the button is disabled once more.
    EXPECT_FALSE(resend->Interactable());
    TapAt(p + "Code Step/Edit Number");
    EXPECT_TRUE(engine.Find(p + "Phone Step")->ActiveSelf());
}

TEST_F(MenuSceneTest, PhoneSignInSwapsInTheAccountsTokenAndRestartsAsThatPlayer) {
    OpenSignUp();
    TapAt(std::string(kPanel) + "Phone Step/Open Sign In");
    ASSERT_TRUE(engine.Find("Sign Up/Sign In Page")->ActiveSelf());
    EXPECT_FALSE(engine.Find("Sign Up/panelSignUp")->ActiveSelf());
    const std::string p = "Sign Up/Sign In Page/Card/";
    SentSince("<eof>");
    // The international form must be sent in the national one: +98 becomes 0, giving 09123456789.
    TypeInto(p + "Phone Step/Phone/Input", "+98 912 345 6789");
    TapAt(p + "Phone Step/Send Code");
    EXPECT_EQ(SentSince("RequestSignInWithPhoneNumber:"),
              "RequestSignInWithPhoneNumber:09123456789<eof>");
    TypeInto(p + "Code Step/Code/Input", "۵۴۳۲۱");
    TapAt(p + "Code Step/Confirm");
    EXPECT_EQ(SentSince("ConfirmSignIn:"), "ConfirmSignIn:{\"C\":54321,\"G\":false}<eof>");

    // The token comes first and the sign-in confirmation second; by the time the restart is
    // offered, the new account's token is already stored.
    Reply("UpdateToken:tok-phone-account<eof>SignIn:ConfirmSignIn<eof>", 2);
    EXPECT_EQ(Data::DataManager::Token(), "tok-phone-account");
    EXPECT_FALSE(Data::DataManager::Guest());
    EXPECT_NE(Box().find("با موفقیت وارد بازی شدی"), std::string::npos);
    EXPECT_EQ(TextAt("Message Box/Box/Card/Close/Text"), "شروع مجدد");
    RunFor(1.1);  // the restart box is held for a second
    TapAt("Message Box/Box/Card/Close");
    // A fresh start: the connection is made again and signs in with the new token.
    ASSERT_TRUE(peer.Accept(100) || [&] {
        // The client reconnects only as frames run, so waiting on the socket alone could go on in
        // vain. Each turn runs one frame and then gives the connection a short time to arrive, 200
        // times at most.
        for (int i = 0; i < 200; ++i) {
            Frames(1);
            if (peer.Accept(5)) return true;
        }
        return false;
    }());
    for (int i = 0; i < 200 && !peer.ReadUntil("<eof>", 5); ++i) Frames(1);
    // rfind from position 0 can match only at the very start, so the sign-in must be the first
    // thing sent on the new connection, with both other ids empty and the new token.
    EXPECT_EQ(peer.received.rfind("SignIn:{\"I\":\"\",\"O\":\"\",\"T\":\"tok-phone-account\"", 0),
              0u)
        << peer.received;
    EXPECT_FALSE(Logged("tok-phone-account"));
}

TEST_F(MenuSceneTest, TheProfileSheetsButtonsAndTheLongestNameNeverCoverOneAnother) {
    TapAt("Canvas/Header/Avatar");
    RunFor(0.5);
    auto* name = engine.Find("Profile/Sheet/Card/NickName");
    // Twenty characters, the most a name may have.
    name->GetComponent<Text>()->SetText("شهرزاد بانوی قصه ۱۳۷");
    const RectF n = name->WorldRect();
    // Compares the height that the text needs when wrapped to its box with the height of the box.
    EXPECT_LE(name->GetComponent<Text>()->PreferredHeight(n.w), n.h) << "the name is cut off";
    std::vector<Object*> controls{name};
    for (const auto& child : engine.Find("Profile/Sheet/Card")->Children())
        if (child->ActiveInHierarchy() && child->GetComponent<Button>())
            controls.push_back(child.get());
    // The name and at least four visible buttons; without this, a changed path or hidden buttons
    // would let the loop below pass with little to compare.
    ASSERT_GE(controls.size(), 5u);
    // j starts after i, so each pair is compared once and nothing with itself: five controls give
    // ten pairs.
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const RectF a = controls[i]->WorldRect(), b = controls[j]->WorldRect();
            // Two rectangles are apart when one ends before the other begins on either axis.
            // Touching edges pass: a from 0 with width 100 and b from 100 gives 100 <= 100.
            const bool apart =
                a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << controls[i]->Name() << " and " << controls[j]->Name();
        }
}

TEST_F(MenuSceneTest, TheLongestNameFitsOnOneLineOfTheHeaderBesideTheCoinChip) {
    auto* name = engine.Find("Canvas/Header/NickName");
    auto* text = name->GetComponent<Text>();
    text->SetText(
        "صمصام‌الدوله شمشیرزن");  // twenty characters, the most a name may have
    const RectF n = name->WorldRect(), coins = engine.Find("Canvas/Header/Coins")->WorldRect();
    // At ten times the width the name takes a single line, so its height there is the height of
    // one line. A name that wrapped at its real width would need more.
    EXPECT_LE(text->PreferredHeight(n.w), text->PreferredHeight(10 * n.w))
        << "the name is wider than its place";
    EXPECT_LE(coins.x + coins.w, n.x);
}

TEST_F(MenuSceneTest, ARegisteredPlayerRenamesAndTheMenuShowsTheServersAnswer) {
    // The account state is set before the reply, because the button is checked after UserData has
    // gone through the menu.
    Data::DataManager::SetGuest(false);
    Data::DataManager::SetToken("tok-1");
    Reply("UserData:{}<eof>");
    auto* edit = engine.Find("Profile/Sheet/Card/Edit Nickname")->GetComponent<Button>();
    EXPECT_TRUE(edit->Interactable());
    TapAt("Canvas/Header/Avatar");
    RunFor(0.5);
    TapAt("Profile/Sheet/Card/Edit Nickname");
    ASSERT_TRUE(engine.Find("Sign Up/Change Name")->ActiveSelf());
    EXPECT_EQ(engine.Find("Sign Up/Change Name/Card/New Name/Input")
                  ->GetComponent<InputField>()
                  ->GetText(),
              "پرستو");
    struct Case {
        const char* name;
        const char* reply;  // nullptr: refused on the client
        const char* message;
    };
    // The names with ':' and '@' are refused without a message to the server. The accepted rename
    // stands last, so the refusals before it run while the old name is still in place.
    const Case cases[] = {
        {"نگار:۲", nullptr, "فرمت نام وارد شده صحیح نیست."},
        {"@نگار", nullptr, "فرمت نام وارد شده صحیح نیست."},
        {"نگار", "ReachMax", "به حداکثر تغییر نام کاربری رسیدی"},
        {"نگار", "NotEnoughCoins", "به اندازه کافی سکه نداری"},
        {"نگار", "Ok", "نام با موفقیت تغییر یافت"},
    };
    for (const auto& c : cases) {
        SentSince("<eof>");
        TypeInto("Sign Up/Change Name/Card/New Name/Input", c.name);
        // The page is switched on again for each case, whatever the previous answer did to it,
        // because TapAt needs an active button.
        engine.Find("Sign Up/Change Name")->SetActive(true);
        TapAt("Sign Up/Change Name/Card/Save");
        if (c.reply) {
            EXPECT_EQ(SentSince("EditNickName:"), std::string("EditNickName:") + c.name + "<eof>");
            Reply(std::string("EditNickName:") + c.reply + "<eof>");
        } else {
            peer.ReadUntil("<never>", 50);
            EXPECT_EQ(peer.received.find("EditNickName"), std::string::npos) << c.name;
        }
        EXPECT_EQ(Box(), c.message) << c.name;
        CloseBox();
    }
    // The new name must reach the stored profile and both places that show it, and the page must
    // close by itself.
    EXPECT_EQ(Data::DataManager::User->NickName, "نگار");
    EXPECT_EQ(TextAt("Canvas/Header/NickName"), "نگار");
    EXPECT_EQ(TextAt("Profile/Sheet/Card/NickName"), "نگار");
    EXPECT_FALSE(engine.Find("Sign Up/Change Name")->ActiveSelf());
}

TEST_F(MenuSceneTest, AGuestCannotOpenTheRename) {
    // The same reply as in the rename test, but with the player still a guest, so the account
    // state alone makes the difference.
    Reply("UserData:{}<eof>");
    EXPECT_FALSE(
        engine.Find("Profile/Sheet/Card/Edit Nickname")->GetComponent<Button>()->Interactable());
}

}  // namespace
