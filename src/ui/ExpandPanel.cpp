#include "ui/ExpandPanel.h"

#include <functional>

#include "engine/Engine.h"
#include "engine/Tween.h"

namespace UI {
namespace {

int ActiveCount(const engine::Object& o) {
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
    if (root) maxHeight = static_cast<float>(itemHiedht * (ActiveCount(*root) / 3));
}

void ExpandPanel::ChangeExpand(float) {
    if (!rect) return;
    auto* e = engine::Engine::Current();
    if (!e) return;
    const bool opening = expand;
    engine::Object* area = rect;
    e->GetTweens().Kill(area);
    engine::TweenSpec spec;
    spec.target = area;
    spec.owner = area;
    spec.from = area->Size().y;
    spec.to = opening ? maxHeight : minHeight;
    spec.duration = 0.5;
    spec.realTime = true;
    spec.ease = engine::Ease::OutQuad;
    spec.set = [area](float h) { area->SetSize({area->Size().x, h}); };
    spec.onComplete = [this, opening] {
        if (imageMore) imageMore->SetPicture(opening ? less : more);
    };
    tween = e->GetTweens().Start(std::move(spec));
    expand = !expand;
}

}  // namespace UI
