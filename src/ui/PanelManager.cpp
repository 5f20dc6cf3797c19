/*
 * Switches groups of objects on and off by panel name, at once or after a delay. A delayed show
 * files a token in CancellationTokens and starts a routine that looks the token up again after its
 * wait, so Abort merely sets a flag for it to read. Awake publishes Instance and registers the
 * actions that reach these methods by name.
 */
#include "ui/PanelManager.h"

#include <random>

#include "engine/Log.h"

namespace Tools {

CancellationToken CancellationToken::New() {
    // Random high half for uniqueness across processes, a counter for uniqueness in this one.
    static std::mt19937_64 rng{std::random_device{}()};
    static std::uint64_t counter = 0;
    // The low bit forced to 1 keeps the high half nonzero, so a new token can't equal the empty
    // one.
    CancellationToken t{rng() | 1, ++counter};
    return t;
}

const std::string& PanelManager::Panel::Key() const {
    static const std::string none;
    if (!Name.empty()) return Name;
    return Object ? Object->Name() : none;
}

void PanelManager::Panel::Show() const {
    if (!Object) return;
    Object->SetActive(true);
    for (auto* o : relatedObjects)
        if (o) o->SetActive(true);
    for (auto* o : unrelatedObjects)
        if (o) o->SetActive(false);
}

// Objects that Show switched off through unrelatedObjects stay off; hiding doesn't bring them
// back.
void PanelManager::Panel::Hide() const {
    if (!Object) return;
    Object->SetActive(false);
    for (auto* o : relatedObjects)
        if (o) o->SetActive(false);
}

CancellationToken PanelManager::Panel::Show(double delay) const {
    if (!Object || !Instance) return {};
    return Instance->ShowPanel(*this, delay);
}

// An entry without an object is passed over even if its name matches, so a later one of that name
// can be found.
const PanelManager::Panel& PanelManager::operator[](const std::string& key) const {
    static const Panel empty;
    for (auto& p : panels)
        if (p.Object && p.Key() == key) return p;
    return empty;
}

void PanelManager::HideAllPopup() {
    for (auto& p : panels)
        if (p.Pupup) p.Hide();
}

void PanelManager::HideAllPanel() {
    for (auto& p : panels) p.Hide();
}

CancellationToken PanelManager::ShowPanel(const Panel& panel, double delay) {
    if (!panel.Object) return {};
    auto token = CancellationToken::New();
    CancellationTokens[token] = false;
    // With no routine started nothing would remove the entry later, so it goes now; aborting the
    // returned token then does nothing.
    if (!StartRoutine(DelayedShow(panel, delay, token))) CancellationTokens.erase(token);
    return token;
}

void PanelManager::Abort(const CancellationToken& token) {
    auto it = CancellationTokens.find(token);
    if (it != CancellationTokens.end()) it->second = true;
}

engine::Routine PanelManager::DelayedShow(Panel panel, double delay, CancellationToken token) {
    co_await engine::RealSeconds{delay};
    auto it = CancellationTokens.find(token);
    // A token no longer in the map counts as aborted.
    bool aborted = it == CancellationTokens.end() || it->second;
    if (it != CancellationTokens.end()) CancellationTokens.erase(it);
    if (!aborted) panel.Show();
}

void PanelManager::Awake() {
    Instance = this;
    RegisterAction("ShowPanel", std::function<void(const std::string&)>(
                                    [this](const std::string& k) { ShowPanel(k); }));
    RegisterAction("HidePanel", std::function<void(const std::string&)>(
                                    [this](const std::string& k) { HidePanel(k); }));
    RegisterAction("HideAllPopup", std::function<void()>([this] { HideAllPopup(); }));
    RegisterAction("HideAllPanel", std::function<void()>([this] { HideAllPanel(); }));
}

void PanelManager::Start() {
    OnStarted.Invoke();
}

void PanelManager::OnDestroy() {
    // Another manager may have taken Instance since, and must keep it.
    if (Instance == this) Instance = nullptr;
}

}  // namespace Tools
