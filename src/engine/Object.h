#pragma once
// Objects of a scene: a tree of named nodes, each with a rect transform and components.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Backend.h"
#include "engine/Math.h"

namespace engine {

class Component;
class Engine;

// Layout of an object inside its parent's rectangle. Coordinates are y-down:
// anchor (0,0) is the parent's top-left corner, (1,1) its bottom-right.
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};  // the pivot's offset from the anchor reference point
    Vec2 sizeDelta{100, 100};     // size, or growth beyond the anchors when they are apart
    Vec2 localScale{1, 1};
    float rotationZ = 0;  // degrees, clockwise on screen
};

class Object {
  public:
    Object(std::string name, Object* parent);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);

    Object* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<Object>>& Children() const { return children_; }
    Object* AddChild(const std::string& name);
    // Moves this object under another parent (nullptr is not allowed: roots belong to scenes).
    void SetParent(Object* newParent);
    int SiblingIndex() const;
    void SetAsLastSibling();
    void SetAsFirstSibling();
    Object* Find(const std::string& path) const;  // "A/B/C" below this object
    Object* FindDeep(const std::string& name);    // first active descendant (or self) by name
    std::string Path() const;

    // Components.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren() const;
    template <typename T>
    T* GetComponentInParent() const {
        for (const Object* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    RectTransform& Rect() { return rect_; }
    const RectTransform& Rect() const { return rect_; }
    // Setters that also mark the screen for redraw.
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 p);
    void SetAnchoredPosition(Vec2 p);
    Vec2 AnchoredPosition() const { return rect_.anchoredPosition; }
    void SetSize(Vec2 s);
    Vec2 Size() const { return rect_.sizeDelta; }
    void SetLocalScale(Vec2 s);
    Vec2 LocalScale() const { return rect_.localScale; }
    void SetRotation(float degrees);
    // Stretch to fill the parent, inset by the margins.
    void Stretch(float left = 0, float top = 0, float right = 0, float bottom = 0);
    // Anchored at one point of the parent, with this size and offset.
    void Place(Vec2 anchor, Vec2 size, Vec2 position = {0, 0}, Vec2 pivot = {0.5f, 0.5f});

    // The unscaled layout rectangle in design pixels, and the same after the
    // scales of this object and its ancestors (what is drawn and hit).
    RectF LayoutRect() const;
    RectF WorldRect() const;
    // The same, given the parent's rectangles (for walks that go top-down).
    RectF LayoutIn(RectF parentLayout) const;
    RectF WorldIn(RectF layout, RectF parentLayout, RectF parentWorld) const;
    static RectF ScreenRect() { return {0, 0, 1080, 1920}; }
    float WorldRotation() const;
    Vec2 WorldScale() const;

    // Roots are drawn (and hit) in ascending order; ties keep creation order.
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int o);
    bool Live() const { return live_; }

    bool DontDestroyOnLoad() const { return survive_; }
    void SetDontDestroyOnLoad(bool on) { survive_ = on; }
    bool Destroyed() const { return destroyed_; }

  private:
    friend class Engine;
    friend class Component;
    void Attach(std::unique_ptr<Component> c);
    void UpdateActiveInHierarchy(bool parentActive);
    void MarkDestroyed();
    void MakeLive();
    void SetLayout(Vec2 anchorMin, Vec2 anchorMax, Vec2 size, Vec2 position, Vec2 pivot);

    std::string name_, tag_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool live_ = false;  // part of a running scene (lifecycle calls happen)
    bool survive_ = false;
    bool destroyed_ = false;
    int sortingOrder_ = 0;
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    RectTransform rect_;
};

template <typename T>
T* Object::GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
        if (auto* t = ch->GetComponentInChildren<T>()) return t;
    return nullptr;
}

}  // namespace engine
