#include "ui/MessageBox.h"

#include "engine/Log.h"
#include "engine/Object.h"

namespace Tools {

void MessageBox::CloseMessage() {
    // A second tap while the box is already closing must not free it twice.
    if (shown || closing_) return;
    closing_ = true;
    showing_.reset();
    if (animator) animator->SetTrigger("Hide");
    StartRoutine(Release());
}

engine::Routine MessageBox::Release() {
    co_await engine::RealSeconds{kReleaseSeconds};
    closing_ = false;
    shown = true;
}

engine::Routine MessageBox::Present(MessageBody m) {
    showing_ = m;

    if (buttonClose) {
        if (actionListener_) buttonClose->onClick.Remove(actionListener_);
        actionListener_ = 0;
        if (m.Action)
            actionListener_ = buttonClose->onClick.Add([action = m.Action] {
                // The action belongs to whoever posted the message; its failure must
                // not take the tap (and the frame) down with it.
                try {
                    action();
                } catch (const std::exception& e) {
                    engine::Log::Exception(std::string("message box action failed: ") + e.what());
                }
            });
        buttonClose->gameObject().SetActive(m.VisibleButton);
    }
    if (buttonCaption) buttonCaption->SetText(m.ButtonText);
    if (notifType) notifType->SetPicture(m.Type == MessageType::Alert ? alert : normal);
    if (messageText) messageText->SetText(m.Text);
    if (animator) animator->SetTrigger("Show");
    if (m.Forced) {
        if (buttonClose) buttonClose->SetInteractable(false);
        co_await engine::Seconds{m.Second};
        if (buttonClose) buttonClose->SetInteractable(true);
    } else if (buttonClose) {
        buttonClose->SetInteractable(true);
    }
}

void MessageBox::Awake() {
    Instance = this;
    for (auto it = carried.rbegin(); it != carried.rend(); ++it)
        messagesList.push_front(std::move(*it));
    carried.clear();
    MessageQueue::Awake();
}

void MessageBox::Start() {
    // Wired here, not on waking: a builder sets the fields after adding the component.
    if (buttonClose) buttonClose->onClick.Add([this] { CloseMessage(); });
    MessageQueue::Start();
}

void MessageBox::OnDestroy() {
    if (Instance == this) Instance = nullptr;
    // The next scene's box may already be awake (it is built before this one goes).
    auto& next = Instance ? Instance->messagesList : carried;
    // A message on the box but never closed was not read: it goes first.
    if (showing_) messagesList.push_front(std::move(*showing_));
    showing_.reset();
    for (auto& m : messagesList) {
        // An action belongs to the scene that is going; the text still matters.
        if (m.Action) {
            engine::Log::Info("message box: an action was dropped with its scene");
            m.Action = nullptr;
            m.ButtonText = "باشه";
        }
        next.push_back(std::move(m));
    }
    messagesList.clear();
}

}  // namespace Tools
