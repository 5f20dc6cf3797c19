/*
 * Runs the frame loop over a tree of objects and decides when that tree may change. Tick passes
 * input to the pressed, dragged or focused widget, calls component hooks from cached lists,
 * resumes routines, advances tweens, presents a draw list, and only then frees objects and
 * switches scenes. Destroy, the scene loads and RestartTo just record a request, so raw pointers
 * to an object stay usable until the frame ends. Drawing and hit testing walk the tree in the same
 * order, so a tap goes to the hit area drawn last.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/Time.h"

namespace engine {
namespace {

// Keeps one failing hook from ending the frame: the error is logged with the component's type and
// the hook's name, and the caller's loop goes on. Only exceptions derived from std::exception are
// caught.
template <typename F>
void Guarded(Component* c, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Exception(c->TypeName() + "." + hook + " failed: " + e.what());
    }
}

// Asks every enabled group from `o` up to its root the question given by `what`. One refusal
// decides, so a group further down cannot lift a ban set above it. A null `o` is allowed.
bool GroupAllows(const Object* o, bool (GroupProvider::*what)() const) {
    for (; o; o = o->Parent())
        for (auto& c : o->Components())
            if (auto* g = dynamic_cast<GroupProvider*>(c.get()); g && c->Enabled())
                if (!(g->*what)()) return false;
    return true;
}

constexpr float kDragThreshold = 12;  // design pixels

}  // namespace

// The root is not live yet: SwitchTo calls MakeLive once the whole scene is built. The returned
// pointer survives growth of roots_, because the vector holds unique_ptrs.
Object* Scene::CreateRoot(const std::string& n) {
    roots_.push_back(std::make_unique<Object>(n, nullptr));
    return roots_.back().get();
}

// Makes this engine the current one, replacing an earlier one, and resets the static Time and
// Input state so nothing carries over from it.
Engine::Engine(Backend* backend) : backend_(backend) {
    current_ = this;
    Time::Reset();
    Input::Reset();
}

Engine::~Engine() {
    // Tear down like a quit: every object goes, surviving ones too.
    for (auto* r : Roots()) DestroyNow(r);
    FlushDestroyed();
    routines_.StopEverything();
    tweens_.Clear();
    // Cleared last, so OnDestroy hooks run above can still reach Engine::Current(), and only if no
    // newer engine has taken the place.
    if (current_ == this) current_ = nullptr;
}

// Queued loads keep pointers into registry_, which push_back may move, so register scenes before
// queueing any load.
void Engine::RegisterScene(const std::string& name, int buildIndex, SceneBuilder builder) {
    registry_.push_back({name, buildIndex, std::move(builder)});
}

// With duplicate names the scene registered first is found; the overload for build indices works
// the same way.
const Engine::Registered* Engine::Lookup(const std::string& name) const {
    for (auto& r : registry_)
        if (r.name == name) return &r;
    return nullptr;
}
const Engine::Registered* Engine::Lookup(int index) const {
    for (auto& r : registry_)
        if (r.index == index) return &r;
    return nullptr;
}
bool Engine::HasScene(const std::string& name) const {
    return Lookup(name) != nullptr;
}
bool Engine::HasScene(int index) const {
    return Lookup(index) != nullptr;
}

// A direct load is stored with a null op, which is how Tick and ProcessPendingLoads tell it from a
// background one. It also empties the queue: after LoadScene(1) and LoadScene(2) in one frame,
// only scene 2 is built, and handles of dropped background loads no longer advance.
std::shared_ptr<AsyncOperation> Engine::QueueLoad(const Registered* r, bool async) {
    if (!r) return nullptr;
    auto op = std::make_shared<AsyncOperation>();
    if (!async) pending_.clear();  // a direct load wins over background ones
    pending_.push_back({r, async ? op : nullptr, nullptr});
    return op;
}

bool Engine::LoadScene(const std::string& name) {
    if (!Lookup(name)) {
        Log::Error("no scene named '" + name + "'");
        return false;
    }
    QueueLoad(Lookup(name), false);
    return true;
}
bool Engine::LoadScene(int index) {
    if (!Lookup(index)) {
        Log::Error("no scene with build index " + std::to_string(index));
        return false;
    }
    QueueLoad(Lookup(index), false);
    return true;
}
// An unknown name is logged and gives a null handle, so check the result before reading its
// progress.
std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
    if (!Lookup(name)) Log::Error("no scene named '" + name + "'");
    return QueueLoad(Lookup(name), true);
}
std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int index) {
    if (!Lookup(index)) Log::Error("no scene with build index " + std::to_string(index));
    return QueueLoad(Lookup(index), true);
}

// Handles only the front of the queue, once per tick, so a held load also holds those behind it.
// The builder runs right here, within the tick, while the old scene is still live. If activation
// is held, the built scene waits in the entry at progress 0.9 and later ticks skip the building;
// otherwise the switch follows at once.
void Engine::ProcessPendingLoads() {
    if (pending_.empty()) return;
    auto& p = pending_.front();
    if (!p.built) {
        p.built = std::make_unique<Scene>();
        p.built->name = p.scene->name;
        p.built->buildIndex = p.scene->index;
        p.scene->builder(*p.built);
        if (p.op) {
            p.op->progress = 0.9f;
            if (!p.op->allowSceneActivation) return;
        }
    }
    if (p.op && !p.op->allowSceneActivation) return;
    // `p` refers into pending_, so what is needed is taken out before the erase. Erasing before
    // SwitchTo also means that a load queued by an OnDestroy hook during the switch stays in the
    // queue for a later tick.
    auto built = std::move(p.built);
    auto op = p.op;
    pending_.erase(pending_.begin());
    SwitchTo(std::move(built));
    if (op) {
        op->progress = 1;
        op->isDone = true;
    }
}

// The old scene is torn down completely before the new roots move in. Only roots are checked for
// survive_; those kept join the survivors of earlier switches.
void Engine::SwitchTo(std::unique_ptr<Scene> scene) {
    // Survivors move out of the old scene; everything else is destroyed.
    auto old = std::move(active_.roots_);
    active_.roots_.clear();
    for (auto& r : old)
        if (r && r->survive_ && !r->destroyed_) survivors_.push_back(std::move(r));
    for (auto& r : old)
        if (r) {
            Object* raw = r.get();
            active_.roots_.push_back(std::move(r));  // so DestroyNow finds it
            DestroyNow(raw);
        }
    FlushDestroyed();
    // Name and index change together with the roots and before MakeLive, so code run from there
    // already sees the new scene as active.
    active_.roots_ = std::move(scene->roots_);
    active_.name = scene->name;
    active_.buildIndex = scene->buildIndex;
    // Indexed, with the size read on every pass, because CreateObject appends to this same vector
    // and would invalidate the iterators of a range loop.
    for (size_t i = 0; i < active_.roots_.size(); ++i) active_.roots_[i]->MakeLive();
    MarkDirty();
    sceneJustLoaded_ = true;
}

Object* Engine::CreateObject(const std::string& name) {
    active_.roots_.push_back(std::make_unique<Object>(name, nullptr));
    Object* o = active_.roots_.back().get();
    o->MakeLive();
    MarkDirty();
    return o;
}

// The object is marked at once but stays in memory until FlushDestroyed. Null and repeated calls
// do nothing.
void Engine::Destroy(Object* o) {
    if (!o || o->destroyed_) return;
    o->MarkDestroyed();
    toDestroy_.push_back(o);
    MarkDirty();
}

// Queues only: the caller must follow with FlushDestroyed. Unlike Destroy it also accepts an
// object already marked, and the search keeps it from being queued, and so freed, twice.
void Engine::DestroyNow(Object* o) {
    if (!o) return;
    if (!o->destroyed_) o->MarkDestroyed();
    if (std::find(toDestroy_.begin(), toDestroy_.end(), o) == toDestroy_.end())
        toDestroy_.push_back(o);
}

void Engine::FlushDestroyed() {
    // An OnDestroy hook may call Destroy and append here, so the loop goes by index and finishes
    // the newcomers in the same pass. The pointer is copied out because the vector may move.
    for (size_t i = 0; i < toDestroy_.size(); ++i) {
        Object* o = toDestroy_[i];
        // Disable the subtree (OnDisable, routines stop), then OnDestroy, children first.
        std::function<void(Object*)> finish = [&](Object* x) {
            for (auto& ch : x->children_) finish(ch.get());
            for (auto& c : x->components_) {
                c->DoDisable();
                if (c->awoken_ && !c->destroyed_) {
                    // Set before the hook runs, so the component already counts as destroyed while
                    // its own OnDestroy is working. A component that never awoke gets no
                    // OnDestroy.
                    c->destroyed_ = true;
                    Guarded(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
                }
                c->destroyed_ = true;
                routines_.StopAll(c.get());
                tweens_.Kill(c.get());
                // The pointer and keyboard state holds raw pointers. Each must be dropped before
                // its component is freed, or the next input event would call into freed memory.
                // Focus lost this way sends no OnFocusLost.
                if (pressed_ && dynamic_cast<PointerTarget*>(c.get()) == pressed_)
                    pressed_ = nullptr;
                if (dragging_ && dynamic_cast<PointerTarget*>(c.get()) == dragging_)
                    dragging_ = nullptr;
                if (focus_ && dynamic_cast<KeyboardTarget*>(c.get()) == focus_) focus_ = nullptr;
            }
            tweens_.KillOwnedBy(x);
            tweens_.Kill(x);
            if (pressedObject_ == x) pressedObject_ = nullptr;
            x->activeInHierarchy_ = false;
        };
        finish(o);
        auto erase = [o](std::vector<std::unique_ptr<Object>>& v) {
            auto it = std::find_if(v.begin(), v.end(), [o](auto& p) { return p.get() == o; });
            if (it == v.end()) return false;
            auto keep = std::move(*it);  // delete after erasing, so the vector stays sound
            v.erase(it);
            keep.reset();
            return true;
        };
        // The owner is the parent if there is one, else the active scene, else the survivors;
        // erasing from the owner's vector is what frees the object.
        if (o->parent_)
            erase(o->parent_->children_);
        else if (!erase(active_.roots_))
            erase(survivors_);
    }
    toDestroy_.clear();
}

Object* Engine::Find(const std::string& path) const {
    if (path.empty()) return nullptr;
    if (path.rfind("//", 0) == 0) {
        std::string name = path.substr(2);
        for (auto* r : Roots())
            if (auto* f = r->FindDeep(name)) return f;
        return nullptr;
    }
    if (path[0] == '@') {
        std::string cls = path.substr(1);
        // Depth first, an object before its children. The type name must match exactly, and a
        // disabled component counts too. An inactive object ends the search of its whole branch.
        std::function<Object*(Object*)> walk = [&](Object* o) -> Object* {
            if (!o->ActiveInHierarchy() || o->Destroyed()) return nullptr;
            for (auto& c : o->Components())
                if (c->TypeName() == cls) return o;
            for (auto& ch : o->Children())
                if (auto* f = walk(ch.get())) return f;
            return nullptr;
        };
        for (auto* r : Roots())
            if (auto* f = walk(r)) return f;
        return nullptr;
    }
    auto slash = path.find('/');
    std::string first = path.substr(0, slash);
    // Several roots may share a name, so a miss under one goes on to the next. For "A/B" the first
    // part is "A" and the rest "B": if the first root "A" has no "B", the second "A" is tried.
    for (auto* r : Roots()) {
        if (r->Destroyed() || r->Name() != first) continue;
        if (slash == std::string::npos) return r;
        if (auto* f = r->Find(path.substr(slash + 1))) return f;
    }
    return nullptr;
}

Object* Engine::FindWithTag(const std::string& tag) const {
    auto all = FindAllWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

// The order is survivors first, then the active scene, each root depth first; FindWithTag relies
// on it by taking the front. Inactive branches are left out.
std::vector<Object*> Engine::FindAllWithTag(const std::string& tag) const {
    std::vector<Object*> out;
    std::function<void(Object*)> walk = [&](Object* o) {
        if (!o->ActiveInHierarchy() || o->Destroyed()) return;
        if (o->Tag() == tag) out.push_back(o);
        for (auto& ch : o->Children()) walk(ch.get());
    };
    for (auto* r : Roots()) walk(r);
    return out;
}

// Returns a copy, so callers may create or destroy roots while looping over it; roots added
// meanwhile are not in it.
std::vector<Object*> Engine::Roots() const {
    std::vector<Object*> out;
    for (auto& r : survivors_) out.push_back(r.get());
    for (auto& r : active_.roots_) out.push_back(r.get());
    return out;
}

// Puts an object's components before those of its children, which sets the order in which hooks
// are called. An object that is inactive, destroyed or not yet live hides its whole branch.
void Engine::CollectComponents(Object* o, std::vector<Component*>& out) const {
    if (!o->activeInHierarchy_ || o->destroyed_ || !o->live_) return;
    for (auto& c : o->components_)
        if (c->enabled_ && !c->destroyed_) out.push_back(c.get());
    for (auto& ch : o->children_) CollectComponents(ch.get(), out);
}

// The lists hold raw pointers and are rebuilt only when treeVersion_ has moved, so whatever adds,
// frees, enables or reorders components must call NoteTreeChange. The version starts at 1 and
// collectedVersion_ at 0, so the first call always collects.
void Engine::RefreshComponents() {
    if (collectedVersion_ == treeVersion_) return;
    collectedVersion_ = treeVersion_;
    live_.clear();
    updaters_.clear();
    fixed_.clear();
    for (auto* r : Roots()) CollectComponents(r, live_);
    for (auto* c : live_) {
        if (c->hooks_ & (Component::kUpdateHook | Component::kLateUpdateHook))
            updaters_.push_back(c);
        if (c->hooks_ & Component::kFixedUpdateHook) fixed_.push_back(c);
    }
}

// Removes components whose hook bits were cleared since the last rebuild, without walking the tree
// again. Call it after a loop over the list, not within one. With two bits given, a component
// stays while it has either.
void Engine::DropHookless(std::vector<Component*>& list, std::uint8_t hooks) {
    std::erase_if(list, [hooks](Component* c) { return (c->hooks_ & hooks) == 0; });
}

// Takes the smallest of all the waits, with negative ones raised to 0. A queued load counts as 0
// even while its activation is held, so the loop keeps ticking until it is allowed.
double Engine::NextDueIn(std::vector<std::string>* why) {
    constexpr double never = std::numeric_limits<double>::infinity();
    double due = never;
    auto need = [&](double d, const std::string& what) {
        d = std::max(d, 0.0);
        due = std::min(due, d);
        if (why && d < never) why->push_back(what + " in " + std::to_string(d) + " s");
    };
    if (dirty_ || alwaysRedraw_) need(0, "a redraw");
    if (!pending_.empty() || restartPending_) need(0, "a scene load");
    if (startedVersion_ != treeVersion_) need(0, "a changed tree (components to start)");
    if (tweens_.Count() > 0) need(0, std::to_string(tweens_.Count()) + " tweens");
    RefreshComponents();
    auto ask = [&](Component* c) {
        const double d = c->UpdateDueIn();
        // Without `why`, only a wait that lowers `due` matters, so the path string is not built
        // for the others: with 0.5 s found, a component due in 2 s is passed over. With `why`,
        // every finite wait is listed.
        if (d < due || (why && d < never)) need(d, c->TypeName() + " of " + c->object()->Path());
    };
    // These tests must match the ones in Tick. If they were stricter here, the loop could sleep
    // while a component still had an Update to run.
    for (auto* c : updaters_)
        if (c->started_ && (c->hooks_ & (Component::kUpdateHook | Component::kLateUpdateHook)) &&
            c->WantsUpdate() && c->IsActiveAndEnabled())
            ask(c);
    for (auto* c : fixed_)
        if ((c->hooks_ & Component::kFixedUpdateHook) && c->IsActiveAndEnabled()) ask(c);
    due = std::min(due, routines_.NextDueIn(why));
    return due;
}

void Engine::SkipIdle(double seconds) {
    Time::Skip(seconds);
}

void Engine::Tick(double realDelta, const std::vector<InputEvent>& events) {
    // SwitchTo sets this at the end of a tick, so it can be read between that tick and the next.
    sceneJustLoaded_ = false;
    Time::BeginFrame(realDelta);
    Input::BeginFrame();
    for (auto& e : events) {
        switch (e.kind) {
            case InputKind::PointerDown:
            case InputKind::PointerUp:
            case InputKind::PointerMove:
                DispatchPointer(e);
                break;
            case InputKind::Back:
                Input::back_ = Input::key_ = true;
                break;
            case InputKind::Text:
                Input::key_ = true;
                Input::typed_ += e.text;
                if (focus_) focus_->OnText(e.text);
                break;
            case InputKind::Backspace:
                Input::key_ = true;
                if (focus_) focus_->OnBackspace();
                break;
            case InputKind::Enter:
                Input::key_ = true;
                if (focus_) focus_->OnEnter();
                break;
            case InputKind::Quit:
                RequestQuit();
                break;
            case InputKind::Pause:
                NotifyPause(e.flag);
                break;
            case InputKind::Focus:
                NotifyFocus(e.flag);
                break;
            case InputKind::Resize:
                // BuildDrawList and HitTest work out the layout afresh each time, so a new size
                // needs only a redraw.
                MarkDirty();
                break;
        }
    }

    // Fixed steps run at their own rate whatever the frame rate; a long stall
    // catches up at most one second.
    const double fixed = Time::fixedDeltaTime() > 0 ? Time::fixedDeltaTime() : 0.02;
    // Time left over from earlier frames is carried along. A step that is not positive was
    // replaced by 0.02 above, since with a step of 0 the loop below would never end.
    fixedAccumulator_ = std::min(fixedAccumulator_ + Time::deltaTime(), 1.0 + fixed);
    fixedStepsLastFrame_ = 0;
    // With a step of 0.02, a frame of 0.05 s runs 2 steps and leaves 0.01; the next 0.05 s makes
    // 0.06 and runs 3. The small tolerance keeps rounding from pushing a step that is just due
    // into the next frame.
    while (fixedAccumulator_ + 1e-9 >= fixed) {
        fixedAccumulator_ -= fixed;
        ++fixedStepsLastFrame_;
        RefreshComponents();
        for (auto* c : fixed_)
            if (c->IsActiveAndEnabled()) Guarded(c, "FixedUpdate", [&] { c->FixedUpdate(); });
        DropHookless(fixed_, Component::kFixedUpdateHook);
        ++routines_.fixedStepCount;
        routines_.Resume(Scheduler::Phase::Fixed);
    }

    RefreshComponents();
    // Unstarted components are looked for only after a tree change. The version is noted before
    // the Start calls, so a change made by one of them triggers another look next frame.
    if (startedVersion_ != treeVersion_) {
        // Components that Start adds start in the next frame, as before.
        startedVersion_ = treeVersion_;
        for (auto* c : live_)
            if (!c->started_ && c->IsActiveAndEnabled()) {
                // Set before the call, so a Start that throws is not tried again every frame.
                c->started_ = true;
                Guarded(c, "Start", [&] { c->Start(); });
            }
    }
    for (auto* c : updaters_)
        if (c->started_ && (c->hooks_ & Component::kUpdateHook) && c->WantsUpdate() &&
            c->IsActiveAndEnabled())
            Guarded(c, "Update", [&] { c->Update(); });
    routines_.Resume(Scheduler::Phase::Update);
    tweens_.Advance(Time::deltaTime(), Time::unscaledDeltaTime());
    // Picks up what Update, routines and tweens changed. Components added since then are in the
    // list now, but the started_ test keeps LateUpdate from them until they have had Start.
    RefreshComponents();
    for (auto* c : updaters_)
        if (c->started_ && (c->hooks_ & Component::kLateUpdateHook) && c->WantsUpdate() &&
            c->IsActiveAndEnabled())
            Guarded(c, "LateUpdate", [&] { c->LateUpdate(); });
    DropHookless(updaters_, Component::kUpdateHook | Component::kLateUpdateHook);

    // A scene that a direct load replaces at the end of this frame is not worth drawing.
    const bool leaving = !pending_.empty() && !pending_.front().op;
    // When drawing is deferred or skipped, dirty_ stays set and a later frame draws the change. It
    // is cleared before presenting, so a change marked meanwhile is not lost.
    if ((dirty_ || alwaysRedraw_) && !deferDrawing_ && !leaving) {
        dirty_ = false;
        backend_->Present(BuildDrawList());
        ++presented_;
    }
    routines_.Resume(Scheduler::Phase::EndOfFrame);
    FlushDestroyed();

    // Drops queued loads and empties the tree before the builder runs, unlike a normal load, which
    // builds first. ProcessPendingLoads below then builds and activates the scene in this same
    // tick.
    if (restartPending_) {
        restartPending_ = false;
        pending_.clear();
        for (auto* r : Roots()) {
            r->survive_ = false;
            DestroyNow(r);
        }
        FlushDestroyed();
        survivors_.clear();
        if (auto* r = Lookup(restartIndex_)) QueueLoad(r, false);
    }
    ProcessPendingLoads();
}

// Only notes the request; the last call in a frame wins.
void Engine::RestartTo(int buildIndex) {
    restartPending_ = true;
    restartIndex_ = buildIndex;
}

// focus_ moves before the old target hears of it, so that target already sees itself without
// focus. Null takes the focus away from everyone.
void Engine::SetKeyboardFocus(KeyboardTarget* t) {
    if (focus_ == t) return;
    auto* old = focus_;
    focus_ = t;
    if (old) old->OnFocusLost();
    MarkDirty();
}

// A press picks the target, moves may turn it into a drag, and the release ends in either a drag
// end or a possible click. pressed_, pressedObject_ and dragging_ carry the gesture from one event
// to the next.
void Engine::DispatchPointer(const InputEvent& e) {
    Vec2 pos{e.x, e.y};
    Input::pos_ = pos;
    auto targetOf = [&](Object* hit, PointerTarget** out, Object** owner) {
        *out = nullptr;
        *owner = nullptr;
        // Climbs from the object hit to the nearest one with an active pointer target, so a tap on
        // a label inside a button reaches the button.
        for (Object* o = hit; o; o = o->Parent())
            for (auto& c : o->Components())
                if (auto* t = dynamic_cast<PointerTarget*>(c.get()); t && c->IsActiveAndEnabled()) {
                    *out = t;
                    *owner = o;
                    return;
                }
    };
    switch (e.kind) {
        case InputKind::PointerDown: {
            Input::down_ = Input::held_ = true;
            pressPos_ = lastPos_ = pos;
            dragging_ = nullptr;
            Object* hit = HitTest(pos.x, pos.y);
            targetOf(hit, &pressed_, &pressedObject_);
            KeyboardTarget* kt = nullptr;
            if (pressedObject_)
                for (auto& c : pressedObject_->Components())
                    if (auto* k = dynamic_cast<KeyboardTarget*>(c.get())) kt = k;
            // Pressing something without a keyboard target passes null here, which ends the
            // current text entry.
            SetKeyboardFocus(kt);
            // If a group forbids the press, pressed_ is cleared but pressedObject_ stays, so a
            // drag can still be looked for from there.
            if (pressed_ && GroupAllows(pressedObject_, &GroupProvider::GroupInteractable))
                pressed_->OnPointerDown(pos);
            else
                pressed_ = nullptr;
            break;
        }
        case InputKind::PointerMove: {
            Vec2 delta = pos - lastPos_;
            lastPos_ = pos;
            if (!Input::held_) break;
            if (!dragging_ && pressedObject_) {
                float dx = pos.x - pressPos_.x, dy = pos.y - pressPos_.y;
                // Until the pointer is more than the threshold from the press point, the gesture
                // can still be a click. Beyond it, the nearest target upwards that wants drags
                // takes over, so a list can scroll from a press on a button inside it.
                if (std::sqrt(dx * dx + dy * dy) > kDragThreshold) {
                    for (Object* o = pressedObject_; o && !dragging_; o = o->Parent())
                        for (auto& c : o->Components())
                            if (auto* t = dynamic_cast<PointerTarget*>(c.get());
                                t && t->WantsDrag() && c->IsActiveAndEnabled()) {
                                dragging_ = t;
                                break;
                            }
                    if (dragging_) {
                        dragging_->OnBeginDrag(pressPos_);
                        // The first drag step covers the whole way from the press, so the distance
                        // used up by the threshold is not lost. Pressed at x 100 and moved to 108,
                        // nothing happens; at 115 the drag starts with a delta of 15, not 7.
                        delta = pos - pressPos_;
                    }
                }
            }
            if (dragging_) dragging_->OnDrag(pos, delta);
            break;
        }
        case InputKind::PointerUp: {
            Input::held_ = false;
            Input::up_ = true;
            // A drag rules out the click. The pressed target still gets its OnPointerUp so it can
            // undo its pressed look, unless it is itself the one dragged, which gets only
            // OnEndDrag.
            if (dragging_) {
                dragging_->OnEndDrag(pos);
                if (pressed_ && pressed_ != dragging_) pressed_->OnPointerUp(pos);
            } else if (pressed_) {
                pressed_->OnPointerUp(pos);
                PointerTarget* now = nullptr;
                Object* owner = nullptr;
                targetOf(HitTest(pos.x, pos.y), &now, &owner);
                // A click needs the release to land on the same target as the press; sliding off
                // before letting go cancels it.
                if (now == pressed_ && pressedObject_ && pressedObject_->ActiveInHierarchy())
                    pressed_->OnPointerClick(pos);
            }
            pressed_ = nullptr;
            dragging_ = nullptr;
            pressedObject_ = nullptr;
            break;
        }
        default:
            break;
    }
}

namespace {
// The stable sort keeps roots of equal order as Roots() gave them, survivors first. Higher orders
// come later and so lie on top, in drawing and in hit testing alike.
std::vector<Object*> SortedRoots(const std::vector<Object*>& roots) {
    std::vector<Object*> out = roots;
    std::stable_sort(out.begin(), out.end(),
                     [](Object* a, Object* b) { return a->SortingOrder() < b->SortingOrder(); });
    return out;
}
}  // namespace

DrawList Engine::BuildDrawList() const {
    DrawList list;
    std::function<void(const Object*, RectF, RectF, float, float, bool, RectF)> draw =
        [&](const Object* o, RectF pl, RectF pw, float rot, float alpha, bool clipped, RectF clip) {
            if (!o->ActiveInHierarchy() || o->Destroyed()) return;
            RectF layout = o->LayoutIn(pl);
            RectF world = o->WorldIn(layout, pl, pw);
            float r = rot + o->Rect().rotationZ;
            for (auto& c : o->Components())
                if (auto* g = dynamic_cast<GroupProvider*>(c.get()); g && c->Enabled())
                    alpha *= g->GroupAlpha();
            if (alpha <= 0.001f) return;
            DrawContext ctx{world, r, alpha, clipped, clip};
            for (auto& c : o->Components())
                if (auto* d = dynamic_cast<Drawable*>(c.get()); d && c->Enabled())
                    d->Draw(ctx, list);
            // Done after the object's own drawing: its rectangle clips its children, not itself.
            // Nested clips shrink to their overlap.
            for (auto& c : o->Components())
                if (auto* cp = dynamic_cast<ClipProvider*>(c.get());
                    cp && c->Enabled() && cp->ClipsChildren()) {
                    clip = clipped ? Intersect(clip, world) : world;
                    clipped = true;
                }
            for (auto& ch : o->Children()) draw(ch.get(), layout, world, r, alpha, clipped, clip);
        };
    RectF screen = Object::ScreenRect();
    for (auto* r : SortedRoots(Roots())) draw(r, screen, screen, 0, 1, false, {});
    return list;
}

// Tests only the centre point. A hit on `o` or below it ends in the first loop, one on an ancestor
// in the second; when nothing is hit, the null falls through to the last return.
Object* Engine::CoverOf(const Object& o) const {
    const RectF r = o.WorldRect();
    Object* hit = HitTest(r.x + r.w / 2, r.y + r.h / 2);
    for (const Object* p = hit; p; p = p->Parent())
        if (p == &o) return nullptr;
    for (const Object* p = &o; p; p = p->Parent())
        if (p == hit) return nullptr;
    return hit;
}

// Visits everything and lets each later match replace the earlier one, since later means drawn
// above. An enabled group that does not block raycasts takes its whole branch out of the test.
Object* Engine::HitTest(float x, float y) const {
    Object* hit = nullptr;
    std::function<void(Object*, RectF, RectF, bool, RectF)> walk =
        [&](Object* o, RectF pl, RectF pw, bool clipped, RectF clip) {
            if (!o->ActiveInHierarchy() || o->Destroyed()) return;
            for (auto& c : o->Components())
                if (auto* g = dynamic_cast<GroupProvider*>(c.get());
                    g && c->Enabled() && !g->GroupBlocksRaycasts())
                    return;
            RectF layout = o->LayoutIn(pl);
            RectF world = o->WorldIn(layout, pl, pw);
            bool inside = world.Contains(x, y) && (!clipped || clip.Contains(x, y));
            if (inside)
                for (auto& c : o->Components())
                    if (auto* d = dynamic_cast<Drawable*>(c.get());
                        d && c->Enabled() && d->RaycastTarget())
                        hit = o;  // later (drawn above) wins
            for (auto& c : o->Components())
                if (auto* cp = dynamic_cast<ClipProvider*>(c.get());
                    cp && c->Enabled() && cp->ClipsChildren()) {
                    clip = clipped ? Intersect(clip, world) : world;
                    clipped = true;
                }
            // Children are visited even when the point is outside this object, as they may reach
            // beyond its rectangle; only a clip limits them.
            for (auto& ch : o->Children()) walk(ch.get(), layout, world, clipped, clip);
        };
    RectF screen = Object::ScreenRect();
    for (auto* r : SortedRoots(Roots())) walk(r, screen, screen, false, {});
    return hit;
}

// Collects its own list instead of using live_, so a handler that changes the tree cannot disturb
// the loop. The focus and quit notices do the same.
void Engine::NotifyPause(bool paused) {
    std::vector<Component*> comps;
    for (auto* r : Roots()) CollectComponents(r, comps);
    for (auto* c : comps) Guarded(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
}
void Engine::NotifyFocus(bool focused) {
    std::vector<Component*> comps;
    for (auto* r : Roots()) CollectComponents(r, comps);
    for (auto* c : comps) Guarded(c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
}
// RequestQuit only sets a flag and does not come here; whoever acts on the flag has to call this.
void Engine::NotifyQuit() {
    std::vector<Component*> comps;
    for (auto* r : Roots()) CollectComponents(r, comps);
    for (auto* c : comps) Guarded(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
}

}  // namespace engine
