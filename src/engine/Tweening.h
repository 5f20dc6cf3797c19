#pragma once
// Shorthands for the common tweens of widgets: a canvas group's alpha, a graphic's
// opacity, an object's anchored position and scale. Each stops earlier tweens of the
// same property first, so a new move never fights an old one.
#include <cmath>
#include <functional>
#include <string>

#include "engine/Math.h"
#include "engine/Tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Object;

struct TweenOptions {
    double duration = 0.3;
    Ease ease = Ease::OutQuad;
    double delay = 0;
    bool realTime = true;  // widgets animate even while the game's time is scaled
    double step = 0;       // seconds between applied values (TweenSpec::step)
    std::function<void()> onComplete;
};

std::uint64_t TweenAlpha(CanvasGroup& group, float to, TweenOptions o = {});
std::uint64_t TweenAlpha(Graphic& graphic, float to, TweenOptions o = {});
std::uint64_t TweenAnchoredPosition(Object& object, Vec2 to, TweenOptions o = {});
std::uint64_t TweenScale(Object& object, Vec2 to, TweenOptions o = {});
// Counts a whole number up (or down) on a text; `format` turns the number into the
// shown text (Persian digits, a unit). The last value shown is exactly `to`.
std::uint64_t TweenCount(class Text& text, int from, int to, TweenOptions o = {},
                         std::function<std::string(int)> format = nullptr);

}  // namespace engine
