/*
 * Gives the desktop services a shared root object, a list of functions to run from its update, and
 * small builders for the widgets on their cards. Host creates the root on first use and puts a
 * HostClock on it; the clock walks the list that OnEveryFrame and StopEveryFrame edit. A hook can
 * be registered before the root exists, but runs only once Host has created it.
 */
#include "platform/desktop/Host.h"

#include <algorithm>
#include <vector>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Engine.h"

namespace platform::desktop {
using namespace engine;

namespace {
// Never destroyed: handles held in other statics stop their hooks while the process exits,
// possibly after this file's statics are gone.
struct Hook {
    size_t token;
    std::function<void()> run;
    // Seconds until the hook next has work; an empty function counts as 0.
    std::function<double()> dueIn;
};
std::vector<Hook>& Hooks() {
    static auto* hooks = new std::vector<Hook>;
    return *hooks;
}

class HostClock : public Component {
  public:
    std::string TypeName() const override { return "DesktopServices"; }

    double UpdateDueIn() const override {
        double due = kOnOtherFrames;
        // The most urgent hook decides: with 11 and 12 seconds left, the result is at most 11.
        for (const auto& h : Hooks()) due = std::min(due, h.dueIn ? h.dueIn() : 0.0);
        return due;
    }

  protected:
    void Update() override {
        // A hook may add another one; index rather than iterate.
        for (size_t i = 0; i < Hooks().size(); ++i) {
            // The copy keeps the function alive while it runs, even if it erases its own entry or
            // adds one that makes the vector reallocate.
            auto f = Hooks()[i].run;  // may stop itself
            f();
        }
    }
};
}  // namespace

Object* Host() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    // Found by name, so later calls return the same object. The result is null while no engine
    // exists, and callers that build on it must check.
    if (auto* o = e->Find("Desktop Services")) return o;
    Object* root = e->CreateObject("Desktop Services");
    root->SetDontDestroyOnLoad(true);
    root->SetTag("Undestroyable");
    root->Stretch();
    // Above the message boxes: a video or the store covers the app, as on a phone.
    root->SetSortingOrder(150);
    root->AddComponent<HostClock>();
    return root;
}

size_t OnEveryFrame(std::function<void()> f, std::function<double()> dueIn) {
    // The first token is 1, so the 0 that holders start with matches no hook.
    static size_t next = 0;
    Hooks().push_back({++next, std::move(f), std::move(dueIn)});
    return next;
}

void StopEveryFrame(size_t token) {
    std::erase_if(Hooks(), [&](const auto& h) { return h.token == token; });
}

RtlText* Label(Object* parent, const std::string& name, const std::string& text, float size,
               Color color, Vec2 anchor, Vec2 box, Vec2 pos) {
    auto* o = parent->AddChild(name);
    o->Place(anchor, box, pos);
    auto* t = o->AddComponent<RtlText>();
    t->SetFontSize(size);
    t->SetColor(color);
    t->SetAlignment(HAlign::Center);
    t->SetWrap(true);
    t->SetText(text);
    return t;
}

Image* Panel(Object* parent, const std::string& name, Vec2 anchor, Vec2 box, Vec2 pos, Color color,
             float radius) {
    auto* o = parent->AddChild(name);
    o->Place(anchor, box, pos);
    auto* img = o->AddComponent<Image>();
    img->SetColor(color);
    img->SetCornerRadius(radius);
    return img;
}

engine::Button* Button(Object* parent, const std::string& name, const std::string& caption,
                       Color color, Vec2 anchor, Vec2 box, Vec2 pos) {
    // A radius of half the height rounds the ends fully: a box 400 by 130 gets radius 65 and a
    // caption of size 46.8.
    auto* img = Panel(parent, name, anchor, box, pos, color, box.y / 2);
    auto* b = img->gameObject().AddComponent<engine::Button>();
    auto* t = Label(&img->gameObject(), "Text", caption, box.y * 0.36f, {1, 1, 1, 1}, {0.5f, 0.5f},
                    box, {0, 0});
    t->SetBold(true);
    // Label turns wrapping on; a caption has to stay on one line.
    t->SetWrap(false);
    return b;
}

Image* Picture(Object* parent, const std::string& name, const std::string& picture, Vec2 anchor,
               Vec2 box, Vec2 pos) {
    auto* o = parent->AddChild(name);
    o->Place(anchor, box, pos);
    auto* img = o->AddComponent<Image>();
    std::string file = PictureResolver ? PictureResolver(picture) : std::string();
    // With no resolver, or no file for this name, a plain light tile takes the picture's place.
    if (file.empty())
        img->SetColor({0.85f, 0.86f, 0.9f, 1});
    else
        img->SetPicture(file);
    return img;
}

std::string PersianNumber(long long n) {
    static const char* digits[] = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"};
    std::string plain = std::to_string(n), out;
    // Each digit becomes a string because it takes more than one byte in UTF-8. Other characters
    // are kept, so -35 becomes -۳۵, and no thousands separators are added.
    for (char c : plain) out += c >= '0' && c <= '9' ? digits[c - '0'] : std::string(1, c);
    return out;
}

}  // namespace platform::desktop
