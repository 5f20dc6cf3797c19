/*
 * Runs a tab strip from two sides. Update reads the pointer, drags the panels and turns a long
 * enough swipe into SelectTab; SelectTab marks the tab and starts Resize, which eases widths and
 * panels over many frames. Both work on lists that RebuildLists derives from tabs, and Update
 * refreshes these every frame, so code that waits for a frame must not keep iterators into them.
 */
#include "ui/TabMenu.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Time.h"

namespace UI {
namespace {

float Fraction(float amount) {
    // Share of the remaining way to cover this frame: amount 10 with a deltaTime of 0.02 gives
    // 0.2. The clamp keeps a long frame from overshooting the target.
    return std::clamp(amount * static_cast<float>(engine::Time::deltaTime()), 0.0f, 1.0f);
}

// The right edge of a layout child: its x plus its scaled width, at its y.
engine::Vec2 RightEdge(const engine::Object& o) {
    return {o.AnchoredPosition().x + o.Size().x * o.LocalScale().x, o.AnchoredPosition().y};
}

}  // namespace

void TabMenu::Awake() {
    RebuildLists();
    if (!tabsRect.empty()) normalSize = tabsRect[0]->Size().x;
    RegisterAction("SelectTab", std::function<void(int)>([this](int i) { SelectTab(i); }));
}

void TabMenu::Start() {
    // Tabs given after waking (a strip built on a running screen) are read now.
    RebuildLists();
    // Zero means no tab was there to measure at waking. The width must be taken before SelectTab
    // starts to change it.
    if (normalSize == 0 && !tabsRect.empty()) normalSize = tabsRect[0]->Size().x;
    SelectTab(0);
}

void TabMenu::RebuildLists() {
    tabsRect.clear();
    tabsImage.clear();
    tabsText.clear();
    for (auto* t : tabs) {
        // Null tabs are skipped, so the derived lists can be shorter than tabs and their positions
        // shift.
        if (!t) continue;
        tabsRect.push_back(t);
        tabsImage.push_back(t->GetComponentInChildren<engine::Image>());
        // A std::function because the lambda calls itself; it collects a tab's own text first,
        // then those of its descendants.
        std::function<void(engine::Object*)> texts = [&](engine::Object* o) {
            if (auto* tx = o->GetComponent<engine::Text>()) tabsText.push_back(tx);
            for (auto& c : o->Children()) texts(c.get());
        };
        texts(t);
    }
}

void TabMenu::SetScrollRects(bool on) {
    for (auto* s : scrollRects)
        if (s) s->SetEnabled(on);
}

engine::Vec2 TabMenu::Offset(int i) const {
    // A tab without an entry in offsets counts as having no offset.
    if (i < 0 || i >= static_cast<int>(offsets.size())) return {};
    return {offsets[i].x, offsets[i].y};
}

void TabMenu::ChangeFocuse(bool b) {
    // Cancels a pending resume; otherwise a false soon after a true would be undone when the half
    // second ends.
    if (refocus) StopRoutine(refocus);
    if (!b) {
        focused = false;
        return;
    }
    refocus = StartRoutine(Refocus());
}

engine::Routine TabMenu::Refocus() {
    co_await engine::Seconds{0.5};
    focused = true;
}

void TabMenu::SelectTab(int index) {
    if (tabs.empty()) return;
    const int n = static_cast<int>(tabs.size());
    // Wraps any index into range. The second modulo is needed because % keeps the sign: with 4
    // tabs, -1 gives -1, then 3, and 5 gives 1.
    tabIndex = ((index % n) + n) % n;
    for (std::size_t i = 0; i < tabsImage.size(); ++i)
        if (tabsImage[i])
            tabsImage[i]->SetPicture(static_cast<int>(i) == tabIndex ? select : deSelect);
    for (auto* t : tabsText) t->SetBold(false);
    if (tabIndex < static_cast<int>(tabsText.size())) tabsText[tabIndex]->SetBold(true);
    // A sideways drag in Update switches scrolling off; selecting a tab gives it back.
    SetScrollRects(true);
    // Two running slides would pull the same widths and panels towards different targets.
    if (resize) StopRoutine(resize);
    resize = StartRoutine(Resize());
}

engine::Routine TabMenu::Resize() {
    co_await engine::NextFrame{};
    const float panelWidth = panels.empty() || !panels[0] ? 0 : panels[0]->Size().x;
    for (int pass = 0; pass < 100000; ++pass) {
        for (int i = 0; i < static_cast<int>(tabsRect.size()); ++i) {
            engine::Object* tab = tabsRect[i];
            const float f = Fraction(resizeAnimationAmount);
            if (panelsParent) {
                // Panels lie side by side, so the parent moves left by one width per tab: width
                // 1000 and tab 2 give x -2000 before the offset.
                const engine::Vec2 target{-(panelWidth * tabIndex) + Offset(i).x,
                                          panelsParent->AnchoredPosition().y + Offset(i).y};
                const engine::Vec2 p = panelsParent->AnchoredPosition();
                if (std::fabs(p.x - target.x) > 0.1f)
                    panelsParent->SetAnchoredPosition({engine::Lerp(p.x, target.x, f), p.y});
            }
            const float want = i == tabIndex ? selectedSize : normalSize;
            const engine::Vec2 size = tab->Size();
            // Each step covers a share of what is left: from 200 to 300 with f 0.2 gives 220, then
            // 236. The 0.1 tolerance ends an approach that would otherwise never quite arrive.
            if (std::fabs(size.x - want) > 0.1f)
                tab->SetSize({engine::Lerp(size.x, want, f), size.y});
            // Child 0 is the anchor; a later child heads for its left neighbour's right edge, so a
            // growing tab pushes the rest along.
            if (customLayout && i > 0 && i < static_cast<int>(customLayout->Childs().size())) {
                engine::Object* child = customLayout->Childs()[i];
                const engine::Vec2 to = RightEdge(*customLayout->Childs()[i - 1]);
                child->SetAnchoredPosition(engine::Lerp(child->AnchoredPosition(), to, f));
            }
            // The wait is inside the tab loop, so one tab is handled per frame. Update may rebuild
            // tabsRect meanwhile, hence the fresh bounds checks after it.
            co_await engine::EndOfFrame{};
            if (!tabsRect.empty() && std::fabs(tabsRect[0]->Size().x - selectedSize) <= 0.1f) {
                for (int k = 0; k < static_cast<int>(tabsRect.size()); ++k)
                    tabsRect[k]->SetSize(
                        {k == tabIndex ? selectedSize : normalSize, tabsRect[k]->Size().y});
                break;
            }
        }
    }
}

void TabMenu::Update() {
    using engine::Input;
    if (focused) {
        const engine::Vec2 pos = Input::PointerPosition();
        if (Input::PointerHeld() && firstTouchPosition) {
            XDis = pos.x - firstTouchPosition->x;
            // A mostly vertical move belongs to the scroll rects: the gesture is dropped until the
            // next press.
            if (std::fabs(pos.y - firstTouchPosition->y) > std::fabs(XDis)) {
                SetScrollRects(true);
                firstTouchPosition.reset();
            } else {
                SetScrollRects(false);
                // Compared directly with the distance moved, so 25 means 25 units of pointer
                // travel.
                if (std::fabs(XDis) >= sensitivityMovePercent && panelsParent) {
                    const engine::Vec2 p = panelsParent->AnchoredPosition();
                    const engine::Vec2 to{p.x + XDis + Offset(tabIndex).x,
                                          p.y + Offset(tabIndex).y};
                    panelsParent->SetAnchoredPosition(
                        engine::Lerp(p, to, Fraction(resizeAnimationAmount)));
                }
            }
        }
        // Set after the drag check above, so dragging starts no earlier than the frame after the
        // press.
        if (Input::PointerDown() && !firstTouchPosition) firstTouchPosition = pos;
        if (Input::PointerUp() && firstTouchPosition) {
            const engine::Vec2 d = pos - *firstTouchPosition;
            Dis = std::sqrt(d.x * d.x + d.y * d.y);
            // The setting divides the width: 5 asks for a swipe longer than a fifth of it.
            if (Dis > engine::Engine::kWidth / sensitivityMouseUpPercent) {
                const int n = static_cast<int>(tabs.size());
                // A move to the left brings the next tab, one to the right the previous, and both
                // wrap at the ends.
                if (pos.x < firstTouchPosition->x)
                    SelectTab(tabIndex + 1 >= n ? 0 : tabIndex + 1);
                else
                    SelectTab(tabIndex - 1 < 0 ? n - 1 : tabIndex - 1);
            }
            firstTouchPosition.reset();
        }
        if (Input::PointerUp()) firstTouchPosition.reset();
    }
    // Outside the focus check, so changes to tabs are picked up while gestures are off.
    RebuildLists();
    if (customLayout) {
        const auto& childs = customLayout->Childs();
        for (std::size_t i = 1; i < childs.size(); ++i) {
            const engine::Vec2 to = RightEdge(*childs[i - 1]);
            childs[i]->SetAnchoredPosition(engine::Lerp(childs[i]->AnchoredPosition(), to,
                                                        Fraction(2 * resizeAnimationAmount)));
        }
    }
}

}  // namespace UI
