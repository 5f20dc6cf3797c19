/*
 * Keeps the scene tree: who owns whom, what is active and where each rectangle lies. A parent owns
 * its children and components through unique pointers. An object is active in the hierarchy when
 * it and its ancestors are; once MakeLive has marked a subtree as running, changes to that run
 * down the tree and enable or disable components on the way. Structural changes tell the engine
 * that the tree changed, while geometry setters only ask for a redraw. Rectangles are not stored
 * but computed from the ancestors on request.
 */
#include "engine/Object.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {
namespace {
void Dirty() {
    if (auto* e = Engine::Current()) e->MarkDirty();
}
// What the engine calls in a frame may have changed: objects, activity, components, order.
void Restructured() {
    Engine::NoteTreeChange();
    Dirty();
}
}  // namespace

// Does not join the parent's child list; AddChild does that. A child of a live, active parent
// starts live and active, so components attached to it later are enabled straight away.
Object::Object(std::string name, Object* parent) : name_(std::move(name)), parent_(parent) {
    Engine::NoteTreeChange();
    activeInHierarchy_ = activeSelf_;
    if (parent) {
        live_ = parent->live_;
        activeInHierarchy_ = parent->activeInHierarchy_ && activeSelf_;
    }
}

Object::~Object() {
    // Children first, then our components, so nothing outlives what it points to.
    children_.clear();
    components_.clear();
    Engine::NoteTreeChange();
}

Object* Object::AddChild(const std::string& name) {
    children_.push_back(std::make_unique<Object>(name, this));
    Restructured();
    return children_.back().get();
}

void Object::SetParent(Object* newParent) {
    // A root can't be moved, since no child list holds its owning pointer.
    if (!newParent || newParent == parent_ || !parent_) return;
    for (Object* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == this; });
    if (it == sib.end()) return;
    // Ownership is taken out before the erase, which would otherwise destroy this object.
    auto self = std::move(*it);
    sib.erase(it);
    parent_ = newParent;
    newParent->children_.push_back(std::move(self));
    if (live_) UpdateActiveInHierarchy(newParent->activeInHierarchy_);
    Restructured();
}

int Object::SiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Object::SetAsLastSibling() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == this; });
    if (it == sib.end()) return;
    // Moves only this entry: B in A B C D gives A C D B, and the others keep their order.
    std::rotate(it, it + 1, sib.end());
    Restructured();
}

void Object::SetAsFirstSibling() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == this; });
    if (it == sib.end()) return;
    std::rotate(sib.begin(), it, it + 1);
    Restructured();
}

// Follows slash-separated names one child level at a time, inactive children included. The first
// match at each level is final: with two children named a, a/b fails when only the second has b.
Object* Object::Find(const std::string& path) const {
    const Object* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Object* next = nullptr;
        for (auto& c : cur->children_)
            if (!c->destroyed_ && c->name_ == part) {
                next = c.get();
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Object*>(cur);
}

// Depth-first and including this object; unlike Find, it skips inactive branches.
Object* Object::FindDeep(const std::string& name) {
    if (!activeInHierarchy_ || destroyed_) return nullptr;
    if (name_ == name) return this;
    for (auto& c : children_)
        if (auto* f = c->FindDeep(name)) return f;
    return nullptr;
}

std::string Object::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

void Object::Attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (live_ && activeInHierarchy_ && !destroyed_) raw->DoEnable();
    Restructured();
}

void Object::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    // Before going live only this object's flag is updated; MakeLive works out those below.
    if (live_)
        UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
    else
        activeInHierarchy_ = (parent_ ? parent_->activeInHierarchy_ : true) && on;
    Restructured();
}

void Object::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_ && !destroyed_;
    if (now == activeInHierarchy_ && live_) {
        // Nothing changes here, nor below.
        return;
    }
    activeInHierarchy_ = now;
    if (now) {
        // A component added by another's Awake is woken in the same pass.
        for (size_t i = 0; i < components_.size(); ++i) components_[i]->DoEnable();
        // Indexed, with the size read again each time, because woken code may add children and
        // reallocate the vector.
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(true);
    } else {
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(false);
        for (size_t i = 0; i < components_.size(); ++i) components_[i]->DoDisable();
    }
}

void Object::SetSortingOrder(int o) {
    sortingOrder_ = o;
    Dirty();
}

void Object::MakeLive() {
    // Entering a running scene: compute activity afresh, then wake top-down.
    Engine::NoteTreeChange();
    live_ = true;
    activeInHierarchy_ = (parent_ ? parent_->activeInHierarchy_ : true) && activeSelf_;
    if (activeInHierarchy_)
        for (size_t i = 0; i < components_.size(); ++i) components_[i]->DoEnable();
    // Inactive children are visited too, so that a later SetActive can wake them.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->MakeLive();
}

// Only marks the subtree; nothing is freed or disabled here. Lookups and layouts skip marked
// objects from now on.
void Object::MarkDestroyed() {
    Engine::NoteTreeChange();
    destroyed_ = true;
    for (auto& c : children_) c->MarkDestroyed();
}

