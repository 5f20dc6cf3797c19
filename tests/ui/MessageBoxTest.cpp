/*
 * Drives the modal message box, the popup notice and the exit question through their public calls
 * and checks what stands on screen as a manual clock moves on. A shown text waits in a queue, a
 * later frame takes the front one onto the screen, and a close starts the hide animation and frees
 * the box for the next. In these tests `shown` reads false while a message holds the box and true
 * once it is free again. Times are probed just short of a limit and just past it, so changed
 * delays in the boxes show up here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/Animator.h"
#include "net/Client.h"
#include "ui/ExitMessageBox.h"
#include "ui/Kit.h"
#include "ui/MessageBox.h"
#include "ui/MessageHandlers.h"
#include "ui/PopupMessageBox.h"

using namespace engine;
using Tools::ExitMessageBox;
using Tools::MessageBox;
using Tools::PopupMessageBox;
using MType = MessageBox::MessageType;

namespace {

// The pointers are borrowed from the scene: destroying a box's object, as one test does, leaves
// its pointer dangling.
struct Boxes : UiFixture {
    MessageBox* mb = nullptr;
    PopupMessageBox* pb = nullptr;
    ExitMessageBox* eb = nullptr;

    // The base goes first because it clears messages carried over from an earlier test and
    // installs the sprites the icons are looked up in.
    void SetUp() override {
        UiFixture::SetUp();
        mb = UI::BuildMessageBox(engine.CreateObject("Message Box"));
        pb = UI::BuildPopupMessageBox(engine.CreateObject("Popup Message Box"));
        eb = UI::BuildExitMessageBox(engine.CreateObject("Exit Message Box"));
        Frames(1);
    }
    std::string Text() const { return mb->messageText->GetText(); }
    Object* Card() const { return &mb->buttonClose->gameObject(); }
    // The card is visible when its box is active and faded in.
    bool BoxVisible() const { return engine.Find("Message Box/Box")->ActiveInHierarchy(); }
    // Counts entries into "Show" in the animator's history, which reveals a message shown twice
    // where comparing texts would not.
    int Shows(Animator* a) const {
        int n = 0;
        for (auto& s : a->History()) n += s == "Show";
        return n;
    }
};

}  // namespace

TEST_F(Boxes, ThreeMessagesInOneFrameShowOneAfterAnotherEachAfterCloseAndRelease) {
    mb->ShowMessage("یک", MType::Normal);
    mb->ShowMessage("دو", MType::Normal);
    mb->ShowMessage("سه", MType::Alert);
    Frames(2);
    EXPECT_EQ(Text(), "یک");
    // Three were queued and one was taken for the screen, so two remain.
    EXPECT_EQ(mb->messagesList.size(), 2u);
    EXPECT_TRUE(BoxVisible());

    RunFor(5);  // nothing moves on without a close
    EXPECT_EQ(Text(), "یک");
    EXPECT_EQ(Shows(mb->animator), 1);

    mb->buttonClose->Click();
    EXPECT_EQ(mb->animator->CurrentState(), "Hide");
    // At 1.1 s the hide animation is over but the box is still held, so the queue keeps both. The
    // further 0.2 s crosses the release and takes the next message.
    RunFor(1.1);
    EXPECT_EQ(mb->messagesList.size(), 2u);
    EXPECT_FALSE(mb->shown);
    EXPECT_FALSE(BoxVisible());  // the hide animation finished
    RunFor(0.2);
    EXPECT_EQ(Text(), "دو");
    EXPECT_EQ(mb->messagesList.size(), 1u);
    EXPECT_TRUE(BoxVisible());

    mb->buttonClose->Click();
    RunFor(1.3);
    EXPECT_EQ(Text(), "سه");
    EXPECT_EQ(mb->notifType->Picture(), "pictures/ui/alert.png");
    EXPECT_EQ(Shows(mb->animator), 3);
}

TEST_F(Boxes, ReleaseAfterCloseIsRealTimeEvenWhenGameTimeStands) {
    mb->ShowMessage("یک", MType::Normal);
    mb->ShowMessage("دو", MType::Normal);
    Frames(2);
    // Stops game time with a message already up. A release counted in game time would never come,
    // and the second message would stay queued.
    Time::SetTimeScale(0);
    mb->buttonClose->Click();
    RunFor(1.3);
    EXPECT_EQ(Text(), "دو");
}

TEST_F(Boxes, ForcedMessageKeepsTheCloseButtonDisabledForItsSecondsOfGameTime) {
    mb->ShowMessage(3, "صبر کن", MType::Alert, true, true);
    Frames(2);
    EXPECT_FALSE(mb->buttonClose->Interactable());
    mb->buttonClose->Click();  // ignored while disabled
    EXPECT_FALSE(mb->shown);
    // The state tells that the click was dropped; `shown` alone would not, since it also stays
    // false for a while after a real close.
    EXPECT_EQ(mb->animator->CurrentState(), "Show");
    RunFor(2.8);
    EXPECT_FALSE(mb->buttonClose->Interactable());
    RunFor(0.3);
    EXPECT_TRUE(mb->buttonClose->Interactable());

    // Half speed: three seconds of game time take six real ones.
    mb->buttonClose->Click();
    // Lets the closed box free itself first, so the next message goes up at once and its whole
    // wait runs at half speed: 5.8 real seconds make 2.9 of the 3, and 0.4 more make 3.1.
    RunFor(1.3);
    mb->ShowMessage(3, "آهسته", MType::Alert, true, true);
    Time::SetTimeScale(0.5);
    RunFor(5.8);
    EXPECT_EQ(Text(), "آهسته");
    EXPECT_FALSE(mb->buttonClose->Interactable());
    RunFor(0.4);
    EXPECT_TRUE(mb->buttonClose->Interactable());
}

TEST_F(Boxes, ActionRunsOnceOnCloseAndNotForTheNextMessage) {
    int runs = 0;
    mb->ShowMessage(
        0, "با کار", MType::Normal, "شروع مجدد", [&] { ++runs; }, false, true);
    // Queued before the first closes, so an action or caption left over from the first message
    // would show up on this one.
    mb->ShowMessage("بی کار", MType::Normal);
    Frames(2);
    EXPECT_EQ(mb->buttonCaption->GetText(), "شروع مجدد");
    EXPECT_EQ(runs, 0);
    mb->buttonClose->Click();
    EXPECT_EQ(runs, 1);
    RunFor(1.3);
    EXPECT_EQ(Text(), "بی کار");
    EXPECT_EQ(mb->buttonCaption->GetText(), "باشه");
    mb->buttonClose->Click();
    EXPECT_EQ(runs, 1);
    // A message's action must not stay behind as a click listener, or it would run again on later
    // closes.
    EXPECT_EQ(mb->buttonClose->onClick.Count(), 1u);  // only the close itself
}

TEST_F(Boxes, ActionThatThrowsIsLoggedAndTheBoxStillCloses) {
    // The action throws inside the click. The exception has to be caught there and the release
    // still scheduled, which the next text proves.
    mb->ShowMessage(
        0, "خطا", MType::Normal, "باشه", [] { throw std::runtime_error("boom"); }, false, true);
    mb->ShowMessage("بعدی", MType::Normal);
    Frames(2);
    EXPECT_NO_THROW(mb->buttonClose->Click());
    EXPECT_TRUE(Logged("boom"));
    RunFor(1.3);
    EXPECT_EQ(Text(), "بعدی");
}

TEST_F(Boxes, ASecondCloseWhileClosingDoesNotFreeTheBoxEarly) {
    mb->ShowMessage("یک", MType::Normal);
    mb->ShowMessage("دو", MType::Normal);
    mb->ShowMessage("سه", MType::Normal);
    Frames(2);
    mb->CloseMessage();
    RunFor(1.0);
    // Comes 1.0 s into the first close, before its release.
    mb->CloseMessage();  // e.g. a second tap that arrived late
    RunFor(0.3);
    EXPECT_EQ(Text(), "دو");
    // Covers 1.3 s to 2.8 s after the first close. A release started by the second close would
    // fall due a little after 2 s, inside this span, and wrongly bring up the third message.
    RunFor(1.5);
    EXPECT_EQ(Text(), "دو");  // still waiting for its own close
    EXPECT_EQ(mb->messagesList.size(), 1u);
}

TEST_F(Boxes, ButtonVisibilityAndIconFollowTheMessage) {
    mb->ShowMessage("بدون دکمه", MType::Normal, false);
    Frames(2);
    EXPECT_FALSE(mb->buttonClose->gameObject().ActiveSelf());
    EXPECT_EQ(mb->notifType->Picture(), "pictures/ui/normal.png");
    // With the button hidden there is nothing to click, so the box is closed by a direct call.
    mb->CloseMessage();
    mb->ShowMessage("هشدار", MType::Alert, true);
    RunFor(1.3);
    EXPECT_TRUE(mb->buttonClose->gameObject().ActiveSelf());
    EXPECT_EQ(mb->notifType->Picture(), "pictures/ui/alert.png");
}

TEST_F(Boxes, ServerMessagesReachTheBoxesOfTheCurrentScreen) {
    // Handlers are global to the client, so it is emptied first; the loop below then sees just the
    // keys registered here.
    TcpClientKit::Client::Reset();
    Tools::RegisterMessageHandlers();
    for (auto& [key, removable] : TcpClientKit::Client::RegisteredKeys()) EXPECT_FALSE(removable);
    EXPECT_TRUE(TcpClientKit::Client::Dispatch("Message:سلام از سرور"));
    EXPECT_TRUE(TcpClientKit::Client::Dispatch("PopupMessage:جایزه"));
    Frames(2);
    EXPECT_EQ(Text(), "سلام از سرور");
    EXPECT_EQ(pb->messageText->GetText(), "جایزه");
    EXPECT_TRUE(Logged("new message received from server."));

    // With the screen gone the handlers drop the message instead of touching a dead box.
    engine.Destroy(engine.Find("Message Box"));
    // The destroyed box clears `Instance` by the end of this frame, and the null is what the
    // handler has to check.
    Frames(1);
    EXPECT_EQ(MessageBox::Instance, nullptr);
    EXPECT_NO_THROW(TcpClientKit::Client::Dispatch("Message:بی‌صاحب"));
    // Drops the handlers again so that later tests do not inherit them.
    TcpClientKit::Client::Reset();
}

TEST_F(Boxes, PopupHidesItselfAfterFourSecondsAndTheNextFollows) {
    pb->ShowMessage("اول", PopupMessageBox::MessageType::Normal);
    pb->ShowMessage(1.1f, "دوم", PopupMessageBox::MessageType::Alert, true, false);
    Frames(2);
    auto* toast = engine.Find("Popup Message Box/Toast");
    EXPECT_EQ(pb->messageText->GetText(), "اول");
    EXPECT_TRUE(toast->ActiveSelf());
    RunFor(3.9);
    EXPECT_EQ(pb->messageText->GetText(), "اول");
    EXPECT_EQ(pb->animator->CurrentState(), "Show");
    // 3.9 s plus 0.2 s passes the four seconds. The second notice follows without the pause the
    // modal box makes.
    RunFor(0.2);
    EXPECT_EQ(pb->messageText->GetText(), "دوم");  // forced and type have no effect
    RunFor(4.2);
    // The notice is already free while its hide animation is the current state; the toast goes
    // inactive a little later.
    EXPECT_TRUE(pb->shown);
    EXPECT_EQ(pb->animator->CurrentState(), "Hide");
    RunFor(0.5);
    EXPECT_FALSE(toast->ActiveSelf());
}

TEST_F(Boxes, PopupClosedEarlyDoesNotCutItsSuccessorShort) {
    pb->ShowMessage("اول", PopupMessageBox::MessageType::Normal);
    pb->ShowMessage("دوم", PopupMessageBox::MessageType::Normal);
    Frames(2);
    RunFor(1);
    // Closes the first notice after 1 s, so the second counts its own four seconds from there and
    // ends at about 5 s.
    pb->CloseMessage();
    Frames(2);
    EXPECT_EQ(pb->messageText->GetText(), "دوم");
    // Now about 4.5 s in: the first notice's timer, had it survived the close, would have fired at
    // 4 s and hidden the second.
    RunFor(3.5);  // the first one's four seconds are over by now
    EXPECT_FALSE(pb->shown);
    EXPECT_EQ(pb->animator->CurrentState(), "Show");
    RunFor(0.6);
    EXPECT_TRUE(pb->shown);
}

TEST_F(Boxes, ExitBoxIsMenuLastCallWinsForQueuedQuestions) {
    bool menuLoaded = false;
    engine.RegisterScene("Menu", 2, [&](Scene&) { menuLoaded = true; });
    eb->ShowMessage("از منو بری؟", true);
    eb->ShowMessage("از بازی بری؟", false);
    // `isMenu` belongs to the box and not to each queued question, so the second call has
    // overwritten it before the first question is even on screen.
    EXPECT_FALSE(eb->isMenu);
    Frames(2);
    EXPECT_EQ(eb->messageText->GetText(), "از منو بری؟");
    EXPECT_TRUE(eb->box->ActiveSelf());

    eb->buttonStay->Click();
    EXPECT_FALSE(eb->box->ActiveSelf());
    EXPECT_TRUE(eb->isHiding);
    Frames(1);
    EXPECT_EQ(eb->messageText->GetText(), "از بازی بری؟");
    // The question on screen was asked with false, but this call turns `isMenu` true, so leaving
    // quits the application instead of loading the menu.
    eb->ShowMessage("سومی", true);  // changes the answer for the question on screen too
    eb->buttonExit->Click();
    Frames(1);
    EXPECT_TRUE(engine.QuitRequested());
    EXPECT_FALSE(menuLoaded);
}

TEST_F(Boxes, ExitBoxLeaveOutsideTheMenuLoadsTheMenuScene) {
    engine.RegisterScene("Menu", 2, [](Scene&) {});
    eb->ShowMessage("جدی؟ می خوای از بازی خارج بشی؟؟ اینطوری میبازیاااا", false);
    Frames(2);
    // Here `isMenu` is false, so leaving loads the "Menu" scene, which is active a frame later,
    // and no quit is requested.
    eb->LeaveBtn();
    Frames(1);
    EXPECT_FALSE(engine.QuitRequested());
    EXPECT_EQ(engine.ActiveSceneName(), "Menu");
}

// What the modal box and the notice share, box by box: the server's message, the
// driver's operations, one message at a time and how soon a close frees the box.
TEST_F(Boxes, BothBoxesShowCloseAndTakeTheNextAlike) {
    // Holds what differs between the boxes, so one loop can drive both through their common base.
    // `text` is a function because the label must be read afresh at each check.
    struct Case {
        const char* name;
        Tools::MessageQueue* box;
        std::function<std::string()> text;
        std::string root, log;
        bool closesByItself;
        double release;  // seconds from a close until the next message shows
    };
    const std::vector<Case> cases = {
        {"modal", mb, [this] { return Text(); }, "Message Box/Box",
         "new message received from server.", false, MessageBox::kReleaseSeconds},
        {"notice", pb, [this] { return pb->messageText->GetText(); }, "Popup Message Box/Toast",
         "new popup message received from server.", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.box->MessageReceived("اول");
        // Queues the second message by action name, so the server's path and the driver's feed the
        // same queue, in order.
        ASSERT_TRUE(c.box->CallAction("ShowMessage", std::string("دوم")));
        Frames(2);
        EXPECT_TRUE(Logged(c.log));
        EXPECT_EQ(c.text(), "اول");
        EXPECT_TRUE(engine.Find(c.root)->ActiveInHierarchy());
        EXPECT_EQ(c.box->messagesList.size(), 1u);

        // The next waits for a close, then for the box's release.
        RunFor(4.5);
        EXPECT_EQ(c.text(), c.closesByItself ? "دوم" : "اول");
        if (!c.closesByItself) {
            ASSERT_TRUE(c.box->CallAction("CloseMessage", {}));
            // Stops 0.1 s short of the release; the 0.2 s after it ends 0.1 s past.
            RunFor(c.release - 0.1);
            EXPECT_EQ(c.text(), "اول");
            RunFor(0.2);
            EXPECT_EQ(c.text(), "دوم");
        }
        EXPECT_TRUE(c.box->messagesList.empty());
        c.box->CloseMessage();
        // The extra half second lets the hide animation finish, since the root goes inactive after
        // that and not at the close.
        RunFor(c.release + 0.5);
        EXPECT_TRUE(c.box->shown);
        EXPECT_FALSE(engine.Find(c.root)->ActiveInHierarchy());
    }
}
