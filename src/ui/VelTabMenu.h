#pragma once
// The main menu's carousel: three full-screen panels that change places when a
// tab is opened, the tab bar's animation states and markers, and the lock that
// overlays use so that their presses do not reach the menu.
#include <array>
#include <functional>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Layout.h"
#include "engine/Object.h"
#include "ui/VelExtensions.h"

namespace UI {

class VelTabMenu;

// One panel of the carousel, moving in a straight line towards its destination.
class VelTab : public engine::Component {
  public:
    // Design pixels per 1/60 s frame for one unit of speed.
    static constexpr float kUnit = 36;

    engine::Object* Rect = nullptr;  // the panel moved; its own object when null
    VelTabMenu* tabMenu = nullptr;
    float speed = 2.1f;
    bool DoubleSpeed = false;

    float XDestination() const { return destination.x; }
    void SetXDestination(float x);
    void StopXDestination();
    bool Moving() const { return canMove; }
    // A panel at rest costs no frame time.
    bool WantsUpdate() const override { return canMove; }

  protected:
    void Awake() override;
    void Update() override;

  private:
    engine::Object& Target() { return Rect ? *Rect : gameObject(); }
    bool canMove = false;
    Vel::Tools::Vec3 destination;  // zero means none
};

class VelTabMenu : public engine::Component {
  public:
    // Update only follows the pointer.
    double UpdateDueIn() const override { return kOnOtherFrames; }
    static inline VelTabMenu* Instance = nullptr;

    engine::Vec2 leftSideRect{-1080, 0}, centerRect{0, 0}, rightSideRect{1080, 0};
    float swipeSensitivitiesPercent = 3;
    engine::Animator* tabsAnim = nullptr;
    std::array<VelTab*, 3> panels{};  // always left, centre, right
    engine::ScrollRect* shopScrollRect = nullptr;
    engine::Vec2 mouseDownPosition{};
    bool swipeLeft = false;
    bool canSwipe = true;
    bool unLocked = true;
    bool doubleSwipe = false;
    int swipeStarted = 0;
    std::array<engine::Object*, 3> onSprite{}, offSprite{};
    std::function<void(int)> OnTabChanged;

    int CurrentTabIndex() const { return currentTabIndex; }

    void OpenTab(int tabIndex);
    // After 0.1 s, pointer input is handled exactly when `b`.
    void ChangeFocus(bool b);
    // Moves the tab bar of the menu out of the way (0) or back (1), for the
    // overlays opened over the menu; plays "TabBar0" or "TabBar1".
    static void MoveTabBar(int position);
    // Called by each panel when it reaches its destination.
    void SwipeComplete();

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void SlideLeft();
    void SlideRight();
    void ShowMarkers(int tab);
    void Play(const std::string& state);
    engine::Routine Focus(bool b);
    int currentTabIndex = 2;
    engine::RoutineHandle focusRoutine;
};

}  // namespace UI
