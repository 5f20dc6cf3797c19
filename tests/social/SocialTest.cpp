// Feedback, the review prompt, the contact links, the comment events and the wheel
// reminder on a headless engine, over a scripted server and a fake notification service.
#include <gtest/gtest.h>

#include "../net/ScriptedPeer.h"
#include "../ui/UiFixture.h"
#include "account/Account.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Time.h"
#include "net/Client.h"
#include "net/ClientListener.h"
#include "platform/Browser.h"
#include "platform/Notifications.h"
#include "social/Comment.h"
#include "social/ContactSettings.h"
#include "social/ContactUsUI.h"
#include "social/Feedback.h"
#include "social/IntentManager.h"
#include "social/NotificationManager.h"
#include "ui/Kit.h"
#include "ui/MessageBox.h"

using namespace engine;
using TcpClientKit::Client;
using testing_support::ScriptedPeer;

namespace {

// Works without the game's scenes: a listener and a message box on an otherwise empty engine,
// connected to the scripted peer.
struct SocialTest : UiFixture {
    ScriptedPeer peer;
    std::vector<std::string> opened;

    void SetUp() override {
        UiFixture::SetUp();
        Client::Reset();
        // Addresses are recorded instead of opened. The callback captures this fixture, so
        // TearDown removes it.
        platform::Browser::SetOpener([this](const std::string& u) { opened.push_back(u); });
        auto* l = engine.CreateObject("Client")->AddComponent<TcpClientKit::ClientListener>();
        // The port has to be set before InitServer below opens the connection.
        l->port = peer.Port();
        UI::BuildMessageBox(engine.CreateObject("Message Box"));
        Frames(1);
        Client::InitServer();
        ASSERT_TRUE(peer.Accept());
        // The peer can accept before the client has noted the connection, so both sides are waited
        // for.
        ASSERT_TRUE(testing_support::WaitUntil(
            [] { return Client::ConnectingStat() == TcpClientKit::ConnectingStatus::Connected; }));
        Frames(2);
    }
    void TearDown() override {
        platform::Browser::SetOpener(nullptr);
        Client::Reset();
        UiFixture::TearDown();
    }
    std::string Box() {
        // Frames give a message requested just before the call time to reach the box. Without a
        // box the result is empty.
        Frames(3);
        auto* mb = Tools::MessageBox::Instance;
        return mb && mb->messageText ? mb->messageText->GetText() : "";
    }
    // Everything the client wrote within a short while.
    std::string Written() {
        // Waits out the time limit, since the text is not expected to come. Clearing afterwards
        // means that the next call returns only newer output.
        peer.ReadUntil("<never>", 100);
        std::string out = peer.received;
        peer.received.clear();
        return out;
    }
};

// Plain pointers to parts that the engine's objects own. They are valid as long as the Feedback
// object is.
struct FeedbackForm {
    Feedback* form;
    InputField* input;
    Button* send;
    Image* frame;
};

FeedbackForm MakeForm(Engine& engine) {
    auto* o = engine.CreateObject("Feedback");
    FeedbackForm f;
    f.input = o->AddChild("Input")->AddComponent<InputField>();
    f.send = o->AddChild("Send")->AddComponent<Button>();
    f.frame = o->AddChild("Frame")->AddComponent<Image>();
    f.form = o->AddComponent<Feedback>();
    f.form->textFeedBackInputField = f.input;
    f.form->sendButton = f.send;
    f.form->textFeedBackFrame = f.frame;
    f.form->from = "Setting";
    // The click finds its target by method name, so renaming SendFeedback means changing this text
    // too.
    f.send->Bind(f.form, "SendFeedback");
    return f;
}

TEST_F(SocialTest, FeedbackOfOnlySpacesIsRefusedAndNothingIsSent) {
    auto f = MakeForm(engine);
    Frames(1);
    // The last one is a no-break space, a plain space and a thin space (U+2009), so trimming has
    // to know more than the ASCII blanks.
    for (const char* blank : {"", "   ", " \n\t ", "\xC2\xA0 \xE2\x80\x89"}) {
        f.input->SetText(blank);
        f.form->SendFeedback();
        EXPECT_EQ(Box(), "لطفا متن پیام را وارد کنید.") << blank;
        Tools::MessageBox::Instance->CloseMessage();
        RunFor(1.5);
    }
    EXPECT_EQ(Written(), "");
    // A refusal leaves the form usable, unlike a successful send.
    EXPECT_TRUE(f.send->Interactable());
}

TEST_F(SocialTest, FeedbackIsSentAsTypedOnceAndTheFormThenStaysDisabled) {
    auto f = MakeForm(engine);
    Frames(1);
    const std::string typed =
        "بازی خیلی خوبه، ولی صفحه‌کلید کوچیکه";
    f.input->SetText(typed);
    f.send->Click();
    // T is the text, with its Persian letters unescaped, and F is the form's `from` value.
    EXPECT_EQ(Written(), "SendFeedback:{\"T\":\"" + typed + "\",\"F\":\"Setting\"}<eof>");
    EXPECT_FALSE(f.send->Interactable());
    EXPECT_FALSE(f.input->Interactable());
    EXPECT_EQ(f.frame->GetColor(), Feedback::kSentFrameColor);
    // Called directly, past the disabled button, so the form itself has to refuse a second send.
    f.form->SendFeedback();
    f.input->OnText("!");  // a disabled field takes no typing
    EXPECT_EQ(Written(), "");
    EXPECT_EQ(f.input->GetText(), typed);
}

TEST_F(SocialTest, ReviewPromptAskedForDuringAMatchWaitsForTheMenuScene) {
    engine.RegisterScene("Menu", 2, [](Scene&) {});
    engine.RegisterScene("EsmFamilMode", 3, [](Scene&) {});
    auto* root = engine.CreateObject("Social");
    // The prompt waits inside this component. Without this, loading the menu would destroy it
    // together with the request.
    root->SetDontDestroyOnLoad(true);
    auto* intent = root->AddComponent<IntentManager>();
    intent->reviewPanel = root->AddChild("Review Panel");
    intent->reviewPanel->SetActive(false);
    engine.LoadScene("EsmFamilMode");
    Frames(2);
    // What the sign-in controller's "ShowReviewPanel" handler calls.
    ASSERT_TRUE(Server::Account::openReviewPanel);
    Server::Account::openReviewPanel("");
    // Long enough for five of the checks, which all find the match scene and keep the panel
    // closed.
    RunFor(5.5);
    EXPECT_FALSE(intent->reviewPanel->ActiveSelf());
    engine.LoadScene("Menu");
    Frames(2);
    RunFor(0.2);
    EXPECT_FALSE(intent->reviewPanel->ActiveSelf());  // checked once a second
    // The last check was at about 5 s and the wait so far is about 5.7 s. Another 0.4 s passes the
    // one at 6 s, which finds the menu.
    RunFor(0.4);
    EXPECT_TRUE(intent->reviewPanel->ActiveSelf());

    // Throws away earlier output, so that the next call returns what the click sends.
    Written();
    intent->OpenMarketReview();
    EXPECT_EQ(Written(), "OnReviewClick:<eof>");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], Social::ContactSettings::Current().ReviewLink());
    // rfind starting at 0 can match only at the beginning, so this tests the prefix.
    EXPECT_EQ(opened[0].rfind("bazaar://details?id=", 0), 0u);
    EXPECT_FALSE(intent->reviewPanel->ActiveSelf());
}

