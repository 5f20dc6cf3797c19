/*
 * Shows a panel about one message's sender and sends the chosen action to the server. ShowForAdmin
 * and ShowForUser pick the visible buttons and then call Fill, which stores the ids and the text
 * that Warning, Ban and Report send later. One of the two must therefore run before an action, and
 * each action closes the panel.
 */
#include "social/ChatRoomAdminPanel.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "net/Client.h"

namespace Social {
namespace {

// Exceptions end here as a log line, so the caller still goes on to hide the panel when sending
// fails.
void SendSafely(const std::string& event, const std::string& payload) {
    try {
        TcpClientKit::Client::Send(event, payload);
    } catch (const std::exception& e) {
        engine::Log::Warning(event + " not sent: " + e.what());
    }
}

void SetShown(engine::Button* b, bool on) {
    if (b) b->gameObject().SetActive(on);
}

}  // namespace

void ChatRoomAdminPanel::Awake() {
    instance = this;
    RegisterAction("Warning", [this] { Warning(); });
    RegisterAction("Ban", [this] { Ban(); });
    RegisterAction("Report", [this] { Report(); });
    RegisterAction("Hide", [this] { Hide(); });
    if (rootObj) rootObj->SetActive(false);
}

void ChatRoomAdminPanel::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// Keeps copies, since the button press comes after the caller's references may be gone. The root
// is shown last, when the new content is in place.
void ChatRoomAdminPanel::Fill(const SerializedData::ChatData& data, const std::string& decoded) {
    if (textNickName) textNickName->SetText(data.NickName.value_or(""));
    if (imageAvatar) imageAvatar->SetSprite(data.Avatar);
    userId = data.UserId;
    chatId = data.ChatId;
    message = decoded;
    if (rootObj) rootObj->SetActive(true);
}

void ChatRoomAdminPanel::ShowForAdmin(const SerializedData::ChatData& data,
                                      const std::string& decoded) {
    if (textId) {
        textId->SetText(std::to_string(data.UserId));
        textId->gameObject().SetActive(true);
    }
    // Both views set all three buttons, because the same panel is reused and would otherwise keep
    // those of the previous view.
    SetShown(buttonWarning, true);
    SetShown(buttonBan, true);
    SetShown(buttonReport, false);
    Fill(data, decoded);
}

void ChatRoomAdminPanel::ShowForUser(const SerializedData::ChatData& data,
                                     const std::string& decoded) {
    if (textId) textId->gameObject().SetActive(false);
    SetShown(buttonWarning, false);
    SetShown(buttonBan, false);
    SetShown(buttonReport, true);
    Fill(data, decoded);
}

void ChatRoomAdminPanel::Warning() {
    SendSafely("WarningAdminFromGame", std::to_string(userId));
    Hide();
}

void ChatRoomAdminPanel::Ban() {
    SendSafely("BanAdminFromGame", std::to_string(userId));
    Hide();
}

void ChatRoomAdminPanel::Report() {
    // The reported text is anyone's; a terminator inside it goes escaped (Client::Frame).
    SendSafely("ReportUser", SerializedData::ReportUser(userId, chatId, message).ToString());
    Hide();
}

void ChatRoomAdminPanel::Hide() {
    if (rootObj) rootObj->SetActive(false);
}

}  // namespace Social
