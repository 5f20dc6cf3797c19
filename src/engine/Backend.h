#pragma once
// What the engine asks of a backend: input events in, a draw list out,
// audio, screenshots. Only the backends know which library does the work.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// Rectangles are in design pixels (1080×1920 portrait), origin top-left, y down.
struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(float px, float py) const {
        return px >= x && py >= y && px < x + w && py < y + h;
    }
    bool operator==(const RectF&) const = default;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
enum class FillMethod { Horizontal, Vertical, Radial360 };

enum class DrawKind { Rect, Image, Text };

struct DrawItem {
    DrawKind kind = DrawKind::Rect;
    RectF rect;
    Color color;
    float rotation = 0;  // degrees, clockwise on screen, about the pivot
    float pivotX = 0.5f, pivotY = 0.5f;
    bool clipped = false;  // when set, draw only inside clip
    RectF clip;

    // Image: a picture file relative to the assets folder (empty: a plain rectangle).
    std::string picture;
    float fillAmount = 1;  // 0..1, for filled images
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;  // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial: 0 top
    float uvX = 0, uvY = 0, uvW = 1, uvH = 1;  // texture window; outside 0..1 repeats
    float cornerRadius = 0;                    // rounded plain rectangles

    // Text: logical text; with rtl the backend runs bidi and shaping (Persian joined,
    // right to left, digits and Latin in reading order); without, the code points are
    // drawn in the order given (for text already in display form).
    std::string text;
    bool rtl = false;
    float fontSize = 40;
    bool bold = false;
    HAlign hAlign = HAlign::Center;
    VAlign vAlign = VAlign::Middle;
    bool wrap = false;
    float lineSpacing = 1.0f;

    bool operator==(const DrawItem&) const = default;
};

using DrawList = std::vector<DrawItem>;

enum class InputKind {
    PointerDown,
    PointerUp,
    PointerMove,
    Back,       // the device back key (Escape on the desktop)
    Text,       // committed text from the keyboard (UTF-8)
    Backspace,  // the physical backspace key
    Enter,
    Quit,
    Pause,   // application went to the background (true) or came back (false)
    Focus,   // window focus gained (true) or lost (false)
    Resize,  // the window changed size; redraw
};

struct InputEvent {
    InputKind kind;
    float x = 0, y = 0;  // design pixels, pointer events
    std::string text;
    bool flag = false;
};

class Backend {
  public:
    virtual ~Backend() = default;

    // Collects pending input. Waits at most timeoutSeconds for the first event
    // (0: do not wait), so an idle window sleeps instead of spinning.
    virtual std::vector<InputEvent> Poll(double timeoutSeconds) = 0;
    // Ends a Poll wait early; safe from any thread (a server message has arrived).
    virtual void Wake() {}
    // Shows a frame. Called only when something changed.
    virtual void Present(const DrawList& list) = 0;
    // Writes the last presented frame as a PNG. False (and a log line) on failure.
    virtual bool Screenshot(const std::string& path) = 0;
    // Width and height of a text as it would be drawn on one line, in design pixels.
    virtual void MeasureText(const std::string& text, bool rtl, float fontSize, bool bold,
                             float& width, float& height) = 0;
    // The same for a block wrapped at `wrapWidth` design pixels, broken as a text item
    // with wrap set is drawn (line feeds kept): what a label of growing height needs.
    virtual void MeasureWrappedText(const std::string& text, bool rtl, float fontSize, bool bold,
                                    float wrapWidth, float& width, float& height) = 0;

    // Audio: clips are files relative to the assets folder.
    virtual void PlayClip(const std::string& clip, float volume) = 0;
    virtual void PlayMusic(const std::string& clip, bool loop, float volume) = 0;
    virtual void StopMusic() = 0;

    // The display's sleep setting (kept awake during play).
    virtual void SetKeepAwake(bool on) { (void)on; }
    virtual bool Headless() const = 0;
};

}  // namespace engine
