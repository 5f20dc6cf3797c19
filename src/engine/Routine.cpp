/*
 * Runs coroutines as tasks that are resumed in phases. Start takes over a routine's frame and runs
 * it to its first wait; an awaitable then records in the task what to wait for, and Resume tests
 * that record in each pass and continues the leaf coroutine once it is met. Awaiting another
 * routine moves the leaf down to the child, and the child's end moves it back up. Stopping and
 * finishing set flags; Sweep destroys the frames, but not during a pass or while the routine
 * itself runs.
 */
#include "engine/Routine.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

// Called when a coroutine has run to its end. A child hands control straight back to its waiting
// parent, which becomes the leaf again; a root has no continuation, so it marks the task done and
// control returns to Run.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        if (p.task) p.task->leaf = p.continuation;
        return p.continuation;
    }
    if (p.task) p.task->done = true;
    return std::noop_coroutine();
}

// The exception ends here: after the log entry the coroutine goes on to its final suspend, so a
// parent awaiting it resumes as after a normal end.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Exception(std::string("routine failed: ") + e.what());
    } catch (...) {
        Log::Exception("routine failed with an unknown exception");
    }
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    auto* task = parent.promise().task;
    h_.promise().task = task;
    h_.promise().continuation = parent;
    if (task) task->leaf = h_;
    return h_;
}

namespace {
// Resets pred as well, so awaiters that need a predicate must set it after this call.
void SetWait(Routine::Handle h, WaitKind kind, double until = 0) {
    auto* t = h.promise().task;
    if (!t) return;
    t->leaf = h;
    t->kind = kind;
    t->until = until;
    t->pred = nullptr;
    t->mark = Time::frameCount();
}
}  // namespace

void Seconds::await_suspend(Routine::Handle h) const noexcept {
    SetWait(h, WaitKind::Seconds, Time::time() + seconds);
}
void RealSeconds::await_suspend(Routine::Handle h) const noexcept {
    SetWait(h, WaitKind::RealSeconds, Time::unscaledTime() + seconds);
}
void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    SetWait(h, WaitKind::NextFrame);
}
void EndOfFrame::await_suspend(Routine::Handle h) const noexcept {
    SetWait(h, WaitKind::EndOfFrame);
}
void FixedStep::await_suspend(Routine::Handle h) const noexcept {
    SetWait(h, WaitKind::FixedStep);
    // The fixed phase compares mark with the step counter, so the frame number stored by SetWait
    // is replaced.
    if (auto* t = h.promise().task; t && Engine::Current())
        t->mark = Engine::Current()->Routines().fixedStepCount;
}
void Until::await_suspend(Routine::Handle h) noexcept {
    SetWait(h, kind_, wakeAt_);
    std::unique_ptr<std::function<bool()>> owned(box_);
    box_ = nullptr;
    if (auto* t = h.promise().task) t->pred = std::move(*owned);
}

bool RoutineHandle::Running() const {
    return id != 0 && Engine::Current() && Engine::Current()->Routines().Running(id);
}
void RoutineHandle::await_suspend(Routine::Handle h) const noexcept {
    SetWait(h, WaitKind::Until);
    auto id_ = id;
    if (auto* t = h.promise().task) t->pred = [id_] { return !RoutineHandle{id_}.Running(); };
}

Scheduler::~Scheduler() {
    StopEverything();
}

RoutineHandle Scheduler::Start(Component* owner, Routine r) {
    if (!r.Valid()) return {};
    auto h = r.Release();
    auto task = std::make_unique<RoutineTask>();
    task->id = ++nextId_;
    task->owner = owner;
    task->root = h;
    task->leaf = h;
    h.promise().task = task.get();
    // The reference stays good even if the routine starts others and tasks_ grows, because each
    // task has its own heap block.
    RoutineTask& t = *task;
    tasks_.push_back(std::move(task));
    Run(t);  // a routine runs to its first wait at once
    return RoutineHandle{t.id};
}

void Scheduler::Run(RoutineTask& t) {
    if (t.done || t.stopRequested) return;
    t.kind = WaitKind::None;
    t.running = true;
    t.leaf.resume();
    t.running = false;
    if (t.done || t.stopRequested) needSweep_ = true;
}

void Scheduler::Stop(RoutineHandle h) {
    for (auto& t : tasks_)
        if (t->id == h.id) {
            t->stopRequested = true;
            needSweep_ = true;
        }
    Sweep();
}

void Scheduler::StopAll(Component* owner) {
    bool any = false;
    for (auto& t : tasks_)
        if (t->owner == owner && !t->stopRequested) {
            t->stopRequested = true;
            any = true;
        }
    if (any) {
        needSweep_ = true;
        Sweep();
    }
}

