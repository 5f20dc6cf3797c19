#pragma once
// One message view of the chat room's ring: avatar in its frame, the nickname in
// its colour, the wrapped text and its age, which keeps counting while shown.
#include <string>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "net/TimeSpan.h"
#include "social/ChatData.h"

namespace Social {

class UserChatBox : public engine::Component {
  public:
    static constexpr double kFadeSeconds = 0.654;
    static constexpr double kAgeSeconds = 29.7;

    engine::Image* avatar = nullptr;
    engine::Image* avatarFrame = nullptr;
    engine::Text* nickName = nullptr;
    engine::Text* message = nullptr;
    engine::Text* dateTime = nullptr;
    engine::Color messageColor{0.16f, 0.18f, 0.25f, 1};
    Tools::DateTime sendTime;
    SerializedData::ChatData data;

    // The layout around the message text, for the view's height: space above and
    // below the text, the narrowest height, and the text's wrap width.
    float paddingAbove = 0, paddingBelow = 0, minHeight = 0, messageWidth = 600;

    // Fills the view from a message that passed ChatData's checks.
    void Init(const SerializedData::ChatData& chat);
    void CheckTime();
    void OpenAdminPanel();
    // The decoded text shown (for the panel and the report).
    const std::string& DisplayedMessage() const { return decoded; }

    // The age text of a message `elapsed` old.
    static std::string AgeText(Tools::TimeSpan elapsed);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

  private:
    engine::Routine AgeTimer();
    std::string decoded;
    bool filled = false;
};

}  // namespace Social
