#pragma once
// What the desktop stand-ins share: the surviving screen root their overlays (the video
// card, the store dialog) sit on, a per-frame hook for their time-outs, and the small
// widget helpers those overlays are built with.
#include <functional>
#include <string>

#include "engine/Graphic.h"
#include "engine/Object.h"

namespace engine {
class Button;
}

namespace platform::desktop {

// The root "Desktop Services" above every screen, made when first needed (and again
// after a full restart destroyed it).
engine::Object* Host();
// Called every frame while the host exists, until its owner stops it. `dueIn` says in how
// many real seconds the hook next has work (infinity: none), so an idle client can sleep
// meanwhile; without it the hook asks for every frame.
size_t OnEveryFrame(std::function<void()> f, std::function<double()> dueIn = nullptr);
void StopEveryFrame(size_t token);
// Picture names of the app to files; the app installs its sprite registry here.
inline std::function<std::string(const std::string&)> PictureResolver;
// The device back key's binding of an overlay to the button that closes it; the app
// installs the screen's back mechanism here, so back over a card presses that button.
inline std::function<void(engine::Object* overlay, engine::Button* close)> CloseOnBack;

engine::RtlText* Label(engine::Object* parent, const std::string& name, const std::string& text,
                       float size, engine::Color color, engine::Vec2 anchor, engine::Vec2 box,
                       engine::Vec2 pos);
engine::Image* Panel(engine::Object* parent, const std::string& name, engine::Vec2 anchor,
                     engine::Vec2 box, engine::Vec2 pos, engine::Color color, float radius);
engine::Button* Button(engine::Object* parent, const std::string& name, const std::string& caption,
                       engine::Color color, engine::Vec2 anchor, engine::Vec2 box,
                       engine::Vec2 pos);
engine::Image* Picture(engine::Object* parent, const std::string& name, const std::string& picture,
                       engine::Vec2 anchor, engine::Vec2 box, engine::Vec2 pos);
// Whole seconds as Persian digits.
std::string PersianNumber(long long n);

}  // namespace platform::desktop
