#pragma once
// Routines: timed continuations written as C++20 coroutines, owned by a
// component and stopped when it is disabled or destroyed.
//
//   engine::Routine Blink() {
//       while (true) { co_await engine::Seconds{0.5}; Toggle(); }
//   }
//   StartRoutine(Blink());
#include <coroutine>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Component;

enum class WaitKind {
    None,
    Seconds,
    RealSeconds,
    NextFrame,
    EndOfFrame,
    FixedStep,
    Until,
    UntilWoken
};

// The scheduler's record of one started routine and what it waits for.
struct RoutineTask {
    std::uint64_t id = 0;
    Component* owner = nullptr;
    std::coroutine_handle<> root;
    std::coroutine_handle<> leaf;  // the innermost awaiting coroutine: what resumes
    WaitKind kind = WaitKind::None;
    double until = 0;
    std::int64_t mark = 0;  // frame (or fixed step) in which the wait began
    std::function<bool()> pred;
    bool done = false;
    bool running = false;
    bool stopRequested = false;
};

class Routine {
  public:
    struct promise_type {
        RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    // Awaiting a routine runs it inside the caller and resumes the caller when it ends.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

    Handle Release() {
        auto h = h_;
        h_ = {};
        return h;
    }
    bool Valid() const { return static_cast<bool>(h_); }

  private:
    Handle h_;
};

// Awaitables.
struct Seconds {  // scaled game time
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct RealSeconds {  // unscaled time
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct EndOfFrame {  // after this frame was drawn
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct FixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
// GCC 12 may destroy a temporary of a co_await expression twice. So this awaiter keeps
// its predicate on the heap (it is trivially destructible itself), and the predicate
// must be too: capture pointers and numbers, not strings or containers.
class Until {
  public:
    template <typename F>
    Until(F pred) : Until(std::move(pred), WaitKind::Until) {}
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}

  protected:
    template <typename F>
    Until(F pred, WaitKind kind, double wakeAt = 0)
        : box_(new std::function<bool()>(std::move(pred))), kind_(kind), wakeAt_(wakeAt) {
        static_assert(std::is_trivially_destructible_v<F>,
                      "Until: capture only pointers and plain values (see the note above)");
    }

  private:
    std::function<bool()>* box_;
    WaitKind kind_;
    double wakeAt_;
};
// Like Until, but checked only in frames that run anyway, so it keeps no frame
// running: whatever makes the predicate true must wake the loop (Backend::Wake), as the
// network thread does when a message arrives. With `wakeAt` (game time, as Time::time())
// frames run from then on too, for a predicate that also watches the clock.
class UntilWoken : public Until {
  public:
    template <typename F>
    UntilWoken(F pred, double wakeAt = std::numeric_limits<double>::infinity())
        : Until(std::move(pred), WaitKind::UntilWoken, wakeAt) {}
};

// Names a started routine; awaiting it waits until it has ended or been stopped.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool Running() const;
    bool await_ready() const { return !Running(); }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Runs routines. One per engine.
class Scheduler {
  public:
    ~Scheduler();
    RoutineHandle Start(Component* owner, Routine r);
    void Stop(RoutineHandle h);
    void StopAll(Component* owner);
    bool Running(std::uint64_t id) const;
    std::size_t Count() const;
    // Real seconds until a waiting routine must run: 0 for the next frame, infinity when
    // none waits on time or frames. With `why`, one line per routine that needs a frame.
    double NextDueIn(std::vector<std::string>* why = nullptr) const;

    enum class Phase { Update, EndOfFrame, Fixed };
    void Resume(Phase phase);
    void StopEverything();

    std::int64_t fixedStepCount = 0;

  private:
    void Run(RoutineTask& t);
    void Sweep();
    std::vector<std::unique_ptr<RoutineTask>> tasks_;
    std::uint64_t nextId_ = 0;
    bool needSweep_ = false;
    bool inPass_ = false;  // no sweeping while a pass walks the list
};

}  // namespace engine
