/*
 * Drives a rewarded video from request to reward for whichever ad network applies. A show request
 * plays a loaded video at once; otherwise it starts a load and a short retry routine. Both
 * networks' callbacks end in the same reward and close steps, which rely on showing_ and
 * rewardedThisShow_ to accept each event once per show. Network B's handle belongs to the owner
 * and can outlive the slot, so the slot attaches its callbacks before use and detaches them on
 * destruction.
 */
#include "ads/RewardedSlot.h"

#include "ads/AdSettings.h"
#include "engine/Log.h"
#include "platform/Services.h"
#include "ui/MessageBox.h"
#include "ui/PopupMessageBox.h"

namespace Ads {
using engine::Log;

// Tries the popup first if asked for, then the message box, then the log. A popup request on a
// screen without a popup therefore still reaches the message box.
void Notify(const std::string& text, bool popup) {
    if (popup && Tools::PopupMessageBox::Instance)
        return Tools::PopupMessageBox::Instance->ShowMessage(
            text, Tools::PopupMessageBox::MessageType::Normal, true);
    if (Tools::MessageBox::Instance)
        return Tools::MessageBox::Instance->ShowMessage(
            text, Tools::MessageBox::MessageType::Normal, true);
    Log::Info("message (no box on this screen): " + text);
}

// cycleA is declared before name_, so it is initialised first and copies name before the move
// empties it; swapping the declarations would give the cycle an emptied name. owner and handleB
// are kept as references and must outlive the slot.
RewardedSlot::RewardedSlot(engine::Component& owner, std::string name, std::string zoneA,
                           std::string zoneB, std::shared_ptr<platform::RewardedAdB>& handleB,
                           Messages messages, bool allowA)
    : cycleA(RequestCycleA::Kind::RewardedVideo, std::move(zoneA), name),
      owner_(owner),
      name_(std::move(name)),
      zoneB_(std::move(zoneB)),
      handleB_(handleB),
      messages_(std::move(messages)),
      allowA_(allowA) {}

RewardedSlot::~RewardedSlot() {
    *alive_ = false;
    // The handle outlives its screen; its notifications must not reach a gone owner.
    if (handleB_) {
        handleB_->onLoaded = nullptr;
        handleB_->onRewarded = nullptr;
        handleB_->onClosed = nullptr;
        handleB_->onFailed = nullptr;
    }
}

bool RewardedSlot::UseA() const {
    return allowA_ && AdManager::AdProvider == AdService::A;
}

// Replaces whatever callbacks the handle had, so the slot that bound last receives its events.
// handleB_ must not be null.
void RewardedSlot::Bind() {
    handleB_->onLoaded = [this] {
        Log::Info(name_ + ": video of ad network B loaded");
        if (onLoadedB) onLoadedB();
    };
    handleB_->onRewarded = [this] { Rewarded(); };
    handleB_->onClosed = [this] { Closed(); };
    handleB_->onFailed = [this](const std::string& e) {
        Log::Info(name_ + ": ad network B video failed: " + e);
        if (!showing_) return;  // a failed load: the retry tells the player
        // The video never came on screen, so no close will follow to end this show.
        showing_ = false;
        Notify(messages_.noVideo, messages_.popup);
    };
}

// An existing handle is reused and only loaded again. Without network B or valid ids the method
// returns quietly and leaves handleB_ as it was, which Show tests afterwards.
void RewardedSlot::Prepare() {
    if (UseA()) {
        cycleA.Request();
        return;
    }
    auto* b = platform::Services::AdNetworkB();
    const auto& s = AdSettings::Current();
    if (!b || !AdSettings::IsGuid(zoneB_) || !AdSettings::IsGuid(s.networkBKey)) return;
    b->Configure(s.networkBKey);
    if (!handleB_) handleB_ = b->CreateRewarded(zoneB_);
    Bind();
    handleB_->Load();
}

bool RewardedSlot::Loaded() const {
    return UseA() ? cycleA.loaded : handleB_ && handleB_->IsLoaded();
}

// Call only when Loaded() is true, as the handle or network is used without a null test. Both
// flags are set before the video starts, because Rewarded and Closed check them and may be called
// as soon as it is shown.
void RewardedSlot::ShowNow() {
    showing_ = true;
    rewardedThisShow_ = false;
    if (!UseA()) {
        Bind();
        handleB_->Show();
        return;
    }
    auto* a = platform::Services::AdNetworkA();
    // The video card sits above every screen and may outlive this slot's.
    std::weak_ptr<bool> alive = alive_;
    // Wraps a callback so that it runs only while the slot exists. The lambda holds a weak
    // pointer, so it does not prolong the token's life.
    auto guarded = [alive](std::function<void()> f) {
        return [alive, f] {
            if (auto a = alive.lock(); a && *a) f();
        };
    };
    platform::IAdNetworkA::VideoListener l;
    l.onOpened = [this] {
        Log::Info(name_ + ": video " + cycleA.responseId + " opened");
        cycleA.loaded = false;
        cycleA.Request();  // an opened video is never shown twice
    };
    // The unguarded callback assigned just above is replaced by its guarded form before the
    // listener is handed over.
    l.onOpened = guarded(l.onOpened);
    l.onRewarded = guarded([this] { Rewarded(); });
    l.onClosed = guarded([this] { Closed(); });
    l.onShowError = [this, alive](const std::string& e) {
        if (auto a = alive.lock(); !a || !*a) return;
        Log::Info(name_ + ": video show error: " + e);
        showing_ = false;
        cycleA.loaded = false;
        cycleA.Request();
    };
    a->ShowRewardedVideo(cycleA.responseId, l);
}

// If nothing is loaded, a load is started and Retry shows the video when it arrives. Where no
// network can serve it, the player gets the noVideo message at once.
void RewardedSlot::Show() {
    if (showing_) return;  // a video is on screen
    if (Loaded()) return ShowNow();
    if (UseA()) {
        if (!platform::Services::AdNetworkA()) return Notify(messages_.noVideo, messages_.popup);
        cycleA.Request();
    } else {
        if (!handleB_) Prepare();
        if (!handleB_) return Notify(messages_.noVideo, messages_.popup);
        handleB_->Load();
    }
    // Repeated presses during a retry start no second routine, so they cannot lead to two shows or
    // two messages.
    if (!retrying_) owner_.StartRoutine(Retry());
}

// Checks about 2 and 4 seconds after the request. A video ready at 3 seconds is shown at 4; one
// ready at 5 comes too late and the player has already seen the noVideo message.
engine::Routine RewardedSlot::Retry() {
    retrying_ = true;
    for (int i = 0; i < 2; ++i) {
        co_await engine::Seconds{2};
        if (Loaded()) {
            retrying_ = false;
            ShowNow();
            co_return;
        }
    }
    retrying_ = false;
    Notify(messages_.noVideo, messages_.popup);
}

// Two reward notifications for one video run onReward once: the first sets rewardedThisShow_, the
// second is logged and dropped. receiveReward stays set until CloseCheck reads it.
void RewardedSlot::Rewarded() {
    if (!showing_ || rewardedThisShow_) {
        Log::Warning(name_ + ": a reward without a video on screen, or a second one, ignored");
        return;
    }
    rewardedThisShow_ = true;
    receiveReward = true;
    if (onReward) onReward();
}

void RewardedSlot::Closed() {
    if (!showing_) {
        Log::Warning(name_ + ": a close without a video on screen ignored");
        return;
    }
    showing_ = false;
    owner_.StartRoutine(CloseCheck());
}

// A reward is taken note of by clearing receiveReward, so the next video starts without it; only a
// missing reward brings the notWatched message.
engine::Routine RewardedSlot::CloseCheck() {
    co_await engine::Seconds{2};
    if (!receiveReward)
        Notify(messages_.notWatched, messages_.popup);
    else
        receiveReward = false;
}

}  // namespace Ads
