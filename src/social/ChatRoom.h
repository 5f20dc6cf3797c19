#pragma once
// The public chat room of the menu's third tab: a fixed ring of message views
// recycled from the oldest, the backlog asked for once, live messages, the
// scroll to the newest end, the unread badge, the pinned line and the chat-off notice.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "social/ChatData.h"

namespace Social {

class UserChatBox;

class ChatRoom : public engine::Component {
  public:
    // FixedUpdate only follows the pointer.
    double UpdateDueIn() const override { return kOnOtherFrames; }
    static inline ChatRoom* instance = nullptr;
    static constexpr int kChatTab = 3;
    static constexpr double kScrollSeconds = 0.5;
    static constexpr int kBacklogFrameEvery = 20;

    std::vector<UserChatBox*> userChatBoxes;
    engine::Scrollbar* scrollbar = nullptr;  // 0 is the newest end
    engine::ScrollRect* scrollRect = nullptr;
    engine::Object* panelDisable = nullptr;
    engine::Text* disableChatMessage = nullptr;
    engine::Text* pinnedMessageText = nullptr;
    engine::InputField* inputField = nullptr;
    int maxChatLoaded = 0;
    int counter = 0;
    bool requestCashedMessageSent = false;

    void Send(engine::InputField* field);
    void LoadNewMessage(const SerializedData::ChatData& data);
    void OnChat(const std::string& payload);
    void OnCashedChat(const std::string& payload);
    void OnPinChat(const std::string& payload);
    void OnDisableChat(const std::string& payload);
    void OnTabChanged(int tab);
    // A destroyed view leaves the ring; its place is skipped.
    void Forget(UserChatBox* box);
    float ScrollValue() const;

  protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

  private:
    engine::Routine ShowBacklog(std::vector<std::optional<SerializedData::ChatData>> list);
    engine::Routine DelayedScrollCheck();
    void ScrollToNewest();
    void KeepNewestEnd(float before);
};

}  // namespace Social
