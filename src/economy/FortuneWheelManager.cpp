/*
 * Runs the prize wheel, whose result is drawn by the server. A press on the button takes a free
 * turn or shows a video whose reward starts one; TurnWheel then sends the request, OnUseWheel
 * reads the sector from the answer, and FixedUpdate turns the wheel until it rests there.
 * _awaitingSector covers the time up to the answer and _isStarted the spin itself, and a press
 * during either is ignored. A turn is used up when it is asked for, so GiveTurnBack restores it
 * when the answer is unusable or does not come.
 */
#include "economy/FortuneWheelManager.h"

#include <cmath>

#include "account/Account.h"
#include "account/DataManager.h"
#include "economy/Send.h"
#include "economy/Sfx.h"
#include "economy/VideoAds.h"
#include "economy/WheelBtnText.h"
#include "engine/Graphic.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "net/Client.h"
#include "ui/MessageBox.h"

namespace Shop {
using Server::Account;
using TcpClientKit::Client;

namespace {

void Tell(const char* text) {
    if (auto* mb = Tools::MessageBox::Instance)
        mb->ShowMessage(text, Tools::MessageBox::MessageType::Normal, true);
}

bool VideoSpinAllowed() {
    const auto& s = Data::DataManager::GameSetting();
    return s && s->CanUseVideoForWheel;
}

// Does nothing while no game settings are loaded, in which case VideoSpinAllowed also answers
// false.
void SetVideoSpinAllowed(bool on) {
    auto s = Data::DataManager::GameSetting();
    if (!s) return;
    s->CanUseVideoForWheel = on;
    Data::DataManager::SetGameSetting(std::move(s));
}

}  // namespace

void FortuneWheelManager::Awake() {
    instance = this;
    RegisterAction("useTurnWheel", [this] { useTurnWheel(); });
    // The handler goes through the static instance rather than capturing this, so an answer that
    // arrives after the page is gone is only logged.
    Client::On(
        "UseWheel",
        [](const std::string& d) {
            if (instance)
                instance->OnUseWheel(d);
            else
                engine::Log::Info("UseWheel answered with no wheel page: " + d);
        },
        true);
    // Runs when a video has earned its turn. The flag tells VideoClosed not to complain, and
    // _turnWasFree is cleared before TurnWheel because GiveTurnBack reads it to decide which kind
    // of turn to restore.
    VideoAds::WheelReward = [this] {
        receiveReward = true;
        SetVideoSpinAllowed(false);
        SpriteSeter();
        _turnWasFree = false;
        TurnWheel();
    };
    VideoAds::WheelClosed = [this] { StartRoutine(VideoClosed()); };
    SpriteSeter();
}

void FortuneWheelManager::OnDisable() {
    // Its routines stop with it: a turn still waiting would never end.
    if (_awaitingSector) GiveTurnBack();
}

void FortuneWheelManager::OnDestroy() {
    // A newer page may already have taken the static pointer, so it is cleared only if it still
    // points here.
    if (instance == this) instance = nullptr;
    VideoAds::WheelReward = nullptr;
    VideoAds::WheelClosed = nullptr;
}

// Expects the exact multiples of 45 that a finished spin leaves, in (-360, 0]; anything else gives
// -1 and no notice. It undoes AngleOf after SpinTo's offset: sector 1 has angle 45, its spin ends
// at -1395, and the remainder by 360 is -315, which is sector 1 again.
int FortuneWheelManager::SectorOf(float restingAngle) {
    switch (static_cast<int>(restingAngle)) {
        case 0:
            return 0;
        case -315:
            return 1;
        case -270:
            return 2;
        case -225:
            return 3;
        case -180:
            return 4;
        case -135:
            return 5;
        case -90:
            return 6;
        case -45:
            return 7;
        default:
            return -1;
    }
}

float FortuneWheelManager::AngleOf(int sector) {
    // Sector 0 rests at 0 from 90; each next id is 45 degrees less, within (0, 360].
    float angle = 90.0f - 45.0f * static_cast<float>(sector);
    while (angle <= 0) angle += 360;
    return angle;
}

// An ease curve with zero speed at both ends: u = 0 gives 0, 0.5 gives 0.5 and 1 gives 1. t must
// stay within 0 and kSpinClock, since the polynomial leaves that range outside it.
float FortuneWheelManager::Lerp(float start, float final, float t) {
    const float u = t / kSpinClock;
    const float eased = u * u * u * (u * (6 * u - 15) + 10);
    return start + (final - start) * eased;
}

void FortuneWheelManager::ShowRotation(float z) {
    // The angles are counter-clockwise; the engine turns clockwise for positive values.
    if (Circle) Circle->SetRotation(-z);
}

// The close button is switched together with the turn button, so it cannot be used while a turn is
// running.
void FortuneWheelManager::SetButtons(bool on) {
    if (TurnButton) {
        TurnButton->SetInteractable(on);
        if (auto* img = TurnButton->gameObject().GetComponent<engine::Image>())
            img->SetColor({1, 1, 1, on ? 1.0f : 0.5f});
    }
    if (closeButton) closeButton->SetInteractable(on);
}

void FortuneWheelManager::useTurnWheel() {
    if (_isStarted || _awaitingSector) return;
    if (FortunePanel && FortunePanel->ActiveInHierarchy() && FortunePanelAnimation)
        FortunePanelAnimation->SetEnabled(false);
    if (Account::UseWheel) {
        // Using the free turn also opens a video turn for afterwards.
        SetVideoSpinAllowed(true);
        _turnWasFree = true;
        TurnWheel();
        Account::UseWheel = false;
        if (auto* t = WheelBtnText::instanse) {
            t->WheelTime = Tools::TimeSpan::FromHours(23) + Tools::TimeSpan::FromMinutes(59) +
                           Tools::TimeSpan::FromSeconds(59);
            t->WheelTimeSeter();
        }
        SpriteSeter();
    } else if (VideoSpinAllowed()) {
        if (!VideoAds::Available()) {
            VideoAds::TellNotAvailable(VideoAds::kVideoNotAvailable);
        } else if (VideoAds::WheelVideoLoaded()) {
            // No turn starts here: TurnWheel is called from the WheelReward hook once the video
            // has paid off.
            VideoAds::ShowWheelVideo();
        } else {
            VideoAds::RequestWheelVideo();
            StartRoutine(VideoRetry());
        }
        SpriteSeter();
    } else {
        Tell(kNoSpinLeft);
    }
}

// Looks twice for the requested video, 2 and 4 seconds after the press, and only then tells the
// player that there is none.
engine::Routine FortuneWheelManager::VideoRetry() {
    co_await engine::Seconds{2};
    if (VideoAds::WheelVideoLoaded()) {
        VideoAds::ShowWheelVideo();
        co_return;
    }
    co_await engine::Seconds{2};
    if (VideoAds::WheelVideoLoaded())
        VideoAds::ShowWheelVideo();
    else
        Tell(kNoVideo);
}

engine::Routine FortuneWheelManager::VideoClosed() {
    // The pause leaves time for a reward that is reported after the video closes. The flag is
    // cleared once seen, so it cannot vouch for a later video.
    co_await engine::Seconds{2};
    if (!receiveReward)
        Tell(kVideoNotWatched);
    else
        receiveReward = false;
}

void FortuneWheelManager::SpriteSeter() {
    if (!TurnButton) return;
    auto* img = TurnButton->gameObject().GetComponent<engine::Image>();
    const bool free = Account::UseWheel;
    if (img) {
        const std::string& face = free ? TurnSprite : TurnRepeatSprite;
        if (!face.empty()) img->SetPicture(face);
        // A spin in progress keeps its half-opaque button until it ends.
        const bool any = free || VideoSpinAllowed();
        if (!_isStarted) img->SetColor({1, 1, 1, any ? 1.0f : 0.5f});
    }
    if (TurnCaption) TurnCaption->SetText(free ? "چرخش رایگان" : "با ویدیو بچرخون");
}

void FortuneWheelManager::TurnWheel() {
    // The payload is not read by the server; the sector is its to draw.
    if (!TrySend("UseWheel", "")) {
        GiveTurnBack();
        return;
    }
    // Set only after a successful send; OnUseWheel drops any answer that comes while it is false.
    _awaitingSector = true;
    SetButtons(false);
    StartRoutine(VideoWheelLater());
    StartRoutine(AnswerDeadline());
}

void FortuneWheelManager::OnUseWheel(const std::string& answer) {
    // Catches an answer that arrives after the deadline, when the turn has already been given
    // back; spinning then would hand out a second one.
    if (!_awaitingSector) {
        engine::Log::Info("UseWheel answered with no turn waiting: " + answer);
        return;
    }
    _awaitingSector = false;
    int sector = -1;
    // Accepts a single digit from 0 to 7. "8" or "12" leaves -1 and ends in the warning branch,
    // which returns the turn.
    if (answer.size() == 1 && answer[0] >= '0' && answer[0] <= '7') sector = answer[0] - '0';
    if (sector >= 0) {
        const auto& user = Data::DataManager::User;
        // Remembers the pens held before the spin, so a balance that changes while the wheel turns
        // does not affect the notice at the end. -1 means no user was loaded.
        _pensAtTurn = user ? user->Pen : -1;
        SpinTo(sector);
    } else if (answer == "NotAvailable") {
        // The server has no spin for this account; its wheel time follows.
        engine::Log::Info("UseWheel refused by the server");
        // The turn is not given back here, since asking again would only meet the same refusal.
        SetButtons(true);
        SpriteSeter();
        Tell(kNoSpinLeft);
    } else {
        engine::Log::Warning("UseWheel answer is not a sector: " + answer);
        GiveTurnBack();
    }
}

void FortuneWheelManager::GiveTurnBack() {
    _awaitingSector = false;
    if (_turnWasFree)
        Account::UseWheel = true;
    else
        SetVideoSpinAllowed(true);
    SetButtons(true);
    SpriteSeter();
}

engine::Routine FortuneWheelManager::AnswerDeadline() {
    // The number tells turns apart: if the first turn was answered and a second is waiting when
    // the first deadline fires, 1 no longer equals 2 and the second turn is left alone.
    const int turn = ++_turnId;
    co_await engine::Seconds{kAnswerSeconds};
    if (!_awaitingSector || turn != _turnId) co_return;
    engine::Log::Warning("UseWheel: no answer from the server; the turn is given back");
    GiveTurnBack();
}

void FortuneWheelManager::SpinTo(int sector) {
    PlaySfx("Blob");
    _currentLerpRotationTime = 0;
    // 1350 is three full turns plus the 270 degrees that line AngleOf up with SectorOf. From one
    // resting angle to the next the wheel travels between 3 and 4.75 turns.
    _finalAngle = -(AngleOf(sector) + 1350);
    _isStarted = true;
    SetButtons(false);
}

void FortuneWheelManager::FixedUpdate() {
    if (!_isStarted) return;
    // Dividing by 1.2 slows the clock, so a spin takes 1.2 times kSpinClock in seconds.
    _currentLerpRotationTime += static_cast<float>(engine::Time::fixedDeltaTime() / 1.2);
    if (_currentLerpRotationTime > kSpinClock) {
        // Clamped so that the last Lerp below lands exactly on the final angle instead of running
        // past it.
        _currentLerpRotationTime = kSpinClock;
        // Cleared before SpriteSeter, which leaves the button's colour alone while a spin is in
        // progress.
        _isStarted = false;
        SetButtons(true);
        SpriteSeter();
        // Dropping the full turns keeps the start of the next spin within one turn and gives
        // SectorOf an angle it knows; sector 7 ends at -1485 and rests at -45.
        _startAngle = std::fmod(_finalAngle, 360.0f);
        GiveAwardByAngle();
    }
    ShowRotation(Lerp(_startAngle, _finalAngle, _currentLerpRotationTime));
}

void FortuneWheelManager::GiveAwardByAngle() {
    const int sector = SectorOf(_startAngle);
    if (sector < 0) return;
    // The server paid this sector when it named it; only the pen notice is shown here.
    engine::Log::Info("wheel rests on sector " + std::to_string(sector));
    if (sector == 1) RewardPens(2);
    if (sector == 3 || sector == 6) RewardPens(1);
}

// Adds no pens itself, it only tells the player when the prize goes over the limit. Holding one
// less than kMostPens, a prize of 2 shows the notice and a prize of 1 does not.
void FortuneWheelManager::RewardPens(int awardPens) {
    const auto& user = Data::DataManager::User;
    const int pens = _pensAtTurn >= 0 ? _pensAtTurn : (user ? user->Pen : 0);
    if ((user || _pensAtTurn >= 0) && pens + awardPens > kMostPens) Tell(kExtraPens);
}

// Follows each sent UseWheel by a second, for free turns as well as video ones, whether or not the
// sector has arrived.
engine::Routine FortuneWheelManager::VideoWheelLater() {
    co_await engine::Seconds{1};
    TrySend("VideoWheel", "");
}

}  // namespace Shop
