// The chat room in the real menu against a scripted server: the backlog asked once
// and paced, the ring of views recycled in order, the badge, message ages against the
// server clock, the panels opened by the moderation flag and what they send, the
// sending rules, the pinned line and the chat-off notice, and bad messages.
#include <gtest/gtest.h>

#include "../support/MenuFixture.h"
#include "net/ServerTime.h"
#include "social/ChatRoom.h"
#include "social/NotificationCounter.h"
#include "social/UserChatBox.h"
#include "ui/PopupMessageBox.h"

using Social::ChatRoom;

namespace {

const std::string kList = "Canvas/Tabs/Panel Chat/Chat Content/Viewport/Messages";

// Tests push server messages through the fixture and then read the result from the live object
// tree or from the text the scripted server received.
struct ChatRoomTest : SignedInMenu {
    // The shown messages' texts, oldest first (the order of the views in the list).
    std::vector<std::string> Shown() {
        // Views not in use stay in the list as inactive children and are skipped. The order is
        // right only because a reused view is moved behind its siblings.
        std::vector<std::string> out;
        for (auto& child : engine.Find(kList)->Children())
            if (child->ActiveSelf())
                out.push_back(
                    child->Find("Bubble/Message")->GetComponent<engine::Text>()->GetText());
        return out;
    }
    // Returns null while no message is shown. TapNewest does not check for that, so a message has
    // to be pushed before it is called.
    engine::Object* Newest() {
        engine::Object* last = nullptr;
        for (auto& child : engine.Find(kList)->Children())
            if (child->ActiveSelf()) last = child.get();
        return last;
    }
    void TapNewest() { TapObject(Newest()->Path() + "/Bubble"); }
    std::string PopupText() { return TextAt("Popup Message Box/Toast/Message"); }
    // Counts plain text matches in all the server has received so far. A needle is also found
    // inside a longer name or a message's body, so it must be chosen with that in mind.
    int Count(const std::string& needle) {
        int n = 0;
        for (std::size_t at = peer.received.find(needle); at != std::string::npos;
             at = peer.received.find(needle, at + 1))
            ++n;
        return n;
    }
};

// Signing in alone must not ask for the backlog, and neither must leaving the tab and coming back.
TEST_F(ChatRoomTest, TheBacklogIsAskedForOnceOnTheFirstOpeningOfTheChatTab) {
    EXPECT_FALSE(Sent("RequestCashedMessage:"));
    OpenTab(3);
    EXPECT_TRUE(Sent("RequestCashedMessage:<eof>"));
    EXPECT_EQ(PopupText(), "در حال بارگذاری پیام ها");
    OpenTab(2);
    OpenTab(3);
    Frames(10);
    // Waits for text that does not come, so the time limit runs out. A second request still on its
    // way would arrive in that time and be counted below.
    peer.ReadUntil("never", 100);
    EXPECT_EQ(Count("RequestCashedMessage:"), 1);
}

// The room holds 30 views. Message 31 takes the view of message 1, so the texts left are 2 to 31
// and index 0 shows number 2.
TEST_F(ChatRoomTest, ThirtyOneMessagesReuseTheOldestViewAtTheNewestEnd) {
    std::string wire;
    for (int i = 1; i <= 31; ++i)
        wire += "Chat:" + ChatJson(7, "نیما", "پیام " + std::to_string(i), i) + "<eof>";
    Push(wire, 31);
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 30u);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(shown[i], "پیام " + std::to_string(i + 2));
    // The view of message 1 now carries message 31, as the last of its siblings.
    EXPECT_EQ(Newest()->Name(), "Chat Box 0");
    // The counter is the index of the view to fill next: message 31 wrapped round to view 0, which
    // leaves 1.
    EXPECT_EQ(ChatRoom::instance->counter, 1);
}

