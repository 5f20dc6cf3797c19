/*
 * Builds tween specs for widget properties and starts them on the current engine through Run. Each
 * setter holds a raw pointer to its widget, and the widget's object is passed as owner, so the
 * tweens have to be killed before that object goes away. Alpha and counts tween the value itself,
 * while position and scale tween a fraction from 0 to 1.
 */
#include "engine/Tweening.h"

#include "engine/Engine.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "engine/Object.h"

namespace engine {
namespace {

// Tween targets are addresses; a property gets its own address inside the object
// so that a position tween and a scale tween of one object can run together.
const void* PositionKey(Object& o) {
    return &o.Rect().anchoredPosition;
}
const void* ScaleKey(Object& o) {
    return &o.Rect().localScale;
}

std::uint64_t Run(const void* key, Object* owner, float from, float to, const TweenOptions& o,
                  std::function<void(float)> set) {
    auto* e = Engine::Current();
    // With no engine to advance a tween, the end value and onComplete are applied at once,
    // whatever the delay.
    if (!e) {
        set(to);
        if (o.onComplete) o.onComplete();
        return 0;
    }
    // The earlier tween stops where it is, without its onComplete. Callers read the starting value
    // before this, so the new tween carries on from there.
    e->GetTweens().Kill(key);
    TweenSpec s;
    s.target = key;
    s.owner = owner;
    s.from = from;
    s.to = to;
    s.duration = o.duration;
    s.delay = o.delay;
    s.ease = o.ease;
    s.realTime = o.realTime;
    s.step = o.step;
    s.set = std::move(set);
    s.onComplete = o.onComplete;
    return e->GetTweens().Start(std::move(s));
}

}  // namespace

std::uint64_t TweenAlpha(CanvasGroup& group, float to, TweenOptions o) {
    CanvasGroup* g = &group;
    return Run(g, &group.gameObject(), g->alpha, to, o, [g](float v) { g->SetAlpha(v); });
}

std::uint64_t TweenAlpha(Graphic& graphic, float to, TweenOptions o) {
    Graphic* g = &graphic;
    return Run(g, &graphic.gameObject(), g->Alpha(), to, o, [g](float v) { g->SetAlpha(v); });
}

std::uint64_t TweenAnchoredPosition(Object& object, Vec2 to, TweenOptions o) {
    Object* obj = &object;
    // Captured by value, so one fraction drives both axes from a fixed starting point.
    const Vec2 from = obj->AnchoredPosition();
    return Run(PositionKey(object), obj, 0, 1, o,
               [obj, from, to](float k) { obj->SetAnchoredPosition(Lerp(from, to, k)); });
}

std::uint64_t TweenScale(Object& object, Vec2 to, TweenOptions o) {
    Object* obj = &object;
    const Vec2 from = obj->LocalScale();
    return Run(ScaleKey(object), obj, 0, 1, o,
               [obj, from, to](float k) { obj->SetLocalScale(Lerp(from, to, k)); });
}

std::uint64_t TweenCount(Text& text, int from, int to, TweenOptions o,
                         std::function<std::string(int)> format) {
    Text* t = &text;
    if (!format) format = [](int n) { return std::to_string(n); };
    return Run(t, &text.gameObject(), static_cast<float>(from), static_cast<float>(to), o,
               [t, format, to](float v) {
                   int n = static_cast<int>(std::lround(v));
                   // A float cannot hold every int: 16777217 becomes 16777216. Comparing with the
                   // converted target and then showing the int itself keeps the last number exact.
                   t->SetText(format(std::fabs(v - static_cast<float>(to)) < 1e-4f ? to : n));
               });
}

}  // namespace engine
