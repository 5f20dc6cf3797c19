/*
 * Builds the pieces that sit behind or above a scene's own objects: a background picture, the
 * connection notices with their restart buttons, and a console that outlives scene changes.
 * SharedOverlays makes a new set of notices on every call, but a console only when none is found.
 * The notices start hidden and are handed by pointer to the DisConnected component on their root.
 * Their buttons lead to the AutoDisconnect component or to Account::ReOpen. Tap sounds stand apart
 * and hang on a click event shared by all buttons.
 */
#include "scenes/StartupShared.h"

#include "account/Account.h"
#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/Graphic.h"
#include "engine/Log.h"
#include "net/AutoDisconnect.h"
#include "net/Console22.h"
#include "net/ControlConsoleFromServer.h"
#include "ui/BackKey.h"
#include "ui/Kit.h"
#include "ui/SoundManager.h"
#include "ui/SpriteManager.h"

namespace scenes {
using namespace engine;
namespace Palette = UI::Palette;

namespace {

// Each live instance adds its own handler to the shared event, so two of them at once would play
// the sound twice per tap.
class TapSounds : public Component {
  protected:
    void Awake() override {
        token =
            Button::onAnyClick.Add([](Button*) { Manager::SoundManager::PlaySfxIfAny("Blob"); });
    }
    // The event outlives this object; without the removal, the handler would go on playing after
    // its scene is gone.
    void OnDestroy() override { Button::onAnyClick.Remove(token); }
    bool WantsUpdate() const override { return false; }