TEST_F(ChatRoomTest, ABacklogOf45YieldsAFrameAfterEveryTwentiethAndEndsAtTheNewest) {
    std::string list = "[";
    for (int i = 1; i <= 45; ++i)
        list += (i > 1 ? "," : "") + ChatJson(7, "نیما", "قدیمی " + std::to_string(i), i);
    list += "]";
    peer.Send("CashedChat:" + list + "<eof>");
    // The frames below are counted one by one, so the message has to be in the queue before the
    // first of them; otherwise the counters would depend on the network's timing.
    testing_support::WaitUntil([] { return TcpClientKit::Client::QueuedCount() >= 1; });
    // Frame by frame: the handler shows message 1, then 2-21, 22-41 and the rest.
    std::vector<int> counters;
    for (int f = 0; f < 6; ++f) {
        Frames(1);
        counters.push_back(ChatRoom::instance->counter);
    }
    // The counter wraps at 30 views: after 21 messages it is 21, after 41 it is 41 - 30 = 11, and
    // after all 45 it is 15. The repeated 15 shows that nothing is handled twice once the list has
    // ended.
    EXPECT_EQ(counters, (std::vector<int>{1, 21, 11, 15, 15, 15}));
    RunFor(1);
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 30u);
    // Of 45 messages the first 15 have lost their views to later ones, so the oldest left is
    // number 16.
    EXPECT_EQ(shown.front(), "قدیمی 16");
    EXPECT_EQ(shown.back(), "قدیمی 45");
    // A scroll value of 0 is the newest end of the list and 1 the oldest.
    EXPECT_FLOAT_EQ(ChatRoom::instance->ScrollValue(), 0);
}

TEST_F(ChatRoomTest, TheBadgeCountsMessagesArrivingAwayFromTheNewestEndUpTo99) {
    auto* badge = Social::NotificationCounter::instance;
    ASSERT_TRUE(badge);
    EXPECT_FALSE(Active("Canvas/Tab Bar/Tab 3/Unread/Badge"));
    Push("Chat:" + ChatJson(7, "نیما", "یک", 1) + "<eof>");
    EXPECT_EQ(badge->count, 1);
    EXPECT_TRUE(Active("Canvas/Tab Bar/Tab 3/Unread/Badge"));
    std::string wire;
    for (int i = 2; i <= 100; ++i) wire += "Chat:" + ChatJson(7, "نیما", "پیام", i) + "<eof>";
    Push(wire, 99);
    // Only the label stops at 99; the count itself goes on to 100.
    EXPECT_EQ(badge->count, 100);
    EXPECT_EQ(TextAt("Canvas/Tab Bar/Tab 3/Unread/Badge/Count"), "99");
    // Opening the chat at its newest end clears it, and it stays clear while watched.
    OpenTab(3);
    EXPECT_EQ(badge->count, 0);
    EXPECT_FALSE(Active("Canvas/Tab Bar/Tab 3/Unread/Badge"));
    Push("Chat:" + ChatJson(7, "نیما", "تازه", 101) + "<eof>");
    RunFor(1);
    EXPECT_EQ(badge->count, 0);
    EXPECT_FALSE(Active("Canvas/Tab Bar/Tab 3/Unread/Badge"));
    // Leaving the tab makes messages count again, although the list was last seen at its newest
    // end.
    OpenTab(2);
    Push("Chat:" + ChatJson(7, "نیما", "دیگری", 102) + "<eof>");
    EXPECT_EQ(badge->count, 1);
}

// The bar's value alone cannot tell whether the player sees the newest message: on a list shorter
// than its window it may stand at 1 with everything visible. The length of the list has to be
// taken into account as well.
TEST_F(ChatRoomTest, OnTheChatTabAListThatFitsIsAtItsNewestEndWhereverTheBarWasLeft) {
    OpenTab(3);
    Push("Chat:" + ChatJson(7, "نیما", "یک", 1) + "<eof>");
    ChatRoom::instance->scrollbar->SetValue(1);  // as a drag on a short list leaves it
    Push("Chat:" + ChatJson(7, "نیما", "دو", 2) + "<eof>");
    EXPECT_EQ(Social::NotificationCounter::instance->count, 0);
    // A long list scrolled back to its oldest messages counts what arrives.
    std::string wire;
    for (int i = 3; i <= 20; ++i) wire += "Chat:" + ChatJson(7, "نیما", "پیام", i) + "<eof>";
    // Together with the two before them these make 20 messages, enough for the list to outgrow its
    // window, so a bar at 1 now does hide the newest.
    Push(wire, 18);
    RunFor(1);
    ChatRoom::instance->scrollbar->SetValue(1);
    Push("Chat:" + ChatJson(7, "نیما", "تازه", 21) + "<eof>");
    EXPECT_EQ(Social::NotificationCounter::instance->count, 1);
}

