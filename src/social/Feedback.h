#pragma once
// The feedback form: one text sent to the server as typed, after which the
// form stays disabled until its screen is built again.
#include <string>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"

class Feedback : public engine::Component {
  public:
    static constexpr engine::Color kSentFrameColor{0.6f, 0.6f, 0.6f, 1};

    engine::InputField* textFeedBackInputField = nullptr;  // holds the text as typed
    engine::Button* sendButton = nullptr;
    engine::Image* textFeedBackFrame = nullptr;
    std::string from;  // where the form is, sent with the text

    void SendFeedback();
    bool Sent() const { return sent; }

  protected:
    void Awake() override;
    bool WantsUpdate() const override { return false; }

  private:
    bool sent = false;
};
