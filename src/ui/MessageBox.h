#pragma once
// The modal message box: text, an icon, one close button and an optional action.
// Messages queue and show one at a time; the box is free again 1.2 s after a close.
// Messages still waiting when the box's scene goes pass to the next scene's box
// (a match that gives up queues its message and loads the menu in one frame).
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "ui/MessageQueue.h"

namespace Tools {

class MessageBox : public MessageQueue {
  public:
    static inline MessageBox* Instance = nullptr;
    // Left by a box destroyed with its scene, for the next box to show.
    static inline std::deque<MessageBody> carried;
    static constexpr double kReleaseSeconds = 1.2;

    MessageBox() : MessageQueue("message") {}

    engine::Animator* animator = nullptr;  // triggers "Show" and "Hide"
    engine::Button* buttonClose = nullptr;
    engine::Text* buttonCaption = nullptr;  // shows the message's ButtonText; may be null
    engine::Text* messageText = nullptr;
    std::string normal, alert;  // the two icon pictures
    engine::Image* notifType = nullptr;

    // The server's "Message" goes to MessageReceived.
    void CloseMessage() override;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    engine::Routine Present(MessageBody m) override;

  private:
    engine::Routine Release();
    engine::Event<>::Token actionListener_ = 0;
    bool closing_ = false;
    // The message on the box until the player closes it.
    std::optional<MessageBody> showing_;
};

}  // namespace Tools
