#include "ui/PopupMessageBox.h"

#include "engine/Log.h"
#include "engine/Time.h"

namespace Tools {

void PopupMessageBox::MessageReceived(const std::string& data) {
    engine::Log::Info("new popup message received from server.");
    ShowMessage(data, MessageType::Normal, true);
}

void PopupMessageBox::CloseMessage() {
    // Closing early frees the box for the next notice; the timer of the closed one
    // must then not close its successor.
    if (showing_ == 0) return;
    showing_ = 0;
    if (animator) animator->SetTrigger("Hide");
    shown = true;
}

engine::Routine PopupMessageBox::DisplayLoop() {
    while (true) {
        if (messagesList.empty() || !shown) {
            // Both change only in frames that run (a message posted, a box released).
            co_await engine::UntilWoken{[this] { return !messagesList.empty() && shown; }};
            continue;
        }
        shown = false;
        MessageBody m = std::move(messagesList.front());
        messagesList.pop_front();
        const std::uint64_t mine = ++count_;
        showing_ = mine;
        if (messageText) messageText->SetText(m.Text);
        if (animator) animator->SetTrigger("Show");
        // Four seconds of game time, or less when someone closes it first.
        const double until = engine::Time::time() + kShowSeconds;
        co_await engine::UntilWoken{
            [this, mine, until] { return showing_ != mine || engine::Time::time() >= until; },
            until};
        if (showing_ == mine) CloseMessage();
    }
}

void PopupMessageBox::Awake() {
    Instance = this;
    RegisterAction("CloseMessage", std::function<void()>([this] { CloseMessage(); }));
    RegisterAction("ShowMessage",
                   std::function<void(const std::string&)>(
                       [this](const std::string& t) { ShowMessage(t, MessageType::Normal); }));
}

void PopupMessageBox::Start() {
    StartRoutine(DisplayLoop());
}

void PopupMessageBox::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

}  // namespace Tools
