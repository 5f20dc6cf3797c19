/*
 * Runs the chat tab: it sends what the player types, shows what the server relays and keeps the
 * list at its newest end for a reader who is there. The first visit to the tab requests the
 * backlog; backlog and live messages then both go through LoadNewMessage, which fills a fixed ring
 * of views. Scroll values below 0.01 count as the newest end, and that one threshold decides
 * whether the list follows, whether it snaps and whether the unread badge is cleared. Server
 * handlers reach the room through the static instance.
 */
#include "social/ChatRoom.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Rtl.h"
#include "net/Client.h"
#include "social/NotificationCounter.h"
#include "social/UserChatBox.h"
#include "ui/PanelManager.h"
#include "ui/PopupMessageBox.h"
#include "ui/VelExtensions.h"
#include "ui/VelTabMenu.h"

namespace Social {
using TcpClientKit::Client;

namespace {

// ASCII white space and the Unicode spaces a phone keyboard types.
std::string Trim(const std::string& s) {
    std::u32string t = engine::Rtl::ToUtf32(s);
    // Includes the zero-width non-joiner, 0x200C, which Persian words use inside; it is removed
    // only at the ends, so spelling is kept.
    auto blank = [](char32_t c) {
        return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' ||
               c == 0x00A0 || c == 0x200B || c == 0x200C || c == 0x200F || c == 0x200E ||
               c == 0x202F || c == 0x3000 || c == 0xFEFF || (c >= 0x2000 && c <= 0x200A);
    };
    // For two spaces, "hi" and one space, a stops at 2 and b at 4, leaving two characters. When
    // all is blank, a reaches b and the result is empty, which Send refuses.
    std::size_t a = 0, b = t.size();
    while (a < b && blank(t[a])) ++a;
    while (b > a && blank(t[b - 1])) --b;
    return engine::Rtl::ToUtf8(std::u32string_view(t).substr(a, b - a));
}

void Popup(const std::string& text, Tools::PopupMessageBox::MessageType type) {
    if (auto* p = Tools::PopupMessageBox::Instance) p->ShowMessage(text, type, true);
}

}  // namespace

void ChatRoom::Awake() {
    instance = this;
    RegisterAction("Send", [this] { Send(inputField); });
}

void ChatRoom::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void ChatRoom::Start() {
    // The ring's size is fixed here, so the views must be in userChatBoxes before Start runs.
    maxChatLoaded = static_cast<int>(userChatBoxes.size());
    // The handlers look up the instance on each call instead of capturing this, so one that fires
    // after the room is destroyed does nothing.
    Client::On(
        "Chat",
        [](const std::string& d) {
            if (instance) instance->OnChat(d);
        },
        true);
    Client::On(
        "CashedChat",
        [](const std::string& d) {
            if (instance) instance->OnCashedChat(d);
        },
        true);
    Client::On(
        "PinChat",
        [](const std::string& d) {
            if (instance) instance->OnPinChat(d);
        },
        true);
    Client::On(
        "DisableChat",
        [](const std::string& d) {
            if (instance) instance->OnDisableChat(d);
        },
        true);
    if (auto* menu = UI::VelTabMenu::Instance) {
        // Other screens may listen too: keep what was there.
        auto before = std::move(menu->OnTabChanged);
        menu->OnTabChanged = [before = std::move(before)](int tab) {
            if (before) before(tab);
            if (instance) instance->OnTabChanged(tab);
        };
    }
    if (scrollbar) {
        // Dragging the bar moves the list. KeepNewestEnd and ScrollToNewest go the other way and
        // set the position on the scroll rect.
        scrollbar->onValueChanged.Add([this](float v) {
            if (scrollRect) scrollRect->SetVerticalNormalizedPosition(v);
        });
    }
}

void ChatRoom::OnTabChanged(int tab) {
    if (tab != kChatTab) return;
    if (!requestCashedMessageSent) {
        // Later visits to the tab must not ask again, or the same backlog would be appended a
        // second time.
        requestCashedMessageSent = true;
        Popup("در حال بارگذاری پیام ها", Tools::PopupMessageBox::MessageType::Normal);
        try {
            Client::Send("RequestCashedMessage", "");
        } catch (const std::exception& e) {
            engine::Log::Warning(std::string("RequestCashedMessage not sent: ") + e.what());
        }
    }
    // Coming to the chat at its newest end, the player sees what the badge counted.
    if (auto* badge = NotificationCounter::instance; badge && ScrollValue() < 0.01f)
        badge->HideAndReset();
}

// Returns 0 at the newest end, and also when there is no scrollbar. Content 500 high in a viewport
// of 800 gives 0 even if the bar stands at 0.4.
float ChatRoom::ScrollValue() const {
    // A list that fits its viewport shows its newest end, wherever a drag left the bar.
    if (scrollRect && scrollRect->content &&
        scrollRect->content->Size().y <= scrollRect->gameObject().LayoutRect().h)
        return 0;
    return scrollbar ? scrollbar->Value() : 0;
}

void ChatRoom::Send(engine::InputField* field) {
    if (!field) return;
    const std::string text = Trim(field->GetText());
    if (text.empty()) {
        Popup("متن پیام نباید خالی باشد", Tools::PopupMessageBox::MessageType::Alert);
        return;
    }
    try {
        Client::Send("Chat", Vel::Tools::VelExtensions::Base64Encode(text));
    } catch (const std::exception& e) {
        // Kept in the field so that nothing typed is lost.
        engine::Log::Warning(std::string("Chat not sent: ") + e.what());
        return;
    }
    // The server relays the message back; it is shown then, once.
    field->SetText("");
    StartRoutine(DelayedScrollCheck());
}

// The slot is set to null and not erased, so the vector keeps the size that maxChatLoaded recorded
// and the other views keep their indices.
void ChatRoom::Forget(UserChatBox* box) {
    std::replace(userChatBoxes.begin(), userChatBoxes.end(), box,
                 static_cast<UserChatBox*>(nullptr));
}

// Writes the message into the view at counter and moves that view to the end of the list. With
// three views, the fourth message wraps to index 0 and replaces the oldest one shown.
void ChatRoom::LoadNewMessage(const SerializedData::ChatData& data) {
    if (maxChatLoaded <= 0 || counter >= static_cast<int>(userChatBoxes.size())) return;
    UserChatBox* view = userChatBoxes[counter];
    if (!view || view->gameObject().Destroyed()) return;
    // Must be read before the view is moved and filled, because the added height changes where the
    // list stands.
    const float before = ScrollValue();
    view->gameObject().SetAsLastSibling();
    view->gameObject().SetActive(true);
    view->Init(data);
    counter = (counter + 1) % maxChatLoaded;
    KeepNewestEnd(before);
    // While a finger holds the list no snap is scheduled, so it is not pulled away; FixedUpdate
    // makes the same check on release.
    if (!engine::Input::PointerHeld()) StartRoutine(DelayedScrollCheck());
}

void ChatRoom::KeepNewestEnd(float before) {
    // The list grows at its newest end; a reader who was there stays there.
    if (!scrollRect || !scrollRect->content) return;
    // The layout has to run now, otherwise the height read below would still be the one from
    // before the message.
    if (auto* layout = scrollRect->content->GetComponent<engine::VerticalLayout>())
        layout->Relayout();
    const float content = scrollRect->content->Size().y;
    const float view = scrollRect->gameObject().LayoutRect().h;
    // The handle shows the visible share: a view of 800 over content of 2000 gives 0.4. The cap at
    // 1 covers a list shorter than its viewport.
    if (scrollbar && content > 0) scrollbar->SetHandleSize(std::min(1.0f, view / content));
    // Only a reader who was at the newest end is put back there; anyone reading older messages is
    // not moved.
    if (before < 0.01f) scrollRect->SetVerticalNormalizedPosition(before);
}

void ChatRoom::OnChat(const std::string& payload) {
    SerializedData::ChatData data;
    try {
        data = SerializedData::ChatData::Parse(payload);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("Chat skipped: ") + e.what());
        return;
    }
    // Comes before the badge test, so that the scroll value tested below already accounts for the
    // new message.
    LoadNewMessage(data);
    auto* badge = NotificationCounter::instance;
    if (!badge) return;
    auto* menu = UI::VelTabMenu::Instance;
    if (menu && menu->CurrentTabIndex() == kChatTab && ScrollValue() < 0.01f)
        badge->HideAndReset();
    else
        badge->Increase();
}