void Scheduler::StopEverything() {
    for (auto& t : tasks_) t->stopRequested = true;
    needSweep_ = true;
    Sweep();
}

bool Scheduler::Running(std::uint64_t id) const {
    for (auto& t : tasks_)
        if (t->id == id) return !t->done && !t->stopRequested;
    return false;
}

std::size_t Scheduler::Count() const {
    std::size_t n = 0;
    for (auto& t : tasks_) n += (!t->done && !t->stopRequested);
    return n;
}

double Scheduler::NextDueIn(std::vector<std::string>* why) const {
    constexpr double never = std::numeric_limits<double>::infinity();
    double due = never;
    for (auto& t : tasks_) {
        if (t->done || t->stopRequested) continue;
        double d = 0;
        switch (t->kind) {
            case WaitKind::Seconds:
            case WaitKind::UntilWoken:  // its wake time, if any
                // Game time left is converted to real time: with until 12, time 10 and scale 0.5
                // the result is 4 s. At scale 0 game time stands still, so the wait has no due
                // time.
                d = Time::timeScale() > 0 && t->until < never
                        ? (t->until - Time::time()) / Time::timeScale()
                        : never;
                break;
            case WaitKind::RealSeconds:
                d = t->until - Time::unscaledTime();
                break;
            default:  // frames, fixed steps and polled predicates
                break;
        }
        d = std::max(d, 0.0);
        due = std::min(due, d);
        if (why && d < never) {
            const std::string owner = t->owner ? t->owner->TypeName() : std::string("?");
            why->push_back("routine of " + owner + " in " + std::to_string(d) + " s");
        }
    }
    return due;
}

void Scheduler::Sweep() {
    if (!needSweep_ || inPass_) return;
    // A running routine cannot be destroyed from inside itself; it goes once it suspends.
    std::vector<std::unique_ptr<RoutineTask>> dead;
    auto it = std::stable_partition(tasks_.begin(), tasks_.end(), [](auto& t) {
        // A task that is still running stays in the list, and the flag is worked out again below
        // so that a later sweep takes it.
        return !((t->done || t->stopRequested) && !t->running);
    });
    // Dead tasks leave tasks_ before their frames are destroyed, since destructors of a routine's
    // locals may call back into the scheduler.
    for (auto i = it; i != tasks_.end(); ++i) dead.push_back(std::move(*i));
    tasks_.erase(it, tasks_.end());
    needSweep_ = std::any_of(tasks_.begin(), tasks_.end(),
                             [](auto& t) { return t->done || t->stopRequested; });
    // Destroying a frame destroys the awaited children it holds.
    for (auto& t : dead) t->root.destroy();
}

void Scheduler::Resume(Phase phase) {
    const auto frame = Time::frameCount();
    const std::size_t n = tasks_.size();  // routines started during this pass wait for the next
    // A Resume called from inside a routine must not end the outer pass, so only the outermost
    // call clears inPass_ and sweeps.
    const bool outer = !inPass_;
    inPass_ = true;
    for (std::size_t i = 0; i < n && i < tasks_.size(); ++i) {
        RoutineTask& t = *tasks_[i];
        if (t.done || t.stopRequested || t.running) continue;
        bool ready = false;
        switch (t.kind) {
            case WaitKind::Seconds:
                // The frame test makes even a zero wait last: Seconds{0} begun in frame 7 is not
                // ready before frame 8.
                ready = phase == Phase::Update && frame > t.mark && Time::time() >= t.until;
                break;
            case WaitKind::RealSeconds:
                ready = phase == Phase::Update && frame > t.mark && Time::unscaledTime() >= t.until;
                break;
            case WaitKind::NextFrame:
                ready = phase == Phase::Update && frame > t.mark;
                break;
            case WaitKind::Until:
            case WaitKind::UntilWoken:
                ready = phase == Phase::Update && frame > t.mark && (!t.pred || t.pred());
                break;
            case WaitKind::EndOfFrame:
                // No mark is checked, so a wait begun during Update can end in the same frame's
                // EndOfFrame pass; one begun when this pass resumes the routine waits for the
                // next, as a pass visits each task once.
                ready = phase == Phase::EndOfFrame;
                break;

            case WaitKind::FixedStep:
                ready = phase == Phase::Fixed && fixedStepCount > t.mark;
                break;
            case WaitKind::None:
                break;
        }
        if (ready) Run(t);
    }
    if (outer) {
        inPass_ = false;
        Sweep();
    }
}

}  // namespace engine