// The message times are built from the same fixed moment the server clock is set to, so the ages
// do not depend on the machine's own clock.
TEST_F(ChatRoomTest, AgesCountAgainstTheServerClockAcrossMinuteAndHourBoundaries) {
    auto* clock = TcpClientKit::ServerTime::Instance();
    ASSERT_TRUE(clock);
    const auto now = Tools::DateTime::FromDate(2026, 3, 1, 12, 0, 0);
    clock->SetTime(now);
    Push("Chat:" + ChatJson(7, "نیما", "الف", 1, false, now.AddSeconds(-40).ToIsoString()) +
             "<eof>Chat:" +
             ChatJson(7, "نیما", "ب", 2, false, now.AddSeconds(-(58 * 60 + 45)).ToIsoString()) +
             "<eof>",
         2);
    auto age = [&](int view) {
        return TextAt(kList + "/Chat Box " + std::to_string(view) + "/Bubble/Time");
    };
    EXPECT_EQ(age(0), "40 ثانیه قبل");
    EXPECT_EQ(age(1), "58 دقیقه قبل");
    // Every 29.7 s the ages are read again against the running server clock.
    clock->SetTime(now.AddSeconds(30));
    RunFor(29.8);
    EXPECT_EQ(age(0), "1 دقیقه قبل");
    EXPECT_EQ(age(1), "0 ساعت قبل");  // past 59 minutes: the hour band, 0 whole hours
}

