/*
 * Maps provider words to ad networks, starts ad network A, and runs the request cycle of one zone.
 * AdManager publishes the layout's provider in a static when it wakes, then initializes the
 * network if its key is well formed. RequestCycleA stores each answer and hands it to onAnswer, or
 * asks again after an error.
 */
#include "ads/AdManager.h"

#include "ads/AdSettings.h"
#include "engine/Log.h"
#include "platform/Services.h"

namespace Ads {
using engine::Log;

const std::string& AdManager::Word(AdService s) {
    const auto& st = AdSettings::Current();
    return s == AdService::B ? st.providerWordB : st.providerWordA;
}

// Any word other than network B's, even an unknown one, selects A.
AdService AdManager::FromWord(const std::string& word) {
    return word == AdSettings::Current().providerWordB ? AdService::B : AdService::A;
}

void AdManager::Awake() {
    Instance = this;
    AdProvider = adProvider;
}

void AdManager::Start() {
    const auto& settings = AdSettings::Current();
    settings.LogProblemsOnce();
    auto* a = platform::Services::AdNetworkA();
    if (!a) return;
    if (!AdSettings::IsKeyA(settings.networkAKey)) return;  // logged above
    a->Initialize(settings.networkAKey, [](bool ok, const std::string& text) {
        if (ok)
            Log::Info(text + " Initialized Successfully.");
        else
            Log::Warning(text);
    });
    a->SetGdprConsent(true);
}

void AdManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

RequestCycleA::RequestCycleA(Kind kind, std::string zone, std::string owner)
    : kind_(kind), zone_(std::move(zone)), owner_(std::move(owner)) {}

void RequestCycleA::Request() {
    auto* a = platform::Services::AdNetworkA();
    if (!a || !AdSettings::IsZoneA(zone_)) return;  // no network, or a malformed zone (logged)
    ++requestsSent;
    // The network may call back after this cycle is gone, so the callback holds a weak reference
    // and tests it before touching a member.
    std::weak_ptr<bool> alive = alive_;
    auto done = [this, alive](const std::string& id, const std::string& error) {
        auto a = alive.lock();
        if (!a || !*a) return;
        if (error.empty()) {
            Log::Info(owner_ + ": ad network A answered " + id + " for zone " + zone_);
            // State is set before onAnswer runs, so the handler can already read it.
            requestCounter = 0;
            loaded = true;
            responseId = id;
            if (onAnswer) onAnswer(id);
            return;
        }
        // Failures 1 to 9 in a row ask again; the 10th makes the counter 10 and stops.
        ++requestCounter;
        Log::Info(owner_ + ": ad network A request for zone " + zone_ + " failed: " + error);
        if (requestCounter < kMaxFailures) Request();
    };
    if (kind_ == Kind::NativeBanner)
        a->RequestNativeBanner(zone_, done);
    else
        a->RequestRewardedVideo(zone_, done);
}

}  // namespace Ads
