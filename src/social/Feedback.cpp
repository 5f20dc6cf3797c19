/*
 * Turns one typed message into one server message. The text is read once, tested for content, sent
 * together with the form's origin, and then the flag and the controls are locked, so a component
 * sends at most once.
 */
#include "social/Feedback.h"

#include "account/SerializedData.h"
#include "engine/Log.h"
#include "engine/Rtl.h"
#include "net/Client.h"
#include "ui/MessageBox.h"

void Feedback::Awake() {
    RegisterAction("SendFeedback", [this] { SendFeedback(); });
}

void Feedback::SendFeedback() {
    if (sent || !textFeedBackInputField) return;
    // The field keeps the logical text; its shaped form exists only on screen.
    const std::string text = textFeedBackInputField->GetText();
    // Trimming serves only this test: a text of blanks alone raises the alert and leaves the form
    // open, while the text sent keeps its outer spaces.
    if (engine::Rtl::Trim(text).empty()) {
        if (auto* mb = Tools::MessageBox::Instance)
            mb->ShowMessage("لطفا متن پیام را وارد کنید.", Tools::MessageBox::MessageType::Alert,
                            true);
        return;
    }
    TcpClientKit::Client::Send("SendFeedback",
                               SerializedData::FeedbackMessage(text, from).ToString());
    engine::Log::Info("feedback sent");
    // Set without waiting for a reply, so later calls stop at the first check.
    sent = true;
    if (sendButton) sendButton->SetInteractable(false);
    textFeedBackInputField->SetInteractable(false);
    if (textFeedBackFrame) textFeedBackFrame->SetColor(kSentFrameColor);
}