  private:
    Event<Button*>::Token token = 0;
};

// In short pieces, which clang-format leaves as they are.
constexpr const char* kIdleText =
    "به خاطر بی‌کاری "
    "اتصال بسته شد؛ "
    "برای ادامه "
    "صفحه را لمس کنید.";

// The idle-disconnect supervisor's restart, or the sign-in controller's when it is gone.
void Reconnect() {
    // The engine, the object or the component may be missing, and any miss falls through to
    // ReOpen. A hit returns at once, so one tap never starts both restarts.
    if (auto* e = Engine::Current())
        if (auto* o = e->Find("@AutoDisconnect"))
            if (auto* a = o->GetComponent<TcpClientKit::AutoDisconnect>()) return a->Reconnect();
    Server::Account::ReOpen();
}

// Returns the panel hidden; showing it is left to whoever holds the pointer. The child name "Card"
// matters, because ConnectionPanels looks it up to add a further line.
Object* ProblemPanel(Object* root, const std::string& name, const std::string& title,
                     const std::string& text, std::function<void()> restart) {
    auto* panel = root->AddChild(name);
    panel->Stretch();
    panel->AddComponent<Image>()->SetColor(Palette::Dim);
    auto* card = UI::Card(panel, "Card", {0.5f, 0.5f}, {900, 720}, {0, 0}, Palette::Card, 56);
    Object* c = &card->gameObject();
    UI::Picture(c, "Icon", "message_icon_alert", {0.5f, 0}, {170, 170}, {0, 120});
    UI::PlacedLabel(c, "Title", title, 60, Palette::Ink, {0.5f, 0}, {820, 100}, {0, 270})
        ->SetBold(true);
    auto* body =
        UI::PlacedLabel(c, "Message", text, 44, Palette::SoftInk, {0.5f, 0}, {800, 200}, {0, 400});
    body->SetWrap(true);
    auto* b = UI::MakeButton(c, "Restart", "شروع مجدد", UI::ButtonStyle::Primary, {0.5f, 1},
                             {460, 150}, {0, -110});
    b->onClick.Add(std::move(restart));
    // Nothing closes it but a restart: back over it is used up, never passed to the
    // screen's controls below.
    UI::CloseOnBack(panel, nullptr);
    panel->AddComponent<UI::PopIn>();
    panel->SetActive(false);
    return panel;
}

}  // namespace

// The background's name must stay the same as the one Backdrop uses, or the file listed here is
// not the picture shown.
std::vector<std::string> FirstPictures(const std::string& assetsDir) {
    const auto& sprites = Manager::SpriteManager::Install(assetsDir);
    return {sprites.Named("background_menu"), sprites.Named("emblem")};
}

Object* Backdrop(Scene& s, const std::string& name) {
    auto* canvas = s.CreateRoot(name);
    canvas->Stretch();
    auto* bg = canvas->AddComponent<Image>();
    bg->SetPicture(UI::Sprite("background_menu"));
    return canvas;
}

TcpClientKit::DisConnected* ConnectionPanels(Scene& s) {
    auto* root = s.CreateRoot("Connection");
    root->Stretch();
    // Above the welcome panel at 80 and the chat moderation panel at 45, but below the debug
    // console at 100.
    root->SetSortingOrder(90);
    // Sits on the root, which stays active, and not on a panel that is switched off.
    auto* d = root->AddComponent<TcpClientKit::DisConnected>();
    d->panel = ProblemPanel(root, "Panel Disconnected", "ارتباط قطع شد",
                            "ارتباط با سرور بازی قطع شده است. برای ادامه دوباره وصل شو.",
                            [] { Reconnect(); });
    // This button goes straight to ReOpen, while the one above tries the idle supervisor first.
    d->panelNoInternet =
        ProblemPanel(root, "Panel No Internet", "اتصال برقرار نشد",
                     "به سرور بازی وصل نشدیم. اینترنتت را بررسی کن و دوباره امتحان کن.",
                     [] { Server::Account::ReOpen(); });
    // Fits between the message and the button: centred at 500 and 60 high, it ends at 530, and the
    // button's top edge is at 720 - 110 - 75 = 535.
    auto* note = UI::PlacedLabel(d->panel->Find("Card"), "Undelivered",
                                 "آنچه در این فاصله فرستادی به سرور نرسید.", 38, Palette::SoftInk,
                                 {0.5f, 0}, {800, 60}, {0, 500});
    note->gameObject().SetActive(false);
    d->undeliveredNote = &note->gameObject();

    // Small and over the top edge: the screen under it stays in use while the link returns.
    auto* strip =
        UI::Card(root, "Strip Reconnecting", {0.5f, 0}, {620, 96}, {0, 64}, Palette::Card, 48);
    strip->SetRaycastTarget(false);
    UI::PlacedLabel(&strip->gameObject(), "Text", "در حال اتصال دوباره…", 40, Palette::Ink,
                    {0.5f, 0.5f}, {580, 80}, {0, 0});
    strip->gameObject().SetActive(false);
    d->panelReconnecting = &strip->gameObject();

    // Covers the screen so that the touch that brings the link back presses nothing under it.
    auto* idle = root->AddChild("Panel Idle");
    idle->Stretch();
    idle->AddComponent<Image>()->SetColor(Palette::Dim);
    auto* card = UI::Card(idle, "Card", {0.5f, 0.5f}, {900, 420}, {0, 0}, Palette::Card, 56);
    UI::PlacedLabel(&card->gameObject(), "Message", kIdleText, 46, Palette::Ink, {0.5f, 0.5f},
                    {800, 260}, {0, 0})
        ->SetWrap(true);
    UI::CloseOnBack(idle, nullptr);
    idle->SetActive(false);
    d->panelIdle = idle;
    return d;
}

void SharedOverlays(Scene& s) {
    ConnectionPanels(s);
    Engine* e = Engine::Current();
    // The check comes after the connection panels, which every scene needs anew. With no current
    // engine the search is skipped and a console is made.
    if (e && e->Find("Debug Console")) return;
    // Lives across scenes so that it keeps the lines it gathered; a full restart
    // destroys it with the other survivors and the next scene makes it again.
    auto* root = s.CreateRoot("Debug Console");
    root->SetTag("Undestroyable");
    root->SetDontDestroyOnLoad(true);
    root->Stretch();
    root->SetSortingOrder(100);
    // The control goes on the root and the console on a child, so hiding the console leaves its
    // control active.
    auto* control = root->AddComponent<TcpClientKit::ControlConsoleFromServer>();
    auto* console = root->AddChild("Console");
    // The captured pointer is the object that carries this component, so the callback does not
    // outlive its target.
    console->AddComponent<TcpClientKit::Console22>()->onClose = [console] {
        console->SetActive(false);
    };
    console->SetActive(false);
    control->console = console;
}

void TapSound(Object* o) {
    o->AddComponent<TapSounds>();
}

}  // namespace scenes
