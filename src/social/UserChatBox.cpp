/*
 * Fills one reusable message view and keeps its age text current. Init copies the message, sets
 * every part at zero alpha, sizes the view to its text, starts the fades and restarts the age
 * timer. The filled flag separates a view with a message from a blank one: without it neither the
 * timer nor the admin panel starts. Ages are measured against the server's clock.
 */
#include "social/UserChatBox.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Tweening.h"
#include "net/ServerTime.h"
#include "social/ChatRoom.h"
#include "social/ChatRoomAdminPanel.h"
#include "ui/HtmlColor.h"

namespace Social {

void UserChatBox::Awake() {
    RegisterAction("OpenAdminPanel", [this] { OpenAdminPanel(); });
}

void UserChatBox::OnDestroy() {
    // The room must drop its pointer to this view before the view is gone.
    if (ChatRoom::instance) ChatRoom::instance->Forget(this);
}

void UserChatBox::OnEnable() {
    // The age timer runs while the view is shown; disabling stops it.
    if (filled) StartRoutine(AgeTimer());
}

void UserChatBox::Init(const SerializedData::ChatData& chat) {
    data = chat;
    decoded = chat.DecodedMessage();
    filled = true;
    // White at zero alpha: the pictures start invisible in their own colours, and the fades below
    // raise them to 1.
    const engine::Color clear{1, 1, 1, 0};
    if (avatar) {
        avatar->SetSprite(chat.Avatar);
        avatar->SetColor(clear);
    }
    if (avatarFrame) {
        avatarFrame->SetSprite(chat.Frame);
        avatarFrame->SetColor(clear);
    }
    engine::Color nameColor{0, 0, 0, 0};
    if (!UI::TryParseHtmlColor(chat.ColorCode.value_or(""), nameColor)) {
        // Shown as the colour readers make of it: transparent black.
        engine::Log::Warning("Chat " + std::to_string(chat.ChatId) + ": \"" +
                             chat.ColorCode.value_or("") + "\" is not a colour");
        nameColor = {0, 0, 0, 0};
    }
    if (nickName) {
        nickName->SetText(ShowableText(chat.NickName.value_or("")));
        // The parsed alpha is held back here and used as the end value of the fade.
        nickName->SetColor({nameColor.r, nameColor.g, nameColor.b, 0});
    }
    if (message) {
        // Only the label gets the showable form; decoded stays as it was for the admin panel.
        message->SetText(ShowableText(decoded));
        message->SetColor({messageColor.r, messageColor.g, messageColor.b, 0});
        // The view grows with its text; the list lays the views out by their heights.
        const float textHeight = message->PreferredHeight(messageWidth);
        engine::Object& m = message->gameObject();
        m.SetSize({m.Size().x, textHeight});
        engine::Object& self = gameObject();
        // With paddings of 10 and 10, a text 50 high gives 70; if minHeight is 80, the view is 80
        // high.
        self.SetSize(
            {self.Size().x, std::max(minHeight, paddingAbove + textHeight + paddingBelow)});
    }
    // A first value that stays if there is no server clock, since CheckTime then writes nothing.
    if (dateTime) dateTime->SetText("اکنون");
    const engine::TweenOptions fade{.duration = kFadeSeconds, .ease = engine::Ease::Linear};
    if (nickName) engine::TweenAlpha(*nickName, nameColor.a, fade);
    if (message) engine::TweenAlpha(*message, messageColor.a, fade);
    if (avatar) engine::TweenAlpha(*avatar, 1, fade);
    if (avatarFrame) engine::TweenAlpha(*avatarFrame, 1, fade);
    sendTime = chat.SendTime;
    CheckTime();
    // The view may be filled again while an older timer runs; stopping it first leaves a single
    // timer. An inactive view starts none here, and OnEnable does so later because filled is set.
    StopAllRoutines();
    if (IsActiveAndEnabled()) StartRoutine(AgeTimer());
}

// Picks the unit by the size of the age and rounds down. 3.9 seconds reads as "now", 45 seconds as
// 45 seconds, 90 minutes as 1 hour, and exactly 24 hours still as 24 hours, while 36 hours reads
// as 1 day. A negative age, from a send time ahead of the clock, also reads as "now".
std::string UserChatBox::AgeText(Tools::TimeSpan elapsed) {
    using Tools::TicksPerSecond;
    const std::int64_t ticks = elapsed.Ticks();
    const std::int64_t seconds = ticks / TicksPerSecond;
    const std::int64_t minutes = ticks / (60 * TicksPerSecond);
    const std::int64_t hours = ticks / (3600 * TicksPerSecond);
    // The bands compare the exact age, so 59.5 minutes is past "59 minutes" and reads 0 hours.
    if (ticks < 60 * TicksPerSecond)
        return seconds < 4 ? "اکنون" : std::to_string(seconds) + " ثانیه قبل";
    if (ticks <= 59 * 60 * TicksPerSecond) return std::to_string(minutes) + " دقیقه قبل";
    if (ticks <= 24 * 3600 * TicksPerSecond) return std::to_string(hours) + " ساعت قبل";
    return std::to_string(ticks / Tools::TicksPerDay) + " روز قبل";
}

void UserChatBox::CheckTime() {
    auto* clock = TcpClientKit::ServerTime::Instance();
    if (!dateTime || !clock) return;
    dateTime->SetText(AgeText(clock->Time() - sendTime));
}

engine::Routine UserChatBox::AgeTimer() {
    for (;;) {
        // The wait comes first because Init has already written the age.
        co_await engine::Seconds{kAgeSeconds};
        CheckTime();
    }
}

void UserChatBox::OpenAdminPanel() {
    auto* panel = ChatRoomAdminPanel::instance;
    if (!panel || !filled) return;
    // The flag comes from the stored message, and both panels get the decoded text.
    if (data.IsAdmin)
        panel->ShowForAdmin(data, decoded);
    else
        panel->ShowForUser(data, decoded);
}

}  // namespace Social
