/*
 * Plays two ad networks on the desktop: ads are fetched over the service link, and videos and
 * interstitials are drawn as cards on the host object. A request carries a number and a callback,
 * and an answer, a failed send or the time-out ends it. Showing is a second message, matched by ad
 * id, and only its answer opens the ad. Network A keeps served ads by response id, while network B
 * keeps each one in the handle that loaded it. Request ages and the video countdown both run on
 * unscaled time.
 */
#include "platform/desktop/DesktopAds.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "platform/desktop/Host.h"

namespace platform::desktop {
using namespace engine;
using nlohmann::json;

namespace {
// Gives empty text for a missing key, a value that is not a string, or a payload that is not an
// object, so callers need only test for empty.
std::string TextOf(const json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>()
                                                                  : std::string();
}

constexpr Color kDim{0.02f, 0.02f, 0.06f, 0.92f};
constexpr Color kCard{1.0f, 0.98f, 0.94f, 1};
constexpr Color kInk{0.16f, 0.18f, 0.25f, 1};
constexpr Color kSoft{0.40f, 0.42f, 0.50f, 1};
constexpr Color kGreen{0.20f, 0.66f, 0.42f, 1};
constexpr Color kGrey{0.45f, 0.47f, 0.55f, 1};

// The countdown of a video card, in real time: a video plays on whatever the game does.
class VideoCountdown : public Component {
  public:
    std::string TypeName() const override { return "VideoCountdown"; }
    double left = 0;
    // `ended` stops the counting, while `closed` lets Close act only once.
    bool ended = false, closed = false;
    Text* counter = nullptr;
    Object* bar = nullptr;
    float barWidth = 0;
    double length = 1;
    std::function<void()> onRewarded, onClosed;

    void Close() {
        if (closed) return;
        closed = true;
        // The callback is copied out first, so calling it does not depend on this component
        // outliving Destroy. It runs last, when the card has already been given up.
        auto done = onClosed;
        Engine::Current()->Destroy(&gameObject());
        if (done) done();
    }

