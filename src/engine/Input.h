#pragma once
// Input state of the current frame: the primary pointer, the back key, typed text.
#include <string>

#include "engine/Math.h"

namespace engine {

class Input {
  public:
    static bool PointerDown() { return down_; }  // pressed this frame
    static bool PointerHeld() { return held_; }
    static bool PointerUp() { return up_; }  // released this frame
    static Vec2 PointerPosition() { return pos_; }
    static bool BackPressed() { return back_; }  // the device back key, this frame
    static const std::string& TypedText() { return typed_; }
    // A key of the physical keyboard was pressed this frame (text, backspace, enter, back).
    static bool AnyKeyDown() { return key_; }

    // Called by the engine only.
    static void BeginFrame() {
        down_ = up_ = back_ = key_ = false;
        typed_.clear();
    }
    static void Reset() {
        BeginFrame();
        held_ = false;
        pos_ = {};
    }
    static inline bool down_ = false, held_ = false, up_ = false, back_ = false, key_ = false;
    static inline Vec2 pos_{};
    static inline std::string typed_;
};

// A component that takes pointer events. Hit-testing finds the top-most graphic that
// takes rays, then the nearest target at or above it; that target gets the events.
class PointerTarget {
  public:
    virtual ~PointerTarget() = default;
    virtual bool AcceptsPointer() const { return true; }
    virtual void OnPointerDown(Vec2 pos) {}
    virtual void OnPointerUp(Vec2 pos) {}
    virtual void OnPointerClick(Vec2 pos) {}
    virtual bool WantsDrag() const { return false; }
    virtual void OnBeginDrag(Vec2 pos) {}
    virtual void OnDrag(Vec2 pos, Vec2 delta) {}
    virtual void OnEndDrag(Vec2 pos) {}
};

// A component that takes keyboard text while it has the focus (input fields).
class KeyboardTarget {
  public:
    virtual ~KeyboardTarget() = default;
    virtual void OnText(const std::string& utf8) {}
    virtual void OnBackspace() {}
    virtual void OnEnter() {}
    virtual void OnFocusLost() {}
};

}  // namespace engine
