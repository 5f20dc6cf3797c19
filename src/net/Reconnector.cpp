/*
 * Brings a dropped link back and signs in again, or gives up and shows the lost-connection panel.
 * A loss goes from Lost through Begin to the Retry routine; an idle close waits in Update for a
 * touch or key and then takes the same path. Retry ends in Back, which sends what waited in the
 * outbox, or in GiveUp, which discards it. The shared state decides which events count: a loss is
 * acted on only while Up, and Failed has no way out here until Start runs again.
 */
#include "net/Reconnector.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "net/Client.h"
#include "net/DisConnected.h"
#include "net/NetSettings.h"

namespace TcpClientKit {
namespace {

// Null while no DisConnected is alive, so callers test it and also set the static flags
// themselves; the next scene's panels read those when they start.
DisConnected* Panels() {
    return DisConnected::Instance;
}

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", s);
    return buf;
}

}  // namespace

void Reconnector::Start() {
    Instance = this;
    state = State::Up;
    lostToken = Client::Disconnected().Add([this] { Lost(); });
    // Any "SignIn:" message other than the exact error text counts as accepted. Outside a try,
    // sign-in messages are ignored.
    Client::SetWatcher([this](const std::string& message) {
        if (!waitingForAnswer || !message.starts_with("SignIn:")) return;
        answer = message == "SignIn:SignInError" ? Answer::Refused : Answer::Accepted;
    });
}

void Reconnector::OnDestroy() {
    if (Instance != this) return;
    Client::Disconnected().Remove(lostToken);
    Client::SetWatcher(nullptr);
    Client::FailOutbox("the client starts over");
    Client::KeepWhileDown(false);
    if (auto* d = Panels()) {
        d->ShowHideReconnecting(false);
        d->ShowHideIdle(false);
    }
    DisConnected::reconnecting = DisConnected::idleClosed = false;
    state = State::Up;
    Instance = nullptr;
}

// Acts only from Up, so an idle close cannot interrupt a retry that is already running.
void Reconnector::ClosingForIdle() {
    if (!Instance || state != State::Up) return;
    state = State::Idle;
    Client::Hold(true);
    if (auto* d = Panels()) d->ShowHideIdle(true);
    DisConnected::idleClosed = true;
}

void Reconnector::Lost() {
    // An idle close waits for the player; a try in progress notices the loss itself.
    if (state != State::Up) return;
    // A restart or quit closed it: what comes next is not a reconnection.
    if (Client::ClosedOnPurpose()) return;
    engine::Log::Info("Connection lost; reconnecting");
    Begin();
}

void Reconnector::Begin() {
    state = State::Reconnecting;
    // Unscaled time keeps the give-up limit independent of game speed. After an idle close the
    // count starts at the player's input, not at the close.
    since = engine::Time::unscaledTime();
    Client::Hold(true);
    if (auto* d = Panels()) d->ShowHideReconnecting(true);
    DisConnected::reconnecting = true;
    // Two retry loops would share answer and since, so an older one is stopped first.
    if (retry) StopRoutine(retry);
    retry = StartRoutine(Retry());
}

void Reconnector::Update() {
    // Messages wait for a link that was up and comes back, never for a first one that may
    // not come at all (start-up has its own panel for that).
    if (state == State::Up && !keeping && Client::ConnectingStat() == ConnectingStatus::Connected) {
        keeping = true;
        Client::KeepWhileDown(true);
    }
    if (state != State::Idle) return;
    if (!engine::Input::PointerDown() && !engine::Input::AnyKeyDown()) return;
    engine::Log::Info("Reconnecting after the idle close");
    if (auto* d = Panels()) d->ShowHideIdle(false);
    DisConnected::idleClosed = false;
    Begin();
}

// With a first delay of 0.25 s and a cap of 3 s, n = 3 gives 1 s and n = 5 gives 3 s instead of 4;
// the result is then drawn from half of that up to the whole.
double Reconnector::Backoff(int n) {
    const NetSettings& net = NetSettings::Current();
    const double full =
        std::min(net.reconnectMaxDelaySeconds,
                 net.reconnectFirstDelaySeconds * std::pow(2.0, std::max(0, n - 1)));
    return full * std::uniform_real_distribution<double>(0.5, 1.0)(random);
}

engine::Routine Reconnector::Retry() {
    const NetSettings& net = NetSettings::Current();
    const auto elapsed = [this] { return engine::Time::unscaledTime() - since; };
    for (int tries = 0;; ++tries) {
        if (tries > 0) {
            const double wait = Backoff(tries);
            // A wait that would end past the limit is not begun: at 18.5 s with a 2 s wait and a
            // 20 s limit, it gives up at once.
            if (elapsed() + wait > net.reconnectGiveUpSeconds) break;
            co_await engine::RealSeconds{wait};
        }
        // Cleared and armed before connecting, so an answer left from the last try cannot count
        // for this one.
        answer = Answer::None;
        waitingForAnswer = true;
        // The sign-in controller answers Connected with its re-sign-in.
        Client::InitServer();
        // Disconnected means the attempt has no outcome yet; a failed one skips the answer wait
        // below and goes on to the next try.
        while (Client::ConnectingStat() == ConnectingStatus::Disconnected)
            co_await engine::NextFrame{};
        const double asked = engine::Time::unscaledTime();
        while (Client::ConnectingStat() == ConnectingStatus::Connected && answer == Answer::None &&
               engine::Time::unscaledTime() - asked < net.signInAnswerSeconds)
            co_await engine::NextFrame{};
        waitingForAnswer = false;
        if (answer == Answer::Refused) {
            GiveUp("the server refused the sign-in");
            co_return;
        }
        if (answer == Answer::Accepted) {
            Back();
            co_return;
        }
        // Still connected but silent: the link is closed so that the next try starts from a new
        // one.
        if (Client::ConnectingStat() == ConnectingStatus::Connected) {
            engine::Log::Warning("No answer to the sign-in in " + Seconds(net.signInAnswerSeconds) +
                                 "; trying again");
            Client::CloseConnection();
        }
        if (elapsed() >= net.reconnectGiveUpSeconds) break;
    }
    GiveUp("no connection for " + Seconds(elapsed()));
}

void Reconnector::Back() {
    engine::Log::Info("Reconnected and signed in again after " +
                      Seconds(engine::Time::unscaledTime() - since) + "; sending " +
                      std::to_string(Client::OutboxCount()) + " waiting messages");
    state = State::Up;
    Client::FlushOutbox();
    if (auto* d = Panels()) d->ShowHideReconnecting(false);
    DisConnected::reconnecting = false;
}

void Reconnector::GiveUp(const std::string& why) {
    engine::Log::Warning("Reconnecting given up: " + why);
    state = State::Failed;
    waitingForAnswer = false;
    // Read before FailOutbox gives the messages up, since the panel's note depends on it.
    const bool unsent = Client::OutboxCount() > 0;
    Client::FailOutbox(why);
    Client::KeepWhileDown(false);
    keeping = false;
    Client::CloseConnection();
    if (auto* d = Panels()) {
        d->ShowHideReconnecting(false);
        d->ShowUndelivered(unsent);
        d->ShowHide(true);
    }
    DisConnected::reconnecting = false;
    DisConnected::connectionLost = true;
}

}  // namespace TcpClientKit
