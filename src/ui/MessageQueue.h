#pragma once
// What the modal box and the self-closing notice share: the message record, the
// queue, the three forms callers post a message with, the server's message handler,
// the driver's operations and the loop that shows one message at a time.
#include <deque>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"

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

    // Handler of the server's message event: the payload is the text.
    void MessageReceived(const std::string& data);
    virtual void CloseMessage() = 0;

  protected:
    // `kind` names the box in the log.
    explicit MessageQueue(const char* kind) : kind_(kind) {}
    void Awake() override;
    void Start() override;
    bool WantsUpdate() const override { return false; }
    // Puts one message up; the box takes the next once this has ended and `shown` is
    // set again.
    virtual engine::Routine Present(MessageBody m) = 0;

  private:
    engine::Routine DisplayLoop();
    const char* kind_;
};

}  // namespace Tools
