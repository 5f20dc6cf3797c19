#pragma once
// The self-closing notice: queued like the modal box, each shown for four seconds.
#include <deque>
#include <functional>
#include <string>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Graphic.h"
#include "ui/MessageQueue.h"

namespace Tools {

// Posted to like the modal box; only a message's Text shows.
class PopupMessageBox : public MessageQueue {
  public:
    static inline PopupMessageBox* Instance = nullptr;
    static constexpr double kShowSeconds = 4;

    PopupMessageBox() : MessageQueue("popup message") {}

    engine::Text* messageText = nullptr;
    engine::Animator* animator = nullptr;  // triggers "Show" and "Hide"

    // The server's "PopupMessage" goes to MessageReceived.
    void CloseMessage() override;

  protected:
    void Awake() override;
    void OnDestroy() override;
    engine::Routine Present(MessageBody m) override;

  private:
    std::uint64_t showing_ = 0;  // which message is up; 0 when none
    std::uint64_t count_ = 0;
};

}  // namespace Tools
