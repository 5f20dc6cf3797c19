#pragma once
// The engine: the frame loop, scenes, object lookup, deferred destruction,
// pointer dispatch and the draw list. One engine is current at a time.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Tween.h"

namespace engine {

class Scene {
  public:
    std::string name;
    int buildIndex = -1;
    Object* CreateRoot(const std::string& name);
    const std::vector<std::unique_ptr<Object>>& Roots() const { return roots_; }

  private:
    friend class Engine;
    std::vector<std::unique_ptr<Object>> roots_;
};

// A scene loading in the background. Progress stops at 0.9 while activation is held.
struct AsyncOperation {
    float progress = 0;
    bool allowSceneActivation = true;
    bool isDone = false;
};

class Engine {
  public:
    explicit Engine(Backend* backend);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current() { return current_; }
    Backend& GetBackend() { return *backend_; }
    Scheduler& Routines() { return routines_; }
    Tweens& GetTweens() { return tweens_; }

    // Scenes.
    using SceneBuilder = std::function<void(Scene&)>;
    void RegisterScene(const std::string& name, int buildIndex, SceneBuilder builder);
    bool HasScene(const std::string& name) const;
    bool HasScene(int buildIndex) const;
    // Replaces the active scene at the end of this frame. False if no such scene.
    bool LoadScene(const std::string& name);
    bool LoadScene(int buildIndex);
    // Builds the scene in the background; it replaces the active one once allowed.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    const std::string& ActiveSceneName() const { return active_.name; }
    int ActiveSceneIndex() const { return active_.buildIndex; }

    // Objects. A new root belongs to the active scene.
    Object* CreateObject(const std::string& name);
    void Destroy(Object* o);  // at the end of the frame
    // "A/B/C" from a root (inactive objects too), "//Name" for the first active object
    // of that name anywhere, "@Class" for the first active object with such a component.
    Object* Find(const std::string& path) const;
    Object* FindWithTag(const std::string& tag) const;
    std::vector<Object*> FindAllWithTag(const std::string& tag) const;
    std::vector<Object*> Roots() const;  // survivors first, then the active scene's

    // One frame: input, fixed steps, Start/Update, routines, tweens, LateUpdate,
    // drawing (when something changed), end of frame, destruction, scene switch.
    void Tick(double realDelta, const std::vector<InputEvent>& events = {});
    int FixedStepsLastFrame() const { return fixedStepsLastFrame_; }
    // Real seconds until the next frame has work: 0 when something runs every frame (a
    // component's Update, a tween, a routine waiting on frames, a redraw or scene load),
    // the earliest timed routine or component, else infinity. The loop may sleep that
    // long (still waking for input and messages). With `why`, what keeps it awake.
    double NextDueIn(std::vector<std::string>* why = nullptr);
    // Time the loop slept through with nothing due; call before the next Tick.
    void SkipIdle(double seconds);
    // Anything that changes which components a frame calls: objects, activity, order.
    static void NoteTreeChange() { ++treeVersion_; }
    // A scene went live at the end of the last tick: its first frame (Start, first draw)
    // is worth running at once rather than at the display's cadence.
    bool SceneJustLoaded() const { return sceneJustLoaded_; }
    // A load (or restart) is queued and replaces the active scene at a later frame's end.
    bool LoadPending() const { return !pending_.empty() || restartPending_; }

    // Drawing. Anything visible that changes marks the screen dirty.
    void MarkDirty() { dirty_ = true; }
    bool Dirty() const { return dirty_; }
    void SetAlwaysRedraw(bool on) { alwaysRedraw_ = on; }
    // While set, a frame keeps what it would draw for a later frame (the changes stay marked).
    void SetDeferDrawing(bool on) { deferDrawing_ = on; }
    DrawList BuildDrawList() const;
    std::int64_t PresentedFrames() const { return presented_; }
    // The design size of the screen (portrait).
    static constexpr float kWidth = 1080, kHeight = 1920;

    // Pointer and keyboard.
    Object* HitTest(float x, float y) const;
    // What a tap at `o`'s centre would land on instead of `o`: nullptr when it lands on
    // `o`, inside it, on what holds it (a label without a hit area of its own) or on nothing.
    Object* CoverOf(const Object& o) const;
    void SetKeyboardFocus(KeyboardTarget* t);
    KeyboardTarget* KeyboardFocus() const { return focus_; }

    // Application notifications to every live component.
    void NotifyPause(bool paused);
    void NotifyFocus(bool focused);
    void NotifyQuit();
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // Destroys every object, surviving ones too (a full restart), then loads the scene.
    void RestartTo(int buildIndex);

    // Called by Object and Component.
    void Activate(Object* root);

  private:
    struct Registered {
        std::string name;
        int index;
        SceneBuilder builder;
    };
    struct Pending {
        const Registered* scene = nullptr;
        std::shared_ptr<AsyncOperation> op;
        std::unique_ptr<Scene> built;
    };
    const Registered* Lookup(const std::string& name) const;
    const Registered* Lookup(int index) const;
    std::shared_ptr<AsyncOperation> QueueLoad(const Registered* r, bool async);
    void ProcessPendingLoads();
    void SwitchTo(std::unique_ptr<Scene> scene);
    void DestroyNow(Object* o);
    void FlushDestroyed();
    void CollectComponents(Object* o, std::vector<Component*>& out) const;
    // The live components in tree order, walked again only after the tree changed;
    // `updaters_` and `fixed_` are those with Update/LateUpdate and FixedUpdate hooks.
    void RefreshComponents();
    void DropHookless(std::vector<Component*>& list, std::uint8_t hook);
    void DispatchPointer(const InputEvent& e);

    static inline Engine* current_ = nullptr;
    static inline std::uint64_t treeVersion_ = 1;
    std::uint64_t collectedVersion_ = 0, startedVersion_ = 0;
    std::vector<Component*> live_, updaters_, fixed_;
    Backend* backend_;
    Scheduler routines_;
    Tweens tweens_;
    std::vector<Registered> registry_;
    Scene active_;
    std::vector<std::unique_ptr<Object>> survivors_;
    std::vector<Pending> pending_;
    std::vector<Object*> toDestroy_;
    double fixedAccumulator_ = 0;
    int fixedStepsLastFrame_ = 0;
    bool dirty_ = true;
    bool alwaysRedraw_ = false;
    bool sceneJustLoaded_ = false;
    bool deferDrawing_ = false;
    std::int64_t presented_ = 0;
    bool quitRequested_ = false;
    bool restartPending_ = false;
    int restartIndex_ = 0;

    // Pointer state.
    PointerTarget* pressed_ = nullptr;
    Object* pressedObject_ = nullptr;
    PointerTarget* dragging_ = nullptr;
    Vec2 pressPos_{}, lastPos_{};
    KeyboardTarget* focus_ = nullptr;
};

}  // namespace engine