  protected:
    void Awake() override {
        RegisterAction("Close", [this] { Close(); });
    }
    // The bar grows from the right, as Persian reads.
    void Progress(float f) {
        // Anchor and pivot both sit at the right edge, so a larger width extends to the left.
        if (bar) bar->Place({1, 0.5f}, {barWidth * f, 24}, {0, 0}, {1, 0.5f});
    }
    void Update() override {
        if (ended || closed) return;
        // Adding 0.999 before truncating rounds up to whole seconds: 2.4 left shows 3, and 2.0
        // shows 2. Comparing the value before and after the step means the text is set only when
        // the number changes.
        long long before = (long long)(left + 0.999);
        left -= Time::unscaledDeltaTime();
        if (left <= 0) {
            left = 0;
            ended = true;
            counter->SetText("ویدیو تمام شد، جایزه‌ات ثبت شد.");
            Progress(1);
            // The reward comes from the countdown running out, not from closing. `ended` is
            // already set, so it is given once, and a card closed earlier never gets here.
            if (onRewarded) onRewarded();
            return;
        }
        long long now = (long long)(left + 0.999);
        // With 5 of 20 seconds left this is 0.75, a fill 645 wide out of 860.
        Progress(float(1 - left / length));
        if (now != before) counter->SetText(PersianNumber(now) + " ثانیه تا پایان ویدیو");
    }
};

// Builds what both kinds of card share and returns the dimmed full-size root, or null without a
// host. Callers look up the inner panel by the name "Card", so that name must stay the same here
// and there.
Object* CardRoot(const std::string& name, const ServedAd& ad) {
    Object* host = Host();
    if (!host) return nullptr;
    auto* root = host->AddChild(name);
    root->Stretch();
    root->AddComponent<Image>()->SetColor(kDim);
    auto* card = Panel(root, "Card", {0.5f, 0.5f}, {960, 1300}, {0, 0}, kCard, 56);
    Object* c = &card->gameObject();
    Picture(c, "Picture", ad.landscape, {0.5f, 0}, {880, 480}, {0, 370});
    auto* disc = Panel(c, "Icon Disc", {1, 0}, {150, 150}, {-130, 720}, kGreen, 75);
    Picture(&disc->gameObject(), "Icon", ad.icon, {0.5f, 0.5f}, {100, 100}, {0, 0});
    auto* h = Label(c, "Headline", ad.headline, 60, kInk, {1, 0}, {660, 110}, {-560, 710});
    h->SetBold(true);
    h->SetAlignment(HAlign::Right);
    auto* d = Label(c, "Description", ad.description, 42, kSoft, {0.5f, 0}, {860, 150}, {0, 870});
    d->SetAlignment(HAlign::Right);
    Label(c, "Sponsored", "آگهی", 34, kGrey, {1, 0}, {200, 60}, {-140, 70});
    return root;
}
}  // namespace

AdInventoryClient::~AdInventoryClient() {
    // The frame hook captures `this`, so it must not outlive the client.
    StopEveryFrame(frameHook_);
}

AdInventoryClient::AdInventoryClient(ServiceLink& link) : link_(link) {
    frameHook_ =
        OnEveryFrame([this] { Expire(); },
                     [this] {
                         // Gives the seconds from now until the oldest request times out, or
                         // infinity when none is waiting. The value is zero or negative once a
                         // request is overdue.
                         double due = std::numeric_limits<double>::infinity();
                         for (const auto& r : requests_)
                             due = std::min(due, r.second.at + kTimeout - Time::unscaledTime());
                         return due;
                     });
}

void AdInventoryClient::Hook() {
    // Registered again before each use: a reset of the connection forgets handlers.
    link_.On("DeskAdRequest", [this](const std::string& payload) {
        // Parsing runs with exceptions off: bad JSON gives a value that is not an object, and the
        // number then falls back to 0.
        auto j = json::parse(payload, nullptr, false);
        long long q = j.is_object() && j.contains("q") && j["q"].is_number_integer()
                          ? j["q"].get<long long>()
                          : 0;
        auto it = requests_.find(q);
        if (it == requests_.end()) {
            Log::Warning("ads: an answer to no request of ours ignored");
            return;
        }
        // The entry is removed before its callback runs, so the callback may make a new request
        // and a repeated answer finds nothing to call.
        RequestDone done = std::move(it->second.done);
        requests_.erase(it);
        std::string error = TextOf(j, "e");
        ServedAd ad{TextOf(j, "id"), TextOf(j, "h"), TextOf(j, "d"), TextOf(j, "c"),
                    TextOf(j, "i"),  TextOf(j, "l"), j.value("s", 0)};
        // Success needs both an empty error and an ad id, because the id is what a later show or
        // click refers to.
        if (error.empty() && ad.id.empty()) error = "malformed answer";
        // The ad is a local of this handler, so the pointer is good only during the call;
        // receivers copy what they keep.
        if (error.empty())
            done(&ad, "");
        else
            done(nullptr, error);
    });
    link_.On("DeskAdShow", [this](const std::string& payload) {
        auto j = json::parse(payload, nullptr, false);
        // Shows are matched by ad id, not by request number. The answer passes on the video's
        // seconds, or 0 when none are given, along with the error text.
        auto it = shows_.find(TextOf(j, "id"));
        if (it == shows_.end()) return;
        auto done = std::move(it->second);
        shows_.erase(it);
        done(j.is_object() ? j.value("s", 0) : 0, TextOf(j, "e"));
    });
}

void AdInventoryClient::Request(const std::string& zone, const std::string& kind,
                                RequestDone done) {
    Host();
    Hook();
    long long q = next_++;
    json j{{"q", q}, {"z", zone}, {"k", kind}};
    // When nothing can be sent, the callback runs before Request returns and no entry is stored,
    // so the same request cannot fail a second time by timing out.
    if (!link_.Send("DeskAdRequest", j.dump())) {
        done(nullptr, "no connection");
        return;
    }
    requests_[q] = {std::move(done), Time::unscaledTime()};
}

void AdInventoryClient::Show(const std::string& id,
                             std::function<void(int, const std::string&)> done) {
    Host();
    Hook();
    if (!link_.Send("DeskAdShow", json{{"id", id}}.dump())) {
        done(0, "no connection");
        return;
    }
    shows_[id] = std::move(done);
}

void AdInventoryClient::Click(const std::string& id) {
    link_.Send("DeskAdClick", json{{"id", id}}.dump());
}

void AdInventoryClient::Expire() {
    const double now = Time::unscaledTime();
    for (auto it = requests_.begin(); it != requests_.end();) {
        // A request whose age is exactly kTimeout already counts as expired.
        if (now - it->second.at < kTimeout) {
            ++it;
            continue;
        }
        RequestDone done = std::move(it->second.done);
        // Erasing comes before the callback, so an answer that arrives late finds no entry and is
        // ignored with a warning.
        it = requests_.erase(it);
        done(nullptr, "timed out");
    }
}

void ShowVideoCard(const ServedAd& ad, int seconds, std::function<void()> onRewarded,
                   std::function<void()> onClosed) {
    Object* root = CardRoot("Video Card", ad);
    if (!root) return;
    Object* c = root->Find("Card");
    auto* back = Panel(c, "Progress", {0.5f, 1}, {860, 24}, {0, -250}, {0.88f, 0.88f, 0.9f, 1}, 12);
    auto* bar = Panel(&back->gameObject(), "Fill", {1, 0.5f}, {0, 24}, {0, 0}, kGreen, 12);
    auto* counter = Label(c, "Countdown", PersianNumber(seconds) + " ثانیه تا پایان ویدیو", 44,
                          kInk, {0.5f, 1}, {860, 90}, {0, -330});
    auto* countdown = root->AddComponent<VideoCountdown>();
    // A length of zero or less becomes one second, which keeps the division in the progress step
    // valid.
    countdown->left = countdown->length = seconds > 0 ? seconds : 1;
    countdown->counter = counter;
    countdown->bar = &bar->gameObject();
    // This must equal the width of the "Progress" panel above, or the full bar would not match its
    // track.
    countdown->barWidth = 860;
    countdown->onRewarded = std::move(onRewarded);
    countdown->onClosed = std::move(onClosed);
    auto* close = Button(c, "Close", "بستن", kGrey, {0, 0}, {200, 90}, {140, 70});
    close->onClick.Add([countdown] { countdown->Close(); });
    // Back closes it as the button does: early, so without a reward.
    if (CloseOnBack) CloseOnBack(root, close);
    Button(c, "Call To Action", ad.callToAction, kGreen, {0.5f, 1}, {520, 130}, {0, -120});
}

void ShowInterstitialCard(const ServedAd& ad, std::function<void()> onClick,
                          std::function<void()> onClosed) {
    Object* root = CardRoot("Interstitial Card", ad);
    if (!root) return;
    Object* c = root->Find("Card");
    auto* countdown = root->AddComponent<VideoCountdown>();
    // Set before the first Update, this also keeps the countdown from touching `counter`, which is
    // null on this card. The component serves here only for its Close.
    countdown->ended = true;  // nothing to count
    countdown->onClosed = std::move(onClosed);
    auto* close = Button(c, "Close", "بستن", kGrey, {0, 0}, {200, 90}, {140, 70});
    close->onClick.Add([countdown] { countdown->Close(); });
    if (CloseOnBack) CloseOnBack(root, close);
    auto* cta =
        Button(c, "Call To Action", ad.callToAction, kGreen, {0.5f, 1}, {520, 130}, {0, -160});
    // A tap reports the click and leaves the card open; only closing it leads to onClosed.
    cta->onClick.Add([onClick] {
        if (onClick) onClick();
    });
}

// ---- ad network A ----

void DesktopAdNetworkA::Initialize(const std::string& appKey,
                                   std::function<void(bool, const std::string&)> done) {
    // The key must be exactly 70 characters, each from a to z; 69 letters, or 70 with one capital,
    // are refused. A refused key also undoes an earlier successful initialisation.
    bool ok = appKey.size() == 70;
    for (char ch : appKey) ok = ok && ch >= 'a' && ch <= 'z';
    initialized_ = ok;
    if (done) done(ok, ok ? "Desktop ad network A" : "invalid app key");
}

void DesktopAdNetworkA::Request(const std::string& zone, const std::string& kind,
                                RequestDone done) {
    if (!initialized_) {
        done("", "not initialized");
        return;
    }
    // Turns the client's answer into the interface's form, where either the id or the error is
    // empty. The ad is copied into `served_` because the pointer ends with the call and the show
    // methods look it up later by id.
    inventory_->Request(zone, kind, [this, done](const ServedAd* ad, const std::string& error) {
        if (!ad) return done("", error);
        served_[ad->id] = *ad;
        done(ad->id, "");
    });
}

void DesktopAdNetworkA::RequestNativeBanner(const std::string& zoneId, RequestDone done) {
    Request(zoneId, "banner", std::move(done));
}

void DesktopAdNetworkA::RequestRewardedVideo(const std::string& zoneId, RequestDone done) {
    Request(zoneId, "rewarded", std::move(done));
}

void DesktopAdNetworkA::ShowNativeBanner(const std::string& responseId, engine::Object*,
                                         NativeListener listener) {
    auto it = served_.find(responseId);
    if (it == served_.end()) {
        if (listener.onError) listener.onError("unknown response id");
        return;
    }
    // The listener gets its content only once the show is answered, so the ad is copied into the
    // callback. Its entry stays in `served_`, and the same banner can be shown again.
    ServedAd ad = it->second;
    inventory_->Show(responseId, [ad, listener](int, const std::string& error) {
        if (!error.empty()) {
            if (listener.onError) listener.onError(error);
            return;
        }
        if (listener.onOpened)
            listener.onOpened(
                {ad.headline, ad.description, ad.callToAction, ad.icon, ad.landscape});
    });
}

namespace {
// Marks a view of a shown native banner: a tap on it is the banner's click.
class AdClickTarget : public Component {
  public:
    std::string TypeName() const override { return "AdClickTarget"; }
    std::string responseId;
    std::function<void(const std::string&)> click;

