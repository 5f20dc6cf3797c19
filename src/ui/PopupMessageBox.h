#pragma once
// The self-closing notice: queued like the modal box, each shown for four seconds.
#include <deque>
#include <functional>
#include <string>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Graphic.h"

namespace Tools {

class PopupMessageBox : public engine::Component {
  public:
    enum class MessageType { Normal = 0, Alert = 1 };
    // Only Text is used; the other fields are kept so that callers post with the
    // same forms as on the modal box.
    struct MessageBody {
        float Second = 0;
        std::string Text;
        std::string ButtonText = "باشه";
        MessageType Type = MessageType::Normal;
        bool VisibleButton = true;
        bool Forced = false;
        std::function<void()> Action;
    };

    static inline PopupMessageBox* Instance = nullptr;
    static constexpr double kShowSeconds = 4;

    engine::Text* messageText = nullptr;
    engine::Animator* animator = nullptr;  // triggers "Show" and "Hide"
    std::deque<MessageBody> messagesList;
    bool shown = true;

    void ShowMessage(const std::string& text, MessageType type, bool visibleButton = true);
    void ShowMessage(float second, const std::string& text, MessageType type, bool forced,
                     bool visibleButton);
    void ShowMessage(float second, const std::string& text, MessageType type,
                     const std::string& buttonText, std::function<void()> action, bool forced,
                     bool visibleButton);
    // Handler of the server's "PopupMessage": the payload is the text.
    void MessageReceived(const std::string& data);
    void CloseMessage();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

  private:
    engine::Routine DisplayLoop();
    std::uint64_t showing_ = 0;  // which message is up; 0 when none
    std::uint64_t count_ = 0;
};

}  // namespace Tools