TEST(UserChatBoxAge, BandsFollowTheElapsedTime) {
    using Tools::TimeSpan;
    // Units are cut, not rounded: 59.9 seconds read as 59. Exactly 59 minutes is still in the
    // minute band and exactly 24 hours in the hour band; just past 59 minutes the hour band
    // begins, with 0 whole hours. A negative age, from a message stamped ahead of the clock, reads
    // as now.
    struct Case {
        TimeSpan elapsed;
        const char* text;
    } cases[] = {
        {TimeSpan::FromSeconds(-5), "اکنون"},
        {TimeSpan::FromSeconds(3), "اکنون"},
        {TimeSpan::FromSeconds(3.99), "اکنون"},
        {TimeSpan::FromSeconds(10), "10 ثانیه قبل"},
        {TimeSpan::FromSeconds(59.9), "59 ثانیه قبل"},
        {TimeSpan::FromSeconds(60), "1 دقیقه قبل"},
        {TimeSpan::FromMinutes(59), "59 دقیقه قبل"},
        {TimeSpan::FromSeconds(59 * 60 + 30), "0 ساعت قبل"},
        {TimeSpan::FromHours(24), "24 ساعت قبل"},
        {TimeSpan::FromHours(25), "1 روز قبل"},
        {TimeSpan::FromDays(9), "9 روز قبل"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Social::UserChatBox::AgeText(c.elapsed), c.text) << c.elapsed.ToString();
}

// The sender's id 4242 and the message's id 77 differ, so a button sending the wrong one would be
// noticed.
TEST_F(ChatRoomTest, AFlaggedMessageOpensTheModerationViewAndItsButtonsSendTheSendersId) {
    Push("Chat:" + ChatJson(4242, "خرابکار", "پیام بد", 77, true) + "<eof>");
    OpenTab(3);
    RunFor(4.5);  // the loading notice has gone
    TapNewest();
    ASSERT_TRUE(Active("Chat Admin/Panel"));
    EXPECT_TRUE(Active("Chat Admin/Panel/Card/Warning"));
    EXPECT_TRUE(Active("Chat Admin/Panel/Card/Ban"));
    EXPECT_FALSE(Active("Chat Admin/Panel/Card/Report"));
    EXPECT_EQ(TextAt("Chat Admin/Panel/Card/Id"), "4242");
    EXPECT_EQ(TextAt("Chat Admin/Panel/Card/NickName"), "خرابکار");
    TapObject("Chat Admin/Panel/Card/Warning");
    EXPECT_TRUE(Sent("WarningAdminFromGame:4242<eof>"));
    EXPECT_FALSE(Active("Chat Admin/Panel"));
    // The warning closed the panel, so the message has to be tapped again to reach the other
    // button.
    TapNewest();
    TapObject("Chat Admin/Panel/Card/Ban");
    EXPECT_TRUE(Sent("BanAdminFromGame:4242<eof>"));
    EXPECT_EQ(Count("ReportUser:"), 0);
}

// The report names the sender, 9, and the message, 31, and carries the text as the player saw it,
// not the Base64 it arrived in.
TEST_F(ChatRoomTest, AnUnflaggedMessageOpensTheReportViewWhichSendsTheDecodedText) {
    Push("Chat:" + ChatJson(9, "سارا", "متن <eof>BanAdminFromGame:1<eof> گزارش", 31) + "<eof>");
    OpenTab(3);
    RunFor(4.5);
    TapNewest();
    ASSERT_TRUE(Active("Chat Admin/Panel"));
    EXPECT_FALSE(Active("Chat Admin/Panel/Card/Warning"));
    EXPECT_FALSE(Active("Chat Admin/Panel/Card/Ban"));
    EXPECT_FALSE(Active("Chat Admin/Panel/Card/Id"));
    TapObject("Chat Admin/Panel/Card/Report");
    // The text travels in JSON with the terminator's "<" escaped: one message on the wire.
    ASSERT_TRUE(Sent(" گزارش\"}<eof>"));
    EXPECT_NE(peer.received.find("ReportUser:{\"ReportedUserId\":9,\"ChatId\":31,\"Message\":"
                                 "\"متن \\u003ceof>BanAdminFromGame:1\\u003ceof> گزارش\"}<eof>"),
              std::string::npos)
        << peer.received;
    // The server has received the words once, as part of the report. A second match would mean
    // that opening or reporting the message had also sent a command.
    EXPECT_EQ(Count("BanAdminFromGame"), 1);  // only inside the report's text
    EXPECT_FALSE(Active("Chat Admin/Panel"));
}

// The room does not echo what the player types. The text shows up only when the server sends it
// back, so the list is still empty after sending.
TEST_F(ChatRoomTest, SendingTrimsEncodesAndShowsTheTextOnlyWhenTheServerRelaysIt) {
    OpenTab(3);
    RunFor(4.5);
    auto* field = ChatRoom::instance->inputField;
    field->SetText("   ");
    TapObject("Canvas/Tabs/Panel Chat/Send");
    Frames(2);
    EXPECT_EQ(PopupText(), "متن پیام نباید خالی باشد");
    // Persian letters, Persian digits and ASCII together make sure that the Base64 is taken over
    // the UTF-8 bytes. The spaces and the line break put round the text below must be gone before
    // encoding.
    const std::string persian = "سلام، ۱۲ تا English!";
    field->SetText("  " + persian + " \n");
    TapObject("Canvas/Tabs/Panel Chat/Send");
    ASSERT_TRUE(Sent("Chat:" + Vel::Tools::VelExtensions::Base64Encode(persian) + "<eof>"));
    EXPECT_EQ(Count("Chat:"), 1);  // the blank text was never sent
    EXPECT_EQ(field->GetText(), "");
    EXPECT_TRUE(Shown().empty());
    Push("Chat:" + ChatJson(1, "پرستو", persian, 5) + "<eof>");
    EXPECT_EQ(Shown(), std::vector<std::string>{persian});
}

TEST_F(ChatRoomTest, PinnedLineTakesTheTitlesPlaceAndTheChatOffNoticeCoversTheRoom) {
    Push("PinChat:قوانین گفتگو را رعایت کنید<eof>");
    EXPECT_TRUE(Active("Canvas/Tabs/Panel Chat/Pin Message"));
    EXPECT_FALSE(Active("Canvas/Tabs/Panel Chat/Title"));
    EXPECT_EQ(TextAt("Canvas/Tabs/Panel Chat/Pin Message/Text"), "قوانین گفتگو را رعایت کنید");
    // Pinning a line leaves the room open; only the DisableChat message brings up the covering
    // notice.
    EXPECT_FALSE(Active("Canvas/Tabs/Panel Chat/Panel Disable"));
    Push("DisableChat:گفتگو تا اطلاع بعدی بسته است<eof>");
    EXPECT_TRUE(Active("Canvas/Tabs/Panel Chat/Panel Disable"));
    EXPECT_EQ(TextAt("Canvas/Tabs/Panel Chat/Panel Disable/Text"), "گفتگو تا اطلاع بعدی بسته است");
}

// Each copy of the good message is damaged in one place, so each reaches a different check.
TEST_F(ChatRoomTest, BadMessagesAreLoggedAndSkippedWhileTheRestIsShown) {
    const std::string good = ChatJson(7, "نیما", "درست", 1);
    std::string notBase64 = good, notUtf8 = good, badTime = good;
    // The 5 skips the key, colon and opening quote, so the first four characters of the text are
    // overwritten with ones outside the Base64 alphabet.
    notBase64.replace(notBase64.find("\"M\":\"") + 5, 4, "*&^%");
    // Replaces the whole value, up to the "A" key that follows it. The new value is proper Base64,
    // but the bytes inside are a two-byte lead followed by "(", which is no continuation byte, so
    // only the UTF-8 check can refuse it.
    notUtf8.replace(notUtf8.find("\"M\":\"") + 5,
                    notUtf8.find("\",\"A\"") - notUtf8.find("\"M\":\"") - 5,
                    Vel::Tools::VelExtensions::Base64Encode("\xC3\x28"));
    // 19 is the length of the time stamp that ChatJson writes when it is given none.
    badTime.replace(badTime.find("2026-01-01T12:00:00"), 19, "yesterday");
    Push("Chat:" + notBase64 + "<eof>Chat:" + notUtf8 + "<eof>Chat:" + badTime +
             "<eof>Chat:{\"Id\":\"seven\"}<eof>Chat:not json<eof>",
         5);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(Logged("not Base64"));
    EXPECT_TRUE(Logged("not UTF-8"));
    EXPECT_TRUE(Logged("ISO 8601"));
    // In a backlog a bad entry costs only itself: 0 and 2 are skipped by index in the log, while 1
    // and 3 are shown in their order.
    Push("CashedChat:[" + notBase64 + "," + good + "," + badTime + "," +
         ChatJson(8, "مینا", "دومی", 2) + "]<eof>");
    RunFor(0.5);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"درست", "دومی"}));
    EXPECT_TRUE(Logged("CashedChat: message 0 skipped"));
    EXPECT_TRUE(Logged("CashedChat: message 2 skipped"));
}

