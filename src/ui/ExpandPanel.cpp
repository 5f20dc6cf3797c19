/*
 * Toggles the height of `rect` between the one it had at Start and one worked out from the active
 * objects under `root`. FixedUpdate keeps that target current, and ChangeExpand tweens towards it
 * from the present height.
 */
#include "ui/ExpandPanel.h"

#include <functional>

#include "engine/Engine.h"
#include "engine/Tween.h"

namespace UI {
namespace {

int ActiveCount(const engine::Object& o) {
    // An inactive object drops its whole subtree from the count.
    if (!o.ActiveSelf()) return 0;
    int n = 1;
    for (const auto& c : o.Children()) n += ActiveCount(*c);
    return n;
}

}  // namespace

void ExpandPanel::Awake() {
    RegisterAction("ChangeExpand", [this] { ChangeExpand(); });
}

void ExpandPanel::Start() {
    if (rect) minHeight = rect->Size().y;
    FixedUpdate();
}

void ExpandPanel::FixedUpdate() {
    // The count includes the root and the division drops the remainder: 7 active objects give 7 /
    // 3 = 2, so 200 at the default 100.
    if (root) maxHeight = static_cast<float>(itemHiedht * (ActiveCount(*root) / 3));
}

void ExpandPanel::ChangeExpand(float) {
    if (!rect) return;
    auto* e = engine::Engine::Current();
    if (!e) return;
    const bool opening = expand;
    engine::Object* area = rect;
    e->GetTweens().Kill(area);
    engine::TweenSpec grow;
    grow.target = area;
    grow.owner = area;
    grow.from = area->Size().y;
    grow.to = opening ? maxHeight : minHeight;
    grow.duration = 0.5;
    grow.realTime = true;
    grow.ease = engine::Ease::OutQuad;
    grow.set = [area](float h) { area->SetSize({area->Size().x, h}); };
    grow.onComplete = [this, opening] {
        if (imageMore) imageMore->SetPicture(opening ? less : more);
    };
    tween = e->GetTweens().Start(std::move(grow));
    expand = !expand;
}

}  // namespace UI