TEST_F(SocialTest, ReviewPromptOnTheMenuShowsAtOnce) {
    engine.RegisterScene("Menu", 2, [](Scene&) {});
    engine.LoadScene("Menu");
    Frames(2);
    auto* intent = engine.CreateObject("Social")->AddComponent<IntentManager>();
    intent->reviewPanel = engine.CreateObject("Review Panel");
    intent->reviewPanel->SetActive(false);
    // The component has to run a frame before openReviewPanel can be expected to be set.
    Frames(1);
    ASSERT_TRUE(Server::Account::openReviewPanel);
    Server::Account::openReviewPanel("");
    // No time passes between the call and this check: on the menu the panel does not wait for the
    // next check.
    EXPECT_TRUE(intent->reviewPanel->ActiveSelf());
    intent->CloseReviewPanel();
    EXPECT_FALSE(intent->reviewPanel->ActiveSelf());
}

TEST_F(SocialTest, ContactLinksGoThroughTheAllowList) {
    auto* c = engine.CreateObject("Contact")->AddComponent<ContactUsUI>();
    Frames(1);
    c->OpenEmail();
    c->OpenUrl("https://example.org/help");
    c->OpenUrl("file:///etc/passwd");
    c->OpenUrl("https://example.org/\nx");
    // Two of the four get through. The file address is refused for its scheme, and the last for
    // the line feed inside an otherwise accepted one.
    const std::vector<std::string> want = {
        "mailto:" + Social::ContactSettings::Current().supportEmail + "?subject=&body=",
        "https://example.org/help"};
    EXPECT_EQ(opened, want);
    EXPECT_TRUE(Logged("address refused: file:///etc/passwd"));
}

