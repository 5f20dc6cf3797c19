#pragma once
// Value tweens: a setter driven from one value to another over time with an ease.
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Object;

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    OutCubic,
    OutBack
};

float Evaluate(Ease e, float t);

struct TweenSpec {
    const void* target = nullptr;  // what Kill(target) stops
    Object* owner = nullptr;       // killed with its object
    float from = 0, to = 1;
    double duration = 0.3;
    double delay = 0;
    Ease ease = Ease::Linear;
    bool realTime = false;
    int loops = 1;  // -1 forever
    bool yoyo = false;
    // Seconds between the values applied (0: every frame), on one clock for every tween
    // with the same step, so they change in the same frames; the very end is always
    // applied. An animation that need not follow the display's rate redraws less often.
    double step = 0;
    std::function<void(float)> set;
    std::function<void()> onComplete;
};

class Tweens {
  public:
    std::uint64_t Start(TweenSpec params);
    // Stops every tween of the target; with complete, each jumps to its end first.
    void Kill(const void* target, bool complete = false);
    void Kill(std::uint64_t id);
    void KillOwnedBy(const Object* owner);
    bool IsTweening(const void* target) const;
    std::size_t Count() const { return tweens_.size(); }
    void Advance(double scaledDelta, double realDelta);
    void Clear() { tweens_.clear(); }

  private:
    struct Active {
        std::uint64_t id;
        TweenSpec params;
        double elapsed = 0;
        int loopsDone = 0;
        long long slot = -1;  // the step of the clock last applied, with a step set
        bool dead = false;
    };
    std::vector<Active> tweens_;
    std::uint64_t next_ = 0;
};

}  // namespace engine
