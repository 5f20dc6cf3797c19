#pragma once
// The menu's social screens: the chat room on the third tab and the leaderboard window.
#include "engine/Engine.h"

namespace scenes::menu {

// Fills the chat tab's panel and adds the unread badge to the tab bar's chat button,
// the moderation panel and the "Pin Message" panel of the menu.
void BuildChatTab(engine::Scene& s, engine::Object* chatPanel);
// Adds the leaderboard and prize buttons to the home tab, and their windows.
void BuildLeaderboardWindow(engine::Scene& s, engine::Object* homePanel);

}  // namespace scenes::menu
