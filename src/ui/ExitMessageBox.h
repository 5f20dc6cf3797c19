#pragma once
// The leave-or-stay question. Leaving quits the application from the menu and
// returns to the menu from anywhere else.
#include <deque>
#include <string>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"

namespace Tools {

class ExitMessageBox : public engine::Component {
  public:
    struct MessageBody {
        std::string Text;
    };

    static inline ExitMessageBox* Instance = nullptr;

    engine::Button* buttonStay = nullptr;
    engine::Button* buttonExit = nullptr;
    engine::Text* messageText = nullptr;
    engine::Object* box = nullptr;
    bool isMenu = false;
    bool isHiding = true;  // the box is not open; the back-key handlers clear it
    std::deque<MessageBody> messagesList;
    bool shown = true;

    // Queues the question; `inMenu` applies at once, to questions already queued too.
    void ShowMessage(const std::string& text, bool inMenu);
    void CloseMessage();
    void LeaveBtn();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

  private:
    engine::Routine DisplayLoop();
};

}  // namespace Tools
