/*
 * Slides three panels sideways when a tab is opened and keeps `panels` in left, centre, right
 * order afterwards. OpenTab picks a direction, SlideLeft or SlideRight sends two panels off and
 * puts the third on the opposite side, each VelTab moves itself frame by frame, and its arrival
 * calls SwipeComplete, which reorders the array after the second one. canSwipe stays false from
 * the first slide to the last arrival, so OpenTab ignores requests in between. A jump of two tabs
 * runs as two slides in a row.
 */
#include "ui/VelTabMenu.h"

#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "ui/SoundManager.h"

namespace UI {
namespace {

void PlaySound(const std::string& tag) {
    Manager::SoundManager::PlaySfxIfAny(tag);
}

}  // namespace

void VelTab::Awake() {
    RegisterAction("StopXDestination", [this] { StopXDestination(); });
}

void VelTab::SetXDestination(float x) {
    const engine::Vec2 p = Target().AnchoredPosition();
    destination = {x, p.y, 0};
    canMove = true;
}

// Finishes a move at once by snapping to the destination. tabMenu is not told, so a stop does not
// count as an arrival.
void VelTab::StopXDestination() {
    if (!canMove) return;
    Target().SetAnchoredPosition({destination.x, destination.y});
    canMove = false;
    destination = {};
}

void VelTab::Update() {
    if (!canMove) return;
    engine::Object& o = Target();
    const engine::Vec2 p = o.AnchoredPosition();
    const engine::Vec2 d{destination.x, destination.y};
    const engine::Vec2 delta = d - p;
    const float dist = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    if (dist < 0.2f * kUnit) {
        o.SetAnchoredPosition(d);
        // The state is cleared before SwipeComplete, because that call may start the second slide
        // and give this same panel a new destination, which clearing afterwards would wipe.
        canMove = false;
        destination = {};
        if (tabMenu) tabMenu->SwipeComplete();
        return;
    }
    // Per 1/60 s frame, so a slower or faster frame rate keeps the same speed.
    float step = speed * kUnit * static_cast<float>(engine::Time::unscaledDeltaTime() * 60);
    if (DoubleSpeed) step *= 2;
    // At speed 2.1 a frame of 1/60 s covers 75.6 pixels, so a way of 1080 takes 14 full steps and
    // a 15th, of 21.6, that lands exactly; the Update after it finds a distance of 0 and reports
    // the arrival.
    if (step >= dist)
        o.SetAnchoredPosition(d);
    else
        o.SetAnchoredPosition(p + delta * (step / dist));
}

void VelTabMenu::Awake() {
    Instance = this;
    for (auto* p : panels)
        if (p) p->tabMenu = this;
    RegisterAction("OpenTab", std::function<void(int)>([this](int i) { OpenTab(i); }));
    RegisterAction("ChangeFocus", std::function<void(int)>([this](int b) { ChangeFocus(b != 0); }));
}

void VelTabMenu::OnDestroy() {
    // Another menu may have taken Instance by now, and clearing it then would cut that one off.
    if (Instance == this) Instance = nullptr;
}

void VelTabMenu::Start() {
    Play("Tab5Selected");
    ShowMarkers(2);
}

void VelTabMenu::Play(const std::string& state) {
    if (tabsAnim) tabsAnim->Play(state);
}

void VelTabMenu::ShowMarkers(int tab) {
    if (tab < 1 || tab > 3) return;
    for (int i = 0; i < 3; ++i) {
        if (onSprite[i]) onSprite[i]->SetActive(i == tab - 1);
        if (offSprite[i]) offSprite[i]->SetActive(i != tab - 1);
    }
}

void VelTabMenu::OpenTab(int tabIndex) {
    if (!canSwipe || tabIndex == currentTabIndex) return;
    if (tabIndex == currentTabIndex - 1) {
        SlideLeft();
    } else if (tabIndex == currentTabIndex + 1) {
        SlideRight();
    } else {
        // From tab 3, OpenTab(1) slides left to tab 2, and SwipeComplete repeats the slide to
        // reach tab 1.
        for (auto* p : panels)
            if (p) p->DoubleSpeed = true;
        // The first step plays "Swipe"; the flag set after it keeps the second quiet.
        if (tabIndex < currentTabIndex)
            SlideLeft();
        else
            SlideRight();
        doubleSwipe = true;
    }
}

void VelTabMenu::SlideLeft() {
    if (!doubleSwipe) PlaySound("Swipe");
    // A return to rest begun by a tap is ended first; otherwise panels[2] would walk back to its
    // old side and its arrival would count for this slide.
    for (auto* p : panels)
        if (p) p->StopXDestination();
    // Two panels travel, so two arrivals end the slide; the third jumps across without a
    // destination.
    swipeStarted = 2;
    canSwipe = false;
    if (panels[0]) panels[0]->SetXDestination(centerRect.x);
    if (panels[1]) panels[1]->SetXDestination(rightSideRect.x);
    if (panels[2]) {
        engine::Object& o = panels[2]->Rect ? *panels[2]->Rect : panels[2]->gameObject();
        o.SetAnchoredPosition({leftSideRect.x, o.AnchoredPosition().y});
    }
    swipeLeft = true;
    if (currentTabIndex == 3) {
        currentTabIndex = 2;
        // Tab 2 has three states: this one when reached from tab 3, "Tab2Selected" from tab 1 and
        // "Tab5Selected" at the start.
        Play("Tab4Selected");
    } else {
        currentTabIndex = currentTabIndex == 2 ? 1 : 3;
        Play("Tab" + std::to_string(currentTabIndex) + "Selected");
    }
    ShowMarkers(currentTabIndex);
    if (OnTabChanged) OnTabChanged(currentTabIndex);
}

void VelTabMenu::SlideRight() {
    if (!doubleSwipe) PlaySound("Swipe");
    for (auto* p : panels)
        if (p) p->StopXDestination();
    swipeStarted = 2;
    canSwipe = false;
    if (panels[2]) panels[2]->SetXDestination(centerRect.x);
    if (panels[1]) panels[1]->SetXDestination(leftSideRect.x);
    if (panels[0]) {
        engine::Object& o = panels[0]->Rect ? *panels[0]->Rect : panels[0]->gameObject();
        o.SetAnchoredPosition({rightSideRect.x, o.AnchoredPosition().y});
    }
    swipeLeft = false;
    currentTabIndex = currentTabIndex >= 3 ? 1 : currentTabIndex + 1;
    Play("Tab" + std::to_string(currentTabIndex) + "Selected");
    ShowMarkers(currentTabIndex);
    if (OnTabChanged) OnTabChanged(currentTabIndex);
}

void VelTabMenu::SwipeComplete() {
    // Panels sent back to rest by a tap also arrive; only a slide's arrivals count.
    if (swipeStarted <= 0) return;
    if (--swipeStarted > 0) return;
    // Panels A, B, C become C, A, B: A moved to the centre, B to the right, and C was put on the
    // left.
    if (swipeLeft)
        panels = {panels[2], panels[0], panels[1]};
    else
        panels = {panels[1], panels[2], panels[0]};
    if (doubleSwipe) {
        // The second step keeps the flag while it starts, so "Swipe" plays once.
        if (swipeLeft)
            SlideLeft();
        else
            SlideRight();
        doubleSwipe = false;
        return;
    }
    canSwipe = true;
    for (auto* p : panels)
        if (p) p->DoubleSpeed = false;
}

void VelTabMenu::MoveTabBar(int position) {
    if (Instance) Instance->Play("TabBar" + std::to_string(position));
}

void VelTabMenu::ChangeFocus(bool b) {
    // A change still waiting out its 0.1 s is dropped, so the latest request decides the lock.
    if (focusRoutine) StopRoutine(focusRoutine);
    focusRoutine = StartRoutine(Focus(b));
}

engine::Routine VelTabMenu::Focus(bool b) {
    co_await engine::Seconds{0.1};
    unLocked = b;
}

void VelTabMenu::Update() {
    if (!unLocked) return;
    using engine::Input;
    if (Input::PointerDown()) mouseDownPosition = Input::PointerPosition();
    if (!Input::PointerUp()) return;
    if (shopScrollRect) shopScrollRect->SetEnabled(true);
    const engine::Vec2 up = Input::PointerPosition();
    if (!canSwipe || up.y > engine::Engine::kHeight - 250) return;
    // With a setting of 3, a release within a third of the screen width of the press sends the
    // panels to their rest places; a longer drag opens no tab.
    if (std::fabs(up.x - mouseDownPosition.x) <
        engine::Engine::kWidth / swipeSensitivitiesPercent) {
        if (panels[0]) panels[0]->SetXDestination(leftSideRect.x);
        if (panels[1]) panels[1]->SetXDestination(centerRect.x);
        if (panels[2]) panels[2]->SetXDestination(rightSideRect.x);
    } else {
        mouseDownPosition = {};
    }
}

}  // namespace UI