// The line break is kept, the tab becomes a space and the escape character becomes its visible
// symbol, U+241B. The terminator inside the text cannot cut the message short, because the text
// travels as Base64.
TEST_F(ChatRoomTest, ControlCharactersAndTheTerminatorInAMessageAreShownAsText) {
    Push("Chat:" + ChatJson(7, "نیما", "خط یک\nخط\tدو\x1b[2J <eof> Chat:x", 1) + "<eof>");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], "خط یک\nخط دو\u241B[2J <eof> Chat:x");
}

// The short text alone would need less room than minHeight, so its view stays at exactly that
// height; the 40 words wrap over several lines and must more than double it.
TEST_F(ChatRoomTest, LongMessagesGrowTheirViewAndShortOnesKeepTheSmallestHeight) {
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "کلمه ";
    Push("Chat:" + ChatJson(7, "نیما", "کوتاه", 1) +
             "<eof>Chat:" + ChatJson(7, "نیما", longText, 2) + "<eof>",
         2);
    auto* shortView = engine.Find(kList + "/Chat Box 0");
    auto* longView = engine.Find(kList + "/Chat Box 1");
    EXPECT_FLOAT_EQ(shortView->Size().y, shortView->GetComponent<Social::UserChatBox>()->minHeight);
    EXPECT_GT(longView->Size().y, 2 * shortView->Size().y);
    // The list stacks them, newest last, without overlap.
    EXPECT_GE(longView->LayoutRect().y, shortView->LayoutRect().y + shortView->Size().y);
}

}  // namespace
