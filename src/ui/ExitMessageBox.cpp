/*
 * Queues leave-or-stay questions and acts on the answer. ShowMessage only appends; the loop begun
 * in Start hands each question to Present, and CloseMessage frees the box for the next one.
 */
#include "ui/ExitMessageBox.h"

#include "engine/Engine.h"
#include "engine/Object.h"

namespace Tools {

void ExitMessageBox::ShowMessage(const std::string& text, bool inMenu) {
    messagesList.push_back({text});
    isMenu = inMenu;
}

void ExitMessageBox::CloseMessage() {
    if (box) box->SetActive(false);
    shown = true;
    isHiding = true;
}

void ExitMessageBox::LeaveBtn() {
    CloseMessage();
    auto* e = engine::Engine::Current();
    if (!e) return;
    if (isMenu)
        e->RequestQuit();
    else
        e->LoadScene("Menu");
}

engine::Routine ExitMessageBox::Present(MessageBody m) {
    if (messageText) messageText->SetText(m.Text);
    if (box) box->SetActive(true);
    // Ends at once, yet the question stays up: `shown` remains false until CloseMessage sets it.
    co_return;
}

void ExitMessageBox::Awake() {
    Instance = this;
    RegisterAction("CloseMessage", std::function<void()>([this] { CloseMessage(); }));
    RegisterAction("LeaveBtn", std::function<void()>([this] { LeaveBtn(); }));
}

void ExitMessageBox::Start() {
    // Wired here, not on waking: a builder sets the fields after adding the component.
    if (buttonStay) buttonStay->onClick.Add([this] { CloseMessage(); });
    if (buttonExit) buttonExit->onClick.Add([this] { LeaveBtn(); });
    StartRoutine(DisplayLoop());
}

void ExitMessageBox::OnDestroy() {
    // Another box may already have put itself in Instance on waking, so the pointer is cleared
    // only while it is still this one.
    if (Instance == this) Instance = nullptr;
}

}  // namespace Tools
