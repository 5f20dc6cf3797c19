/*
 * Turns the three ShowMessage forms and the server's texts into records on one queue, which the
 * loop begun in Start passes to the derived box's Present. The shorter forms end in the longest,
 * the only one here that appends.
 */
#include "ui/MessageQueue.h"

#include "engine/Log.h"

namespace Tools {

void MessageQueue::ShowMessage(const std::string& text, MessageType type, bool visibleButton) {
    ShowMessage(0, text, type, "باشه", nullptr, false, visibleButton);
}

void MessageQueue::ShowMessage(float second, const std::string& text, MessageType type, bool forced,
                               bool visibleButton) {
    ShowMessage(second, text, type, "باشه", nullptr, forced, visibleButton);
}

void MessageQueue::ShowMessage(float second, const std::string& text, MessageType type,
                               const std::string& buttonText, std::function<void()> action,
                               bool forced, bool visibleButton) {
    // A message posted while another is up waits in the queue until `shown` is set again.
    messagesList.push_back(
        {second, text, buttonText, type, visibleButton, forced, std::move(action)});
}

void MessageQueue::MessageReceived(const std::string& data) {
    engine::Log::Info(std::string("new ") + kind_ + " received from server.");
    ShowMessage(data, MessageType::Normal, true);
}

void MessageQueue::Awake() {
    RegisterAction("CloseMessage", std::function<void()>([this] { CloseMessage(); }));
    RegisterAction("ShowMessage",
                   std::function<void(const std::string&)>(
                       [this](const std::string& t) { ShowMessage(t, MessageType::Normal); }));
}

void MessageQueue::Start() {
    // An override of Start must still call this one, or queued messages would never be put up.
    StartRoutine(DisplayLoop());
}

}  // namespace Tools
