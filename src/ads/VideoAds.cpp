/*
 * Connects screen components to rewarded-video slots: constructors set what a reward does, Awake
 * registers button actions, Start prepares the slot, and a press ends in the slot's Show.
 * CallVideo owns no slot and forwards to the live ExtraCoin. A coin reward sends a named message
 * to the server, while the wheel's reward runs a callback handed in by its caller. The server's
 * "AdsData" word goes through one shared listener map, and VideoAds answers it by switching the
 * provider and preparing its slot again.
 */
#include "ads/VideoAds.h"

#include <map>

#include "ads/AdSettings.h"
#include "ads/IAP.h"
#include "engine/Controls.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "net/Client.h"
#include "ui/MessageBox.h"

namespace Ads {
using engine::Log;
using TcpClientKit::Client;

namespace {
std::map<const void*, std::function<void(const std::string&)>>& Listeners() {
    static std::map<const void*, std::function<void(const std::string&)>> l;
    return l;
}

// A failed send is logged and swallowed, so it cannot throw out of an ad callback or stop Awake
// halfway.
void SendQuietly(const std::string& name, const std::string& payload) {
    try {
        Client::Send(name, payload);
    } catch (const std::exception& e) {
        Log::Info(name + " not sent: " + e.what());
    }
}
}  // namespace

// Keeps one listener per owner: a second call with the same owner replaces the first. The network
// handler captures nothing and looks the map up when a word arrives.
void AdsDataRouter::Listen(const void* owner, std::function<void(const std::string&)> f) {
    Listeners()[owner] = std::move(f);
    Client::On(
        "AdsData",
        [](const std::string& word) {
            // Erasing from the map while looping over it would break the iteration. If listener A
            // forgets B, B is still in the copy, but the count is 0 and B is skipped.
            auto copy = Listeners();  // a listener may go while the word is handed round
            for (auto& [o, f] : copy)
                if (Listeners().count(o)) f(word);
        },
        true);
}

// An owner whose listener captures itself must call this before it dies. An unknown owner is
// ignored.
void AdsDataRouter::Forget(const void* owner) {
    Listeners().erase(owner);
}

// ---- VideoAds ----

VideoAds::VideoAds()
    : slot_(*this, "VideoAds", AdSettings::Current().zoneAFreeCoin,
            AdSettings::Current().zoneBFreeCoin, rewarded,
            {"ترافیک شده، ویدیوها نرسیده، چند دقیقه دیگه تلاش کن", "متاسفانه ویدیو رو کامل ندیدی",
             true}) {
    slot_.onReward = [] {
        SendQuietly("VideoCoin", "");
        Notify("سکه رایگانتو گرفتی", true);
    };
    // A pointer, not a copy, so an amount the shop sets later is the one read through it.
    purchases_.coinPriceTemp = &CoinPriceTemp;
}

void VideoAds::Awake() {
    if (!instance) instance = this;
    RegisterAction("ShowVideo", [this] { ShowVideo(); });
    RegisterAction("Purchase", [this](const std::string& id) { Purchase(id); });
    Client::On(
        "IsPurchaseSucceed", [this](const std::string& v) { purchases_.IsPurchaseSucceed(v); },
        true);
    // Listening comes before the request at the end of Awake, so the reply finds its listener.
    AdsDataRouter::Listen(this, [this](const std::string& word) {
        AdManager::AdProvider = AdManager::FromWord(word);
        Log::Info("ads: provider is now " + AdManager::Word(AdManager::AdProvider));
        slot_.Prepare();
    });
    SendQuietly("AdsData", AdManager::Word(AdManager::AdProvider));
}

void VideoAds::Start() {
    slot_.Prepare();
    purchases_.Start();
}

void VideoAds::OnDestroy() {
    purchases_.Stop();
    // The listener captures this and must not outlive the component.
    AdsDataRouter::Forget(this);
    if (instance == this) instance = nullptr;
}

void VideoAds::ShowVideo() {
    slot_.Show();
}

void VideoAds::Purchase(const std::string& productId) {
    IAP::Purchase(productId);
}

// ---- ExtraCoin ----

ExtraCoin::ExtraCoin()
    : slot_(*this, "ExtraCoin", AdSettings::Current().zoneAExtraCoin,
            AdSettings::Current().zoneBExtraCoin, rewardedExtra,
            {"هنوز ویدیو نرسیده، فکر کنم تو ترافیکه، یا صبر کن یا بعدا تلاش کن.",
             "متاسفانه ویدیو رو کامل ندیدی.", false}) {
    slot_.onReward = [] {
        // The flag is static, so a new ExtraCoin in a later scene still finds the reward used up.
        CanWatchVideo = false;
        SendQuietly("VideoExtraCoin", "");
    };
    slot_.onLoadedB = [this] { DrawButton(1, true); };
}

void ExtraCoin::Awake() {
    if (!instance) instance = this;
    RegisterAction("ShowExtraCoinVideo", [this] { ShowExtraCoinVideo(); });
}

void ExtraCoin::Start() {
    // With provider B the button starts at half alpha but can be pressed; onLoadedB brings it to
    // full alpha.
    if (AdManager::AdProvider == AdService::B) DrawButton(0.5f, true);
    slot_.Prepare();
}

void ExtraCoin::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// Does nothing without a button; a button without an Image still has its interactable state set.
void ExtraCoin::DrawButton(float alpha, bool interactable) {
    if (!VideoBtn) return;
    if (auto* g = VideoBtn->gameObject().GetComponent<engine::Image>())
        g->SetColor({1, 1, 1, alpha});
    VideoBtn->SetInteractable(interactable);
}

void ExtraCoin::ShowExtraCoinVideo() {
    if (!CanWatchVideo) {
        Notify("فقط یک بار میتونی با ویدیو بیشتر سکه بگیری ", false);
        DrawButton(0.5f, false);
        return;
    }
    slot_.Show();
}

// ---- CallVideo ----

void CallVideo::Awake() {
    RegisterAction("ShowVideo", [this] { ShowVideo(); });
}

void CallVideo::ShowVideo() {
    if (ExtraCoin::instance) return ExtraCoin::instance->ShowExtraCoinVideo();
    Notify("متاسفانه الان ویدیویی برای نمایش نداریم.", false);
}

// ---- WheelVideo ----

WheelVideo::WheelVideo()
    : slot_(*this, "WheelVideo", "", AdSettings::Current().zoneBWheel, rewardedWheel,
            {"ترافیک شده، ویدیوها نرسیده، چند دقیقه دیگه تلاش کن", "متاسفانه ویدیو رو کامل ندیدی",
             false},
            false) {
    slot_.onReward = [this] {
        // The callback is moved out and the member cleared before the call, so it runs once, and a
        // callback that calls ShowWheelVideo again does not lose the new one it stores.
        auto f = std::move(onRewarded_);
        onRewarded_ = nullptr;
        if (f) f();
    };
}

void WheelVideo::Awake() {
    if (!Instance) Instance = this;
}

void WheelVideo::Start() {
    slot_.Prepare();
}

void WheelVideo::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void WheelVideo::ShowWheelVideo(std::function<void()> onRewarded) {
    // A second call before the reward replaces the waiting callback.
    onRewarded_ = std::move(onRewarded);
    slot_.Show();
}

}  // namespace Ads
