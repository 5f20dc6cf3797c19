#pragma once
// The small panel about a message's sender: the report view for everyone, the
// moderation view (warn, ban) for messages the server flagged for a moderator.
// The server decides who may moderate; the flag only picks the view.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "social/ChatData.h"

namespace Social {

class ChatRoomAdminPanel : public engine::Component {
  public:
    static inline ChatRoomAdminPanel* instance = nullptr;

    engine::Object* rootObj = nullptr;
    engine::Text* textId = nullptr;
    engine::Text* textNickName = nullptr;
    engine::Image* imageAvatar = nullptr;
    engine::Button* buttonWarning = nullptr;
    engine::Button* buttonBan = nullptr;
    engine::Button* buttonReport = nullptr;
    std::int64_t userId = 0;
    std::int64_t chatId = 0;
    std::string message;

    void ShowForAdmin(const SerializedData::ChatData& data, const std::string& decoded);
    void ShowForUser(const SerializedData::ChatData& data, const std::string& decoded);
    void Warning();
    void Ban();
    void Report();
    void Hide();

  protected:
    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

  private:
    void Fill(const SerializedData::ChatData& data, const std::string& decoded);
};

}  // namespace Social
