#pragma once
// What the modal box and the self-closing notice share: the message record, the
// queue, and the three forms callers post a message with.
#include <deque>
#include <functional>
#include <string>

#include "engine/Component.h"

namespace Tools {

class MessageQueue : public engine::Component {
  public:
    enum class MessageType { Normal = 0, Alert = 1 };
    struct MessageBody {
        float Second = 0;
        std::string Text;
        std::string ButtonText = "باشه";
        MessageType Type = MessageType::Normal;
        bool VisibleButton = true;
        bool Forced = false;
        std::function<void()> Action;
    };

    std::deque<MessageBody> messagesList;
    bool shown = true;

    void ShowMessage(const std::string& text, MessageType type, bool visibleButton = true);
    void ShowMessage(float second, const std::string& text, MessageType type, bool forced,
                     bool visibleButton);
    void ShowMessage(float second, const std::string& text, MessageType type,
                     const std::string& buttonText, std::function<void()> action, bool forced,
                     bool visibleButton);
};

}  // namespace Tools
