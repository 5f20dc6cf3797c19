#pragma once
// The loop every message box runs (one message at a time from its queue), and what the
// modal box and the self-closing notice share besides: the message record, the three
// forms callers post a message with, the server's message handler and the driver's
// operations.
#include <deque>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace Tools {

// A box that shows its queued messages one at a time: once there is one and the box is
// free (`shown`), it takes the first off the queue and puts it up.
template <class Body>
class OneAtATime : public engine::Component {
  public:
    std::deque<Body> messagesList;
    bool shown = true;

  protected:
    bool WantsUpdate() const override { return false; }
    // Puts one message up; the box takes the next once this has ended and `shown` is
    // set again.
    virtual engine::Routine Present(Body m) = 0;

    engine::Routine DisplayLoop() {
        while (true) {
            if (messagesList.empty() || !shown) {
                // Both change only in frames that run (a message posted, a box released).
                co_await engine::UntilWoken{[this] { return !messagesList.empty() && shown; }};
                continue;
            }
            shown = false;
            Body m = std::move(messagesList.front());
            messagesList.pop_front();
            co_await Present(std::move(m));
        }
    }
};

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

class MessageQueue : public OneAtATime<MessageBody> {
  public:
    using MessageType = Tools::MessageType;
    using MessageBody = Tools::MessageBody;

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

  private:
    const char* kind_;
};

}  // namespace Tools
