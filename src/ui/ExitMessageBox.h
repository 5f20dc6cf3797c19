#pragma once
// The leave-or-stay question. Leaving quits the application from the menu and
// returns to the menu from anywhere else.
#include <deque>
#include <string>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "ui/MessageQueue.h"

namespace Tools {

struct ExitQuestion {
    std::string Text;
};

class ExitMessageBox : public OneAtATime<ExitQuestion> {
  public:
    using MessageBody = ExitQuestion;

    static inline ExitMessageBox* Instance = nullptr;

    engine::Button* buttonStay = nullptr;
    engine::Button* buttonExit = nullptr;
    engine::Text* messageText = nullptr;
    engine::Object* box = nullptr;
    bool isMenu = false;
    bool isHiding = true;  // the box is not open; the back-key handlers clear it

    // Queues the question; `inMenu` applies at once, to questions already queued too.
    void ShowMessage(const std::string& text, bool inMenu);
    void CloseMessage();
    void LeaveBtn();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    engine::Routine Present(MessageBody m) override;
};

}  // namespace Tools
