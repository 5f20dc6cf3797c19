/*
 * Holds back a review request until the menu scene is active, then shows the panel. The account
 * hook starts a routine that polls the scene, and the panel's buttons lead to the two registered
 * actions. Instance ties the static hook to the live component.
 */
#include "social/IntentManager.h"

#include "account/Account.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "net/Client.h"
#include "platform/Browser.h"
#include "social/ContactSettings.h"

void IntentManager::Awake() {
    Instance = this;
    // The lambda captures nothing and looks Instance up when called, so it does not hold on to a
    // destroyed component.
    Server::Account::openReviewPanel = [](const std::string& d) {
        if (Instance) Instance->OpenReviewPanel(d);
    };
    RegisterAction("OpenMarketReview", [this] { OpenMarketReview(); });
    RegisterAction("CloseReviewPanel", [this] { CloseReviewPanel(); });
}

void IntentManager::OnDestroy() {
    // If a later component has taken over Instance, its pointer and hook must survive this one's
    // destruction.
    if (Instance != this) return;
    Instance = nullptr;
    Server::Account::openReviewPanel = nullptr;
}

void IntentManager::OpenReviewPanel(const std::string&) {
    // A second request while one waits changes nothing.
    if (waiting.Running()) return;
    waiting = StartRoutine(WaitForMenu());
}

engine::Routine IntentManager::WaitForMenu() {
    while (true) {
        auto* e = engine::Engine::Current();
        // Tested before the first wait, so the panel appears without delay when the menu is
        // already up.
        if (e && e->ActiveSceneIndex() == kMenuBuildIndex) break;
        co_await engine::RealSeconds{1};
    }
    if (reviewPanel) reviewPanel->SetActive(true);
}

void IntentManager::OpenMarketReview() {
    const std::string link = Social::ContactSettings::Current().ReviewLink();
    // A refused address is only logged; the click is still reported and the panel still closes.
    if (!platform::Browser::OpenUrl(link)) engine::Log::Warning("review address refused: " + link);
    TcpClientKit::Client::Send("OnReviewClick", "");
    CloseReviewPanel();
}

void IntentManager::CloseReviewPanel() {
    if (reviewPanel) reviewPanel->SetActive(false);
}
