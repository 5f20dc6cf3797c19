/*
 * Registers handlers for two server events that only log their arrival and ignore the payload.
 */
#include "social/Comment.h"

#include "engine/Log.h"
#include "net/Client.h"

void Comment::Start() {
    for (const char* e : {"OpenCommentPanel", "OpenCommentDirectly"})
        TcpClientKit::Client::On(
            e, [e](const std::string&) { engine::Log::Info(std::string(e) + " received"); }, false);
}
