#include "net/AutoDisconnect.h"

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "net/Client.h"
#include "net/DisConnected.h"
#include "net/Reconnector.h"

namespace TcpClientKit {

void AutoDisconnect::Start() {
    LastActiveTime = Tools::DateTime::Now();
    gameObject().SetDontDestroyOnLoad(true);
    // Without a reconnector every loss is final and shows the restart panel.
    disconnectedToken = Client::Disconnected().Add([] {
        if (!Reconnector::Instance && DisConnected::Instance)
            DisConnected::Instance->ShowHide(true);
    });
    RegisterAction("Reconnect", [this] { Reconnect(); });
}

void AutoDisconnect::OnDestroy() {
    if (disconnectedToken) Client::Disconnected().Remove(disconnectedToken);
    disconnectedToken = 0;
}

void AutoDisconnect::Update() {
    const Tools::DateTime now = Tools::DateTime::Now();
    // Once the link is back and signed in after an idle close, the idle spell starts over.
    if (actived && Reconnector::Instance && Reconnector::Current() == Reconnector::State::Up &&
        Client::ConnectingStat() == ConnectingStatus::Connected) {
        actived = false;
        LastActiveTime = now;
    }
    if (actived || Client::ConnectingStat() != ConnectingStatus::Connected) return;
    // A player typing on a physical keyboard is as active as one tapping the screen.
    if (engine::Input::PointerHeld() || engine::Input::PointerDown() || engine::Input::AnyKeyDown())
        LastActiveTime = now;
    const Tools::TimeSpan idle = Tools::TimeSpan::FromSeconds(disconnectAfterSecond);
    if (now < LastActiveTime.Add(idle)) return;
    actived = true;
    engine::Log::Info("Auto disconnected after " + idle.ToHms());
    Reconnector::ClosingForIdle();
    Client::CloseConnection();
}

double AutoDisconnect::UpdateDueIn() const {
    if (actived || Client::ConnectingStat() != ConnectingStatus::Connected) return kOnOtherFrames;
    const Tools::DateTime end =
        LastActiveTime.Add(Tools::TimeSpan::FromSeconds(disconnectAfterSecond));
    return static_cast<double>(end.Ticks() - Tools::DateTime::Now().Ticks()) /
           static_cast<double>(Tools::TicksPerSecond);
}

void AutoDisconnect::Reconnect() {
    engine::Engine* e = engine::Engine::Current();
    if (e)
        for (engine::Object* o : e->FindAllWithTag("Undestroyable")) e->Destroy(o);
    Client::CloseConnection();
    // Handlers registered as not removable survive this call, as do the listeners of ConnectResult
    // and Disconnected.
    Client::RemoveAllEvents();
    if (e) e->LoadScene(0);
}

}  // namespace TcpClientKit
