/*
 * Turns the three ways of posting into one record at the back of messagesList, the shorter two
 * adding a stock caption and an empty action; nothing is displayed here, so a derived box's own
 * loop has to drain the queue.
 */
#include "ui/MessageQueue.h"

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
    messagesList.push_back(
        {second, text, buttonText, type, visibleButton, forced, std::move(action)});
}

}  // namespace Tools
