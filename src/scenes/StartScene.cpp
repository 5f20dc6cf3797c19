// The start scene (build index 0): the objects that live for the whole process
// (connection pump, keep-alive, server clock, idle supervisor, sounds, the
// welcome panel and the loading capture), then straight on to the loading scene.
#include "account/Init.h"
#include "account/ShowUserId.h"
#include "account/TakeScreenShot.h"
#include "engine/Graphic.h"
#include "net/AutoDisconnect.h"
#include "net/ClientListener.h"
#include "net/PingPong.h"
#include "net/Reconnector.h"
#include "net/ServerTime.h"
#include "scenes/Scenes.h"
#include "scenes/StartupShared.h"
#include "scenes/menu/Overlays.h"
#include "ui/Kit.h"
#include "ui/MessageBox.h"
#include "ui/SoundManager.h"
#include "ui/SpriteManager.h"

namespace scenes {
using namespace engine;
namespace Palette = UI::Palette;

namespace {

Object* Survivor(Scene& s, const std::string& name) {
    auto* o = s.CreateRoot(name);
    o->SetTag("Undestroyable");
    o->SetDontDestroyOnLoad(true);
    return o;
}

}  // namespace

void BuildStart(Scene& s) {
    const Config& config = CurrentConfig();
    Manager::SpriteManager::Install(config.assetsDir);
    Backdrop(s, "Canvas");

    auto* client = Survivor(s, "Client");
    auto* listener = client->AddComponent<TcpClientKit::ClientListener>();
    listener->ip = config.serverHost;
    listener->port = config.serverPort;
    client->AddComponent<TcpClientKit::PingPong>();
    client->AddComponent<TcpClientKit::Reconnector>();
    client->AddComponent<TcpClientKit::ServerTime>();
    TcpClientKit::ServerTime::showError = [](const std::string& text) {
        if (auto* mb = Tools::MessageBox::Instance)
            mb->ShowMessage(text, Tools::MessageBox::MessageType::Normal, true);
    };

    // A window on a desk sits untouched for minutes while the player reads or
    // thinks; the phone's 12 seconds would cut such players off all the time.
    auto* idle = Survivor(s, "Auto Disconnect");
    idle->AddComponent<TcpClientKit::AutoDisconnect>()->disconnectAfterSecond =
        config.idleDisconnectSeconds;

    auto* sound = Survivor(s, "Sound Manager");
    sound->AddComponent<Manager::SoundManager>()->LoadTables(config.assetsDir);

    Survivor(s, "Keep ScreenShot")->AddComponent<Initialize::KeepScreenShot>();

    auto* welcomeRoot = Survivor(s, "Welcome");
    welcomeRoot->Stretch();
    welcomeRoot->SetSortingOrder(80);
    auto* welcome = welcomeRoot->AddComponent<Welcome>();
    auto* panel = welcomeRoot->AddChild("Panel Welcome");
    panel->Stretch();
    panel->AddComponent<Image>()->SetColor(Palette::Dim);
    auto* card = UI::Card(panel, "Card", {0.5f, 0.5f}, {900, 640}, {0, 0}, Palette::Card, 56);
    UI::PlacedLabel(&card->gameObject(), "Title", "خوش اومدی!", 64, Palette::Ink, {0.5f, 0},
                    {820, 110}, {0, 110})
        ->SetBold(true);
    UI::PlacedLabel(&card->gameObject(), "Message", "راهنمای بازی را ببین و شروع کن.", 46,
                    Palette::SoftInk, {0.5f, 0}, {820, 160}, {0, 260});
    auto* show = UI::MakeButton(&card->gameObject(), "Tutorial", "راهنما", UI::ButtonStyle::Primary,
                                {0.5f, 1}, {380, 140}, {-210, -100});
    show->Bind(welcome, "ShowTutorial");
    auto* close = UI::MakeButton(&card->gameObject(), "Close", "بستن", UI::ButtonStyle::Secondary,
                                 {0.5f, 1}, {380, 140}, {210, -100});
    close->onClick.Add([panel] { panel->SetActive(false); });
    panel->SetActive(false);
    welcome->panelWelcome = panel;

    BuildSocialSurvivors(s);
    s.CreateRoot("Init")->AddComponent<Initialize::Init>();
}

}  // namespace scenes
