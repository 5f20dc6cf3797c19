// The demo scene: a Persian title, a button that toggles a label, a countdown
// driven by a routine, and a picture. Backend tests and first screenshots use it.
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "scenes/Scenes.h"

namespace scenes {
using namespace engine;

namespace {

constexpr Color kBackground{0.96f, 0.94f, 0.90f, 1};
constexpr Color kPanel{1, 1, 1, 1};
constexpr Color kInk{0.16f, 0.18f, 0.25f, 1};
constexpr Color kAccent{0.18f, 0.55f, 0.45f, 1};

// Swaps each ASCII digit for its Persian one and passes other characters through, so 10 becomes
// "۱۰" and a minus sign survives. The digits are strings, not chars, because each takes more than
// one byte in UTF-8.
std::string PersianDigits(int n) {
    static const char* digits[] = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"};
    std::string s = std::to_string(n), out;
    for (char c : s) out += (c >= '0' && c <= '9') ? digits[c - '0'] : std::string(1, c);
    return out;
}

// Holds the scene's behaviour. BuildDemo fills both pointers after adding the component; countdown
// must be set before Start runs, because Count writes to it without a check, while Toggle
// tolerates a null label.
class DemoController : public Component {
  public:
    Object* label = nullptr;
    Text* countdown = nullptr;

  protected:
    void Awake() override {
        // Registers the methods under names, which is how the button's Bind(ctl, "Toggle") reaches
        // a private method.
        RegisterAction("Toggle", std::function<void()>([this] { Toggle(); }));
        RegisterAction("Restart", std::function<void()>([this] { Restart(); }));
    }
    void Start() override { Restart(); }

  private:
    void Toggle() {
        if (label) label->SetActive(!label->ActiveSelf());
    }
    void Restart() {
        // Stops a count already under way, or two routines would write to the same text in turn.
        StopAllRoutines();
        StartRoutine(Count(10));
    }
    // Shows a number, then suspends for a second without blocking the frame. From 10 it shows 10
    // down to 1 and reaches the closing text after ten seconds; from 0 or less it goes straight
    // there.
    Routine Count(int from) {
        for (int i = from; i > 0; --i) {
            countdown->SetText("شمارش معکوس: " + PersianDigits(i));
            co_await Seconds{1};
        }
        countdown->SetText("تمام شد!");
    }
};

Object* Box(Object* parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 pos, Color c,
            float radius = 0) {
    auto* o = parent->AddChild(name);
    o->Place(anchor, size, pos);
    auto* img = o->AddComponent<Image>();
    img->SetColor(c);
    img->SetCornerRadius(radius);
    return o;
}

RtlText* Label(Object* parent, const std::string& name, const std::string& text, float size,
               Color c, HAlign align = HAlign::Center) {
    auto* o = parent->AddChild(name);
    // The label fills its parent, so its place and size are decided by the box it is put in.
    o->Stretch();
    auto* t = o->AddComponent<RtlText>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetColor(c);
    t->SetAlignment(align);
    return t;
}

}  // namespace

void BuildDemo(Scene& s) {
    auto* canvas = s.CreateRoot("Canvas");
    canvas->Stretch();
    canvas->AddComponent<Image>()->SetColor(kBackground);

    auto* panel = Box(canvas, "Panel", {0.5f, 0.5f}, {920, 1500}, {0, 0}, kPanel, 48);
    auto* ctl = panel->AddComponent<DemoController>();

    auto* titleBox = panel->AddChild("Title");
    titleBox->Place({0.5f, 0}, {860, 160}, {0, 130});
    auto* title = Label(titleBox, "Text", "اسم فامیل", 96, kInk);
    title->SetBold(true);

    auto* sub = panel->AddChild("Subtitle");
    sub->Place({0.5f, 0}, {860, 100}, {0, 250});
    Label(sub, "Text", "صحنهٔ نمایشی موتور بازی — ۱۴۰۵", 44, {0.4f, 0.42f, 0.5f, 1});

    auto* picture = panel->AddChild("Picture");
    picture->Place({0.5f, 0}, {300, 300}, {0, 500});
    // By id when the game's sprite registry is installed, else the file itself.
    auto* img = picture->AddComponent<Image>();
    if (Image::resolver)
        img->SetSprite(1);
    else
        img->SetPicture("pictures/avatars/01_cat.png");

    auto* greeting = panel->AddChild("Greeting");
    greeting->Place({0.5f, 0}, {860, 120}, {0, 760});
    Label(greeting, "Text", "سلام! امتیاز شما: 25 سکه", 56, kAccent);
    // The whole greeting object is handed over, not its text component, since Toggle switches the
    // object on and off.
    ctl->label = greeting;

    auto* button = Box(panel, "Toggle Button", {0.5f, 0}, {560, 150}, {0, 930}, kAccent, 75);
    button->AddComponent<Button>()->Bind(ctl, "Toggle");
    Label(button, "Text", "نمایش یا پنهان کردن", 50, {1, 1, 1, 1})->SetBold(true);

    auto* count = panel->AddChild("Countdown");
    count->Place({0.5f, 0}, {860, 120}, {0, 1130});
    // Left empty here; the controller's Start writes the first number.
    ctl->countdown = Label(count, "Text", "", 52, kInk);
}

}  // namespace scenes