void ChatRoom::OnCashedChat(const std::string& payload) {
    try {
        // Parsing finishes before the routine starts, so a payload that is not an array is caught
        // here and shows nothing.
        StartRoutine(ShowBacklog(SerializedData::ChatData::ParseBacklog(payload)));
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("CashedChat skipped: ") + e.what());
    }
}

// The list is taken by value because the routine outlives the call that started it and needs its
// own copy across the waits.
engine::Routine ChatRoom::ShowBacklog(std::vector<std::optional<SerializedData::ChatData>> list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]) LoadNewMessage(*list[i]);
        // A long backlog spreads over frames, so the menu never stalls.
        if (i % kBacklogFrameEvery == 0) co_await engine::NextFrame{};
    }
    ScrollToNewest();
}

// Unlike a chat message, this payload is plain text and not a JSON record, so it goes straight to
// ShowableText.
void ChatRoom::OnPinChat(const std::string& payload) {
    if (pinnedMessageText) pinnedMessageText->SetText(ShowableText(payload));
    if (auto* pm = Tools::PanelManager::Instance) pm->ShowPanel("Pin Message");
}

void ChatRoom::OnDisableChat(const std::string& payload) {
    if (disableChatMessage) disableChatMessage->SetText(ShowableText(payload));
    if (panelDisable) panelDisable->SetActive(true);
}

void ChatRoom::ScrollToNewest() {
    if (!scrollbar || !scrollRect) return;
    auto* e = engine::Engine::Current();
    if (!e) return;
    engine::ScrollRect* rect = scrollRect;
    // Ends a scroll still running on the same bar, so two tweens do not compete for the position.
    e->GetTweens().Kill(scrollbar);
    e->GetTweens().Start({.target = scrollbar,
                          .owner = &gameObject(),
                          .from = scrollbar->Value(),
                          .to = 0,
                          .duration = kScrollSeconds,
                          .ease = engine::Ease::OutQuad,
                          .realTime = true,
                          .set = [rect](float v) { rect->SetVerticalNormalizedPosition(v); }});
}

engine::Routine ChatRoom::DelayedScrollCheck() {
    co_await engine::RealSeconds{kScrollSeconds};
    const float v = ScrollValue();
    // Closes only a small remaining gap: 0.005 eases to 0, 0 needs nothing, and 0.3 means the
    // reader has scrolled away and is left alone.
    if (v > 0 && v < 0.01f && !engine::Input::PointerDown()) ScrollToNewest();
}

void ChatRoom::FixedUpdate() {
    if (engine::Input::PointerUp() && ScrollValue() < 0.01f && ScrollValue() > 0) ScrollToNewest();
}

}  // namespace Social