TEST_F(SocialTest, HelpTabsShowOneAtATime) {
    auto* o = engine.CreateObject("Help");
    auto* help = o->AddComponent<CuHCUI>();
    for (int i = 0; i < 3; ++i)
        help->panels.push_back(o->AddChild("Page " + std::to_string(i))->AddComponent<Image>());
    help->inviteHelp = o->AddChild("Invite");
    std::vector<int> told;
    help->onOpen = [&](int i) { told.push_back(i); };
    // Goes down and up again, so that a panel left open by the previous choice would be noticed.
    for (int i : {2, 0, 1}) {
        help->OpenTab(i);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(help->panels[k]->gameObject().ActiveSelf(), k == i) << i << " " << k;
    }
    // An index past the three panels leaves no tab open and does not reach onOpen.
    help->OpenTab(7);
    EXPECT_EQ(help->OpenIndex(), -1);
    EXPECT_EQ(told, (std::vector<int>{2, 0, 1}));
    help->ShowHideInviteCodeHelp(false);
    EXPECT_FALSE(help->inviteHelp->ActiveSelf());
    help->ShowHideInviteCodeHelp(true);
    EXPECT_TRUE(help->inviteHelp->ActiveSelf());
}

TEST_F(SocialTest, CommentEventsAreAcceptedForTheWholeProcessWithNoEffect) {
    engine.CreateObject("Comment")->AddComponent<Comment>();
    Frames(1);
    // Clears the ordinary handlers. The two comment events have to survive it.
    Client::RemoveAllEvents();  // a scene change through the loader keeps them
    // True means that a handler took the event. Neither handler sends anything, as the empty
    // output below shows.
    EXPECT_TRUE(Client::Dispatch("OpenCommentPanel:"));
    EXPECT_TRUE(Client::Dispatch("OpenCommentDirectly:anything"));
    EXPECT_EQ(Written(), "");
}

// A notification service that records what it is asked.
class FakeNotifications : public platform::Notifications {
  public:
    std::vector<platform::NotificationChannel> channels;
    std::vector<platform::LocalNotification> scheduled;
    int cancels = 0;
    void RegisterChannel(const platform::NotificationChannel& c) override { channels.push_back(c); }
    void Schedule(const platform::LocalNotification& n) override { scheduled.push_back(n); }
    // Empties the list as a real service would, so `scheduled` holds what is still pending, while
    // `cancels` counts the calls.
    void CancelAll() override {
        ++cancels;
        scheduled.clear();
    }
};

struct ReminderTest : UiFixture {
    // A fixed moment, so that fire times can be compared exactly and hours can pass without
    // waiting.
    const Time::Clock::time_point start = Time::Clock::time_point{} + std::chrono::hours(500000);
    void SetUp() override {
        UiFixture::SetUp();
        Time::UseManualNow(start);
    }
    void TearDown() override {
        // The installed service is shared by the process, so the test's own one is taken out
        // again.
        platform::Notifications::Install(nullptr);
        Time::UseSystemNow();
        UiFixture::TearDown();
    }
};

