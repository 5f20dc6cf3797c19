#include "ui/MessageHandlers.h"

#include "engine/Log.h"
#include "net/Client.h"
#include "ui/MessageBox.h"
#include "ui/PopupMessageBox.h"

namespace Tools {

void RegisterMessageHandlers() {
    // The boxes belong to screens and go with them, so the handlers look up the
    // current box at delivery instead of holding one.
    TcpClientKit::Client::On(
        "Message",
        [](const std::string& data) {
            if (MessageBox::Instance)
                MessageBox::Instance->MessageReceived(data);
            else
                engine::Log::Warning("message from server dropped: this screen has no message box");
        },
        false);
    TcpClientKit::Client::On(
        "PopupMessage",
        [](const std::string& data) {
            if (PopupMessageBox::Instance)
                PopupMessageBox::Instance->MessageReceived(data);
            else
                engine::Log::Warning("popup from server dropped: this screen has no popup box");
        },
        false);
}

}  // namespace Tools
