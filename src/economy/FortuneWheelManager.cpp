/*
 * Runs the fortune wheel from the button press to the message that tells the server the sector.
 * useTurnWheel spends the free spin or shows a video, whose reward callback leads to the same
 * TurnWheel. TurnWheel fixes the target angle at the start, and FixedUpdate then turns the wheel
 * until its clock runs out and gives the award. Account::UseWheel and the stored video setting say
 * which spins are left, and `_isStarted` keeps a press from starting another spin meanwhile.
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
#include "ui/Random.h"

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

void SetVideoSpinAllowed(bool on) {
    auto s = Data::DataManager::GameSetting();
    if (!s) return;
    s->CanUseVideoForWheel = on;
    Data::DataManager::SetGameSetting(std::move(s));
}

}  // namespace

void FortuneWheelManager::Awake() {
    // A picker set before Awake is kept, so the drawn sector can be chosen from outside.
    if (!drawSector) drawSector = [] { return UI::RandomIndex(8); };
    RegisterAction("useTurnWheel", [this] { useTurnWheel(); });
    Client::On(
        "UseWheel", [](const std::string& d) { engine::Log::Info("UseWheel answered: " + d); },
        true);
    VideoAds::WheelReward = [this] {
        // Set for VideoClosed, which would otherwise tell the player that the video wasn't
        // watched.
        receiveReward = true;
        SetVideoSpinAllowed(false);
        SpriteSeter();
        TurnWheel();
    };
    VideoAds::WheelClosed = [this] { StartRoutine(VideoClosed()); };
    SpriteSeter();
}

// The callbacks hold `this` and live outside the object, so they must be cleared before it goes.
void FortuneWheelManager::OnDestroy() {
    VideoAds::WheelReward = nullptr;
    VideoAds::WheelClosed = nullptr;
}

// Expects the remainder of a negative angle, above -360 and up to 0. The cast drops the fraction
// and only the eight listed values match; for others the -1 makes GiveAwardByAngle neither award
// nor send.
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

// Eases in and out, standing still at both ends: a quarter of the time covers about 10% of the
// way, half of it exactly 50%. `t` must stay between 0 and kSpinClock, as the curve leaves the
// range outside.
float FortuneWheelManager::Lerp(float start, float final, float t) {
    const float u = t / kSpinClock;
    const float eased = u * u * u * (u * (6 * u - 15) + 10);
    return start + (final - start) * eased;
}

void FortuneWheelManager::ShowRotation(float z) {
    // The angles are counter-clockwise; the engine turns clockwise for positive values.
    if (Circle) Circle->SetRotation(-z);
}

void FortuneWheelManager::SetButtons(bool on) {
    if (TurnButton) {
        TurnButton->SetInteractable(on);
        if (auto* img = TurnButton->gameObject().GetComponent<engine::Image>())
            img->SetColor({1, 1, 1, on ? 1.0f : 0.5f});
    }
    if (closeButton) closeButton->SetInteractable(on);
}

// The free spin goes first, then the video spin, then the refusal. Using the free spin also opens
// the video spin again.
void FortuneWheelManager::useTurnWheel() {
    if (_isStarted) return;
    if (FortunePanel && FortunePanel->ActiveInHierarchy() && FortunePanelAnimation)
        FortunePanelAnimation->SetEnabled(false);
    if (Account::UseWheel) {
        SetVideoSpinAllowed(true);
        TurnWheel();
        Account::UseWheel = false;
        if (auto* t = WheelBtnText::instanse) {
            t->WheelTime = Tools::TimeSpan::FromHours(23) + Tools::TimeSpan::FromMinutes(59) +
                           Tools::TimeSpan::FromSeconds(59);
            t->WheelTimeSeter();
        }
        // Comes after UseWheel is cleared, so the button already shows the face for the next spin.
        SpriteSeter();
    } else if (VideoSpinAllowed()) {
        if (!VideoAds::Available()) {
            VideoAds::TellNotAvailable(VideoAds::kVideoNotAvailable);
        } else if (VideoAds::WheelVideoLoaded()) {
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

// Looks for the video twice, 2 and 4 seconds after the request, before giving up.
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
    // The wait lets a reward that arrives shortly after the closing still count.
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
        // With an empty name the button keeps the picture it has.
        if (!face.empty()) img->SetPicture(face);
        // A spin in progress keeps its half-opaque button until it ends.
        const bool any = free || VideoSpinAllowed();
        if (!_isStarted) img->SetColor({1, 1, 1, any ? 1.0f : 0.5f});
    }
    if (TurnCaption) TurnCaption->SetText(free ? "چرخش رایگان" : "با ویدیو بچرخون");
}

void FortuneWheelManager::TurnWheel() {
    PlaySfx("Blob");
    _currentLerpRotationTime = 0;
    int k = drawSector ? drawSector() : 0;
    // An index outside the table falls back to the first sector.
    if (k < 0 || k >= static_cast<int>(_sectorsAngles.size())) k = 0;
    // Three full turns and 270 degrees on top of the sector's angle. An entry of 45 gives -1395,
    // which rests at -315, sector 1.
    _finalAngle = -(_sectorsAngles[static_cast<std::size_t>(k)] + 1350);
    _isStarted = true;
    SetButtons(false);
}

void FortuneWheelManager::FixedUpdate() {
    if (!_isStarted) return;
    // Dividing by 1.2 slows the clock, so a spin lasts about 1.2 times kSpinClock in seconds.
    _currentLerpRotationTime += static_cast<float>(engine::Time::fixedDeltaTime() / 1.2);
    if (_currentLerpRotationTime > kSpinClock) {
        // Held at the end value so that Lerp lands exactly on the final angle.
        _currentLerpRotationTime = kSpinClock;
        _isStarted = false;
        SetButtons(true);
        // Must follow both lines above: SetButtons makes the button fully opaque, and SpriteSeter
        // dims it again if no spin is left, which it does only while `_isStarted` is false.
        SpriteSeter();
        // fmod keeps the minus sign, as SectorOf needs. The next spin starts from this remainder,
        // the same place on the wheel without the full turns.
        _startAngle = std::fmod(_finalAngle, 360.0f);
        GiveAwardByAngle();
    }
    ShowRotation(Lerp(_startAngle, _finalAngle, _currentLerpRotationTime));
}

void FortuneWheelManager::GiveAwardByAngle() {
    const int sector = SectorOf(_startAngle);
    if (sector < 0) return;
    engine::Log::Info("wheel rests on sector " + std::to_string(sector));
    if (sector == 1) RewardPens(2);
    if (sector == 3 || sector == 6) RewardPens(1);
    SendUseWheel(sector);
}

// Adds no pens here; it only tells the player when the award would pass kMostPens. Reaching the
// limit exactly gives no message.
void FortuneWheelManager::RewardPens(int awardPens) {
    const auto& user = Data::DataManager::User;
    if (user && user->Pen + awardPens > kMostPens) Tell(kExtraPens);
}

// The sector goes out first and "VideoWheel" follows a second later, after free and video spins
// alike.
void FortuneWheelManager::SendUseWheel(int id) {
    TrySend("UseWheel", std::to_string(id));
    StartRoutine(VideoWheelLater());
}

engine::Routine FortuneWheelManager::VideoWheelLater() {
    co_await engine::Seconds{1};
    TrySend("VideoWheel", "");
}

}  // namespace Shop
