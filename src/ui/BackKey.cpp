/*
 * Keeps one process-wide list of overlay components and clicks the button of the enabled one that
 * draws on top. Awake adds a component to the list and the destructor removes it, so CloseTopmost
 * meets no dead pointer. OnEnable stamps it from a shared counter, which settles ties between
 * equal sorting orders.
 */
#include "ui/BackKey.h"

#include <algorithm>
#include <tuple>

#include "engine/Layout.h"

namespace UI {
namespace {

int RootOrder(const engine::Object& o) {
    // Only the root's order counts; one set on a nested object is ignored.
    const engine::Object* r = &o;
    while (r->Parent()) r = r->Parent();
    return r->SortingOrder();
}

// Whether a tap could press the button now: interactable, shown, no group above it
// holding taps back (a box fading out).
bool Pressable(const engine::Button& b) {
    if (!b.Interactable() || !b.IsActiveAndEnabled()) return false;
    for (const engine::Object* o = &b.gameObject(); o; o = o->Parent())
        if (auto* g = o->GetComponent<engine::CanvasGroup>(); g && !g->interactable) return false;
    return true;
}

}  // namespace

bool BackCloses::CloseTopmost() {
    BackCloses* top = nullptr;
    for (auto* c : All()) {
        if (!c->IsActiveAndEnabled()) continue;
        // The order is compared first: 105 beats 100 even when 100 opened later.
        if (!top || std::tuple(RootOrder(c->gameObject()), c->openedAt_) >
                        std::tuple(RootOrder(top->gameObject()), top->openedAt_))
            top = c;
    }
    if (!top) return false;
    if (top->button && Pressable(*top->button)) top->button->Click();
    return true;
}

std::vector<BackCloses*>& BackCloses::All() {
    static auto* all = new std::vector<BackCloses*>;
    return *all;
}

void BackCloses::Awake() {
    All().push_back(this);
}

void BackCloses::OnEnable() {
    openedAt_ = ++opened_;
}

BackCloses::~BackCloses() {
    std::erase(All(), this);
}

BackCloses* CloseOnBack(engine::Object* overlay, engine::Button* button) {
    if (!overlay) return nullptr;
    auto* c = overlay->AddComponent<BackCloses>();
    c->button = button;
    return c;
}

}  // namespace UI
