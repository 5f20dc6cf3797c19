/*
 * Maps four named button actions to opening or closing two windows. All four go through Toggle,
 * which pairs the window's visibility with the opposite focus state of the tab menu.
 */
#include "social/LeaderBoardWindowController.h"

#include "ui/VelTabMenu.h"

namespace Social {
namespace {

// The tap itself plays "Blob" (every button does), so only the window and the focus change.
void Toggle(engine::Object* window, bool open) {
    if (window) window->SetActive(open);
    // Focus is the inverse of open: opening passes false, closing passes true. It changes even
    // when the window pointer is null, and is skipped when there is no menu.
    if (auto* m = UI::VelTabMenu::Instance) m->ChangeFocus(!open);
}

}  // namespace

void LeaderBoardWindowController::Awake() {
    RegisterAction("LeaderBoardOpen", [this] { LeaderBoardOpen(); });
    RegisterAction("LeaderBoardClose", [this] { LeaderBoardClose(); });
    RegisterAction("PrizePanelOpen", [this] { PrizePanelOpen(); });
    RegisterAction("PrizePanelClose", [this] { PrizePanelClose(); });
}

void LeaderBoardWindowController::LeaderBoardOpen() {
    Toggle(leaderBoardWindow, true);
}
void LeaderBoardWindowController::LeaderBoardClose() {
    Toggle(leaderBoardWindow, false);
}
void LeaderBoardWindowController::PrizePanelOpen() {
    Toggle(PrizeWindow, true);
}
void LeaderBoardWindowController::PrizePanelClose() {
    Toggle(PrizeWindow, false);
}

}  // namespace Social