  protected:
    bool WantsUpdate() const override { return false; }
};
}  // namespace

void DesktopAdNetworkA::RegisterViews(const std::string& responseId,
                                      std::vector<engine::Object*> views) {
    for (Object* v : views) {
        if (!v) continue;
        // A view registered earlier only gets the new id. Adding the handler again would report
        // one tap as two clicks, and the existing handler reads the id at the moment of the tap,
        // so it reports the latest banner.
        if (auto* t = v->GetComponent<AdClickTarget>()) {
            t->responseId = responseId;
            continue;
        }
        auto* t = v->AddComponent<AdClickTarget>();
        t->responseId = responseId;
        t->click = [this](const std::string& id) { inventory_->Click(id); };
        auto* b = v->GetComponent<engine::Button>();
        // An existing button is reused, and the click handler is added beside the handlers it
        // already has.
        if (!b) b = v->AddComponent<engine::Button>();
        b->onClick.Add([t] { t->click(t->responseId); });
    }
}

void DesktopAdNetworkA::ShowRewardedVideo(const std::string& responseId, VideoListener listener) {
    auto it = served_.find(responseId);
    if (it == served_.end()) {
        if (listener.onShowError) listener.onShowError("unknown response id");
        return;
    }
    ServedAd ad = it->second;
    // The entry goes before the answer is known, so a show that fails uses up the response id too.
    served_.erase(it);  // a video shows once
    inventory_->Show(responseId, [ad, listener](int seconds, const std::string& error) {
        if (!error.empty()) {
            if (listener.onShowError) listener.onShowError(error);
            return;
        }
        if (listener.onOpened) listener.onOpened();
        ShowVideoCard(ad, seconds, listener.onRewarded, listener.onClosed);
    });
}

// ---- ad network B ----

namespace {
// What the network B handles have in common. An ad being present is what counts as loaded, and
// `loading` covers the time between request and answer.
struct HandleState {
    std::shared_ptr<AdInventoryClient> inventory;
    std::string zone;
    bool configured = false;
    bool loading = false;
    std::optional<ServedAd> ad;
};

// Loads one ad of `kind` into `state`; the callbacks reach the handle only while it lives.
template <class H>
void LoadInto(const std::shared_ptr<H>& self, const std::string& kind) {
    HandleState& s = self->state;
    if (!s.configured) {
        if (self->onFailed) self->onFailed("not configured");
        return;
    }
    // A second Load during a request is dropped without a callback of its own; the answer under
    // way serves both.
    if (s.loading) return;
    if (s.ad) {  // already holds an ad: nothing to fetch
        if (self->onLoaded) self->onLoaded();
        return;
    }
    s.loading = true;
    // The waiting request holds the handle weakly, so it does not keep a dropped handle alive, and
    // the answer is then discarded.
    std::weak_ptr<H> weak = self;
    s.inventory->Request(s.zone, kind, [weak](const ServedAd* ad, const std::string& error) {
        auto h = weak.lock();
        if (!h) return;
        // Cleared before either callback, so that onFailed can call Load again and have it go
        // through.
        h->state.loading = false;
        if (!ad) {
            if (h->onFailed) h->onFailed(error);
            return;
        }
        h->state.ad = *ad;
        if (h->onLoaded) h->onLoaded();
    });
}

// This handle has no show step and keeps its ad once loaded, so another Load just reports the same
// ad again. A fresh ad needs a new handle.
class NativeB : public NativeAdB, public std::enable_shared_from_this<NativeB> {
  public:
    HandleState state;
    void Load() override { LoadInto(shared_from_this(), "native"); }
    bool IsLoaded() const override { return state.ad.has_value(); }
    std::string Headline() const override { return state.ad ? state.ad->headline : ""; }
    std::string Description() const override { return state.ad ? state.ad->description : ""; }
    std::string CallToAction() const override { return state.ad ? state.ad->callToAction : ""; }
    std::string Image() const override { return state.ad ? state.ad->landscape : ""; }
    void RecordClick() override {
        if (state.ad) state.inventory->Click(state.ad->id);
    }
};

class InterstitialB : public InterstitialAdB, public std::enable_shared_from_this<InterstitialB> {
  public:
    HandleState state;
    void Load() override { LoadInto(shared_from_this(), "interstitial"); }
    bool IsLoaded() const override { return state.ad.has_value(); }
    void Show() override {
        if (!state.ad) return;
        ServedAd ad = *state.ad;
        // The ad is taken out before the message goes, so IsLoaded turns false at once and a
        // second Show does nothing. A failed show does not put it back; the next Load fetches
        // another.
        state.ad.reset();
        std::weak_ptr<InterstitialB> weak = shared_from_this();
        // The card's click callback holds the inventory itself, so a tap is still sent after the
        // handle was dropped. Only onClosed depends on the handle.
        auto inventory = state.inventory;
        inventory->Show(ad.id, [weak, ad, inventory](int, const std::string& error) {
            auto h = weak.lock();
            if (!h) return;
            if (!error.empty()) {
                if (h->onFailed) h->onFailed(error);
                return;
            }
            ShowInterstitialCard(
                ad, [inventory, id = ad.id] { inventory->Click(id); },
                [weak] {
                    if (auto h = weak.lock(); h && h->onClosed) h->onClosed();
                });
        });
    }
};

class RewardedB : public RewardedAdB, public std::enable_shared_from_this<RewardedB> {
  public:
    HandleState state;
    void Load() override { LoadInto(shared_from_this(), "rewarded"); }
    bool IsLoaded() const override { return state.ad.has_value(); }
    void Show() override {
        if (!state.ad) return;
        ServedAd ad = *state.ad;
        state.ad.reset();  // a video shows once
        std::weak_ptr<RewardedB> weak = shared_from_this();
        // If the handle is gone when the answer comes, no card opens. If it is dropped while the
        // card is up, the video plays on but neither reward nor close is reported.
        state.inventory->Show(ad.id, [weak, ad](int seconds, const std::string& error) {
            auto h = weak.lock();
            if (!h) return;
            if (!error.empty()) {
                if (h->onFailed) h->onFailed(error);
                return;
            }
            ShowVideoCard(
                ad, seconds,
                [weak] {
                    if (auto h = weak.lock(); h && h->onRewarded) h->onRewarded();
                },
                [weak] {
                    if (auto h = weak.lock(); h && h->onClosed) h->onClosed();
                });
        });
    }
};

template <class H>
std::shared_ptr<H> MakeHandle(const std::shared_ptr<AdInventoryClient>& inventory,
                              const std::string& zone, bool configured) {
    // Shared ownership is required here, because Load and Show call shared_from_this, which throws
    // for an object no shared_ptr owns.
    auto h = std::make_shared<H>();
    h->state.inventory = inventory;
    h->state.zone = zone;
    // The flag is copied at creation: a handle made before Configure accepted a key goes on
    // failing with "not configured", even after a later success.
    h->state.configured = configured;
    return h;
}
}  // namespace

void DesktopAdNetworkB::Configure(const std::string& appKey) {
    // Only the length is checked, and each call replaces the earlier result for handles created
    // from then on.
    configured_ = appKey.size() == 36;
    if (!configured_) Log::Warning("ad network B: an app key of 36 characters is needed");
}

std::shared_ptr<NativeAdB> DesktopAdNetworkB::CreateNative(const std::string& zoneId) {
    return MakeHandle<NativeB>(inventory_, zoneId, configured_);
}

std::shared_ptr<InterstitialAdB> DesktopAdNetworkB::CreateInterstitial(const std::string& zoneId) {
    return MakeHandle<InterstitialB>(inventory_, zoneId, configured_);
}

std::shared_ptr<RewardedAdB> DesktopAdNetworkB::CreateRewarded(const std::string& zoneId) {
    return MakeHandle<RewardedB>(inventory_, zoneId, configured_);
}

}  // namespace platform::desktop