TEST_F(ReminderTest, BackgroundSchedulesTheWheelReminderAndForegroundCancelsIt) {
    auto fake = std::make_shared<FakeNotifications>();
    platform::Notifications::Install(fake);
    engine.CreateObject("Notifications")->AddComponent<NotificationManager>();
    Frames(1);
    // Starting the component already cancels once, so a reminder left from an earlier run does not
    // stay.
    EXPECT_EQ(fake->cancels, 1);
    ASSERT_EQ(fake->channels.size(), 1u);
    EXPECT_EQ(fake->channels[0].id, "parvok");
    EXPECT_EQ(fake->channels[0].name, "Default Channel");
    EXPECT_EQ(fake->channels[0].description, "Generic notifications");
    EXPECT_EQ(fake->channels[0].importance, 4);

    engine.NotifyPause(true);
    ASSERT_EQ(fake->scheduled.size(), 1u);
    const auto& n = fake->scheduled[0];
    EXPECT_EQ(n.title, "وقت چرخوندن گردونه رسیده\xE2\x80\x8Cها");
    EXPECT_EQ(n.text, "گردونه با کلی مداد و سکه رایگان در انتظارته");
    EXPECT_EQ(n.largeIcon, "icon_l0");
    EXPECT_EQ(n.smallIcon, "");
    EXPECT_EQ(n.channel, "parvok");
    // The manual clock has not moved since the pause, so the time is exactly 18 hours on.
    EXPECT_EQ(n.fireTime, Time::Now() + std::chrono::hours(18));
    engine.NotifyPause(false);
    EXPECT_TRUE(fake->scheduled.empty());
    // One cancel from the start and one from the return.
    EXPECT_EQ(fake->cancels, 2);
}

TEST_F(ReminderTest, EighteenHoursInTheBackgroundShowTheReminderOnceAndAReturnBeforeShowsNone) {
    std::vector<std::string> shown;
    auto desktop = std::make_shared<platform::DesktopNotifications>(
        [&](const platform::LocalNotification& n, std::string&) {
            // Stands in for the desktop's service. Returning true reports the notification as
            // shown.
            shown.push_back(n.title);
            return true;
        });
    platform::Notifications::Install(desktop);
    engine.CreateObject("Notifications")->AddComponent<NotificationManager>();
    Frames(1);
    // Away for 17 hours, then back: nothing.
    engine.NotifyPause(true);
    Time::AdvanceManualNow(std::chrono::hours(17));
    Frames(2);
    engine.NotifyPause(false);
    // 17 + 2 hours is past the 18 hour mark, so a reminder that survived the return would show
    // here.
    Time::AdvanceManualNow(std::chrono::hours(2));
    Frames(2);
    EXPECT_TRUE(shown.empty());
    // Away for 18 hours: once.
    engine.NotifyPause(true);
    // One second short of the time shows nothing. The next second makes it exactly 18 hours, which
    // already counts as due.
    Time::AdvanceManualNow(std::chrono::hours(18) - std::chrono::seconds(1));
    Frames(2);
    EXPECT_TRUE(shown.empty());
    Time::AdvanceManualNow(std::chrono::seconds(1));
    Frames(2);
    // A further 30 hours in the background bring no second reminder, because showing it removed it
    // from the pending ones.
    Time::AdvanceManualNow(std::chrono::hours(30));
    Frames(2);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(desktop->Pending(), 0u);
}

TEST_F(ReminderTest, ADesktopWithoutANotificationServiceLogsAndGoesOn) {
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied now, because the pointer from getenv may no longer be valid after setenv. Later,
    // `old` is only tested for null.
    const std::string saved = old ? old : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/esmfamil-test-bus", 1);
    std::string error;
    EXPECT_FALSE(platform::SendFreedesktopNotification(
        "test", NotificationManager::WheelReminder(Time::Now()), "", error));
    EXPECT_FALSE(error.empty());
    auto desktop = std::make_shared<platform::DesktopNotifications>();
    // Counted from 18 hours ago, the reminder is due now, so a single Poll tries to show it.
    desktop->Schedule(NotificationManager::WheelReminder(Time::Now() - std::chrono::hours(18)));
    desktop->Poll(Time::Now());
    EXPECT_TRUE(Logged("notification not shown"));
    // The failed reminder is dropped, not kept for another try.
    EXPECT_EQ(desktop->Pending(), 0u);
    // A variable that was not set is removed again, since an empty value is not the same as none.
    if (old)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