void Object::SetAnchors(Vec2 min, Vec2 max) {
    // Layouts set these every frame: only a change needs a redraw.
    if (rect_.anchorMin == min && rect_.anchorMax == max) return;
    rect_.anchorMin = min;
    rect_.anchorMax = max;
    Dirty();
}
void Object::SetPivot(Vec2 p) {
    if (rect_.pivot == p) return;
    rect_.pivot = p;
    Dirty();
}
void Object::SetAnchoredPosition(Vec2 p) {
    if (rect_.anchoredPosition == p) return;
    rect_.anchoredPosition = p;
    Dirty();
}
void Object::SetSize(Vec2 s) {
    if (rect_.sizeDelta == s) return;
    rect_.sizeDelta = s;
    Dirty();
}
void Object::SetLocalScale(Vec2 s) {
    if (rect_.localScale == s) return;
    rect_.localScale = s;
    Dirty();
}
void Object::SetRotation(float d) {
    if (rect_.rotationZ == d) return;
    rect_.rotationZ = d;
    Dirty();
}

// Takes margins to the parent's edges. In a 200 wide parent, left 10 and right 30 give size -40
// and position -10: the width is 160, the centre 90, the edges 10 and 170.
void Object::Stretch(float left, float top, float right, float bottom) {
    SetLayout({0, 0}, {1, 1}, {-(left + right), -(top + bottom)},
              {(left - right) / 2, (top - bottom) / 2}, {0.5f, 0.5f});
}

void Object::Place(Vec2 anchor, Vec2 size, Vec2 position, Vec2 pivot) {
    SetLayout(anchor, anchor, size, position, pivot);
}

void Object::SetLayout(Vec2 anchorMin, Vec2 anchorMax, Vec2 size, Vec2 position, Vec2 pivot) {
    // Layouts and countdowns place again and again: only a change needs a redraw.
    RectTransform& r = rect_;
    if (r.anchorMin == anchorMin && r.anchorMax == anchorMax && r.sizeDelta == size &&
        r.anchoredPosition == position && r.pivot == pivot)
        return;
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.sizeDelta = size;
    r.anchoredPosition = position;
    r.pivot = pivot;
    Dirty();
}

// Scale and rotation play no part here. Example in x: a parent from 0 to 400, anchors 0.25 and
// 0.75, sizeDelta 20, pivot 0.5 and position 10 give a span of 100 to 300, a width of 220, a pivot
// at 210 and a left edge at 100.
RectF Object::LayoutIn(RectF p) const {
    const auto& r = rect_;
    float ax0 = p.x + r.anchorMin.x * p.w, ay0 = p.y + r.anchorMin.y * p.h;
    float ax1 = p.x + r.anchorMax.x * p.w, ay1 = p.y + r.anchorMax.y * p.h;
    float w = (ax1 - ax0) + r.sizeDelta.x;
    float h = (ay1 - ay0) + r.sizeDelta.y;
    // The reference point is the pivot's place within the anchor rectangle.
    float refX = ax0 + (ax1 - ax0) * r.pivot.x, refY = ay0 + (ay1 - ay0) * r.pivot.y;
    float px = refX + r.anchoredPosition.x, py = refY + r.anchoredPosition.y;
    return {px - w * r.pivot.x, py - h * r.pivot.y, w, h};
}

// Rotation is ignored, and a parent with zero layout size counts as scale 1. Example in x: a
// parent laid out 0 to 200 but drawn 50 to 150 has scale 0.5; our 100 to 140 with pivot 0.5 and
// local scale 2 puts the pivot at 110, the width at 40 and the left edge at 90.
RectF Object::WorldIn(RectF layout, RectF parentLayout, RectF parentWorld) const {
    // The parent's world rectangle is its layout rectangle scaled; map ours through it,
    // then scale about our own pivot.
    float sx = parentLayout.w != 0 ? parentWorld.w / parentLayout.w : 1;
    float sy = parentLayout.h != 0 ? parentWorld.h / parentLayout.h : 1;
    float px = parentWorld.x + (layout.x + layout.w * rect_.pivot.x - parentLayout.x) * sx;
    float py = parentWorld.y + (layout.y + layout.h * rect_.pivot.y - parentLayout.y) * sy;
    float w = layout.w * sx * rect_.localScale.x, h = layout.h * sy * rect_.localScale.y;
    return {px - w * rect_.pivot.x, py - h * rect_.pivot.y, w, h};
}

RectF Object::LayoutRect() const {
    return LayoutIn(parent_ ? parent_->LayoutRect() : ScreenRect());
}

// Needs the parent's rectangle both before and after scaling, so each call walks the ancestors for
// both; a root uses the screen for both.
RectF Object::WorldRect() const {
    RectF pl = parent_ ? parent_->LayoutRect() : ScreenRect();
    RectF pw = parent_ ? parent_->WorldRect() : ScreenRect();
    return WorldIn(LayoutIn(pl), pl, pw);
}

Vec2 Object::WorldScale() const {
    Vec2 s = rect_.localScale;
    for (const Object* p = parent_; p; p = p->parent_) {
        s.x *= p->rect_.localScale.x;
        s.y *= p->rect_.localScale.y;
    }
    return s;
}

float Object::WorldRotation() const {
    float r = 0;
    for (const Object* p = this; p; p = p->parent_) r += p->rect_.rotationZ;
    return r;
}

}  // namespace engine
