#include "ui/PopupMessageBox.h"

#include "engine/Log.h"
#include "engine/Time.h"

namespace Tools {

void PopupMessageBox::CloseMessage() {
    // Closing early frees the box for the next notice; the timer of the closed one
    // must then not close its successor.
    if (showing_ == 0) return;
    showing_ = 0;
    if (animator) animator->SetTrigger("Hide");
    shown = true;
}

engine::Routine PopupMessageBox::Present(MessageBody m) {
    const std::uint64_t mine = ++count_;
    showing_ = mine;
    if (messageText) messageText->SetText(m.Text);
    if (animator) animator->SetTrigger("Show");
    // Four seconds of game time, or less when someone closes it first.
    const double until = engine::Time::time() + kShowSeconds;
    co_await engine::UntilWoken{
        [this, mine, until] { return showing_ != mine || engine::Time::time() >= until; }, until};
    if (showing_ == mine) CloseMessage();
}

void PopupMessageBox::Awake() {
    Instance = this;
    MessageQueue::Awake();
}

void PopupMessageBox::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

}  // namespace Tools
