/*
 * Turns elapsed time into eased values and hands them to each tween's setter. Start appends to the
 * list and Advance steps it, while the Kill methods only mark entries dead, so indices stay valid
 * during a walk. Dead entries leave in the sweep at the end of Advance, and completion callbacks
 * run after it.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Engine.h"
#include "engine/Time.h"

namespace engine {

// The input is clamped to 0..1, but the result may leave that range: OutBack gives about 1.088 at
// t = 0.5 before it settles at 1.
float Evaluate(Ease e, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    constexpr float pi = std::numbers::pi_v<float>;
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * pi / 2);
        case Ease::OutSine:
            return std::sin(t * pi / 2);
        case Ease::InOutSine:
            return -(std::cos(pi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        }
    }
    return t;
}

// Ids start at 1, which leaves 0 free to mean that no tween was started. The setter is first
// called from a later Advance, not here.
std::uint64_t Tweens::Start(TweenSpec params) {
    Active a{++next_, std::move(params)};
    tweens_.push_back(std::move(a));
    if (auto* e = Engine::Current()) e->MarkDirty();
    return next_;
}

void Tweens::Kill(const void* target, bool complete) {
    for (auto& t : tweens_)
        if (!t.dead && t.params.target == target) {
            // Marked dead before the setter runs, so a nested Kill of the same target passes over
            // it. onComplete is not called, even with complete set.
            t.dead = true;
            if (complete && t.params.set) t.params.set(t.params.to);
        }
}

void Tweens::Kill(std::uint64_t id) {
    for (auto& t : tweens_)
        if (t.id == id) t.dead = true;
}

void Tweens::KillOwnedBy(const Object* owner) {
    for (auto& t : tweens_)
        if (t.params.owner == owner) t.dead = true;
}

bool Tweens::IsTweening(const void* target) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](auto& t) { return !t.dead && t.params.target == target; });
}

void Tweens::Advance(double scaledDelta, double realDelta) {
    // Setters and callbacks may start or kill tweens: walk by index, sweep at the end.
    const std::size_t n = tweens_.size();
    std::size_t held = 0;  // tweens whose value stays until their next step
    std::vector<std::function<void()>> completions;
    for (std::size_t i = 0; i < n; ++i) {
        auto& t = tweens_[i];
        if (t.dead) continue;
        t.elapsed += t.params.realTime ? realDelta : scaledDelta;
        double local = t.elapsed - t.params.delay;
        if (local < 0) continue;
        double d = t.params.duration > 0 ? t.params.duration : 0;
        // A zero or negative duration counts as finished at once, which also avoids dividing by
        // zero.
        float p = d > 0 ? static_cast<float>(std::min(local / d, 1.0)) : 1.0f;
        const bool lastLoop = t.params.loops >= 0 && t.loopsDone + 1 >= t.params.loops;
        bool hold = false;
        if (t.params.step > 0 && !(p >= 1 && lastLoop)) {
            // Steps fall on one clock, so stepped tweens change in the same frames.
            const double now = t.params.realTime ? Time::unscaledTime() : Time::time();
            // With a step of 0.1, times 0.25 and 0.29 both fall in slot 2, so the second is held;
            // 0.31 opens slot 3 and is applied.
            const auto slot = static_cast<long long>(std::floor(now / t.params.step));
            hold = slot == t.slot;
            t.slot = slot;
        }
        if (hold) {
            ++held;
        } else {
            // Odd loops run back: at p = 0.25 the ease is evaluated at 0.75.
            bool backwards = t.params.yoyo && (t.loopsDone % 2 == 1);
            float k = Evaluate(t.params.ease, backwards ? 1 - p : p);
            // Called through a copy, because a setter that starts a tween may reallocate the list
            // and destroy the function while it runs. The reference t must not be used after the
            // call.
            auto set = t.params.set;
            float value = t.params.from + (t.params.to - t.params.from) * k;
            if (set) set(value);
        }
        auto& t2 = tweens_[i];  // the setter may have grown the list
        if (p >= 1 && !t2.dead) {
            ++t2.loopsDone;
            if (t2.params.loops < 0 || t2.loopsDone < t2.params.loops) {
                // Restarting at the delay instead of 0 means the delay is waited out only once,
                // before the first loop.
                t2.elapsed = t2.params.delay;
            } else {
                t2.dead = true;
                if (t2.params.onComplete) completions.push_back(t2.params.onComplete);
            }
        }
    }
    if (n > held)
        if (auto* e = Engine::Current()) e->MarkDirty();
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t.dead; }),
                  tweens_.end());
    // These are copies, so they outlive the erased entries, and a callback may start or kill
    // tweens freely.
    for (auto& c : completions) c();
}

}  // namespace engine
