/*
 * Adds a secondary-style button that asks the loader for LoadBMode by name, and sets its caption,
 * if it has one, to size 36.
 */
#include "scenes/MenuModeBEntry.h"

#include "account/LoadSceneManager.h"
#include "ui/Kit.h"

namespace scenes {

void AddModeBEntry(engine::Object* home, Server::LoadSceneManager* loader) {
    auto* b = UI::MakeButton(home, "Mode B", "تک‌نفره: پنج کلمه با ساعت",
                             UI::ButtonStyle::Secondary, {0.5f, 0}, {560, 66}, {0, 1195});
    if (auto* t = UI::Caption(b)) t->SetFontSize(36);
    b->Bind(loader, "LoadBMode");
}

}  // namespace scenes
