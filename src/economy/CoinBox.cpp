/*
 * Shows the user's coin balance and animates a rise. The coin event of DataManager runs
 * CoinUpdate, which either writes the number at once or starts the Animate routine. `shown` is the
 * number on display and the starting point of the next count-up, while `animation` tells whether
 * the routine runs. Start records the coins' places and the parent's scale, and the resets rely on
 * these to put things back.
 */
#include "economy/CoinBox.h"

#include <algorithm>
#include <string>

#include "account/DataManager.h"
#include "economy/Sfx.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Tweening.h"

namespace Shop {

void CoinBox::Start() {
    animatedCoinsFirstPosition.clear();
    // A null coin still gets an entry, so that the indices match those ResetCoins uses.
    for (auto* c : animatedCoins)
        animatedCoinsFirstPosition.push_back(c ? c->gameObject().AnchoredPosition()
                                               : engine::Vec2{});
    if (parent) parentScale = parent->LocalScale();
    started = true;
    CoinUpdate();
}

void CoinBox::OnEnable() {
    coinToken = Data::DataManager::OnCoinUpdate().Add([this] { CoinUpdate(); });
    // Catches up with balance changes missed while unsubscribed. Before Start there are no
    // recorded places to reset to, so the first update is left to Start.
    if (started) CoinUpdate();
}

void CoinBox::OnDisable() {
    if (coinToken) Data::DataManager::OnCoinUpdate().Remove(coinToken);
    coinToken = 0;
    // Routines stop with the object; the coins go back to rest.
    if (animation) {
        // Without this Animating() would go on reporting a routine that has stopped.
        animation = {};
        ResetCoins();
        if (parent) parent->SetLocalScale(parentScale);
    }
}

void CoinBox::Show(int value) {
    shown = value;
    if (text) text->SetText(std::to_string(value));
}

// The whole landing rectangle must be on the screen: on a screen 720 wide, one at x 680 with width
// 60 ends at 740 and doesn't count.
bool CoinBox::LandingVisible() const {
    if (!coinCollectPosition || !coinCollectPosition->ActiveInHierarchy()) return false;
    const engine::RectF r = coinCollectPosition->WorldRect();
    const engine::RectF s = engine::Object::ScreenRect();
    return r.x >= s.x && r.y >= s.y && r.x + r.w <= s.x + s.w && r.y + r.h <= s.y + s.h;
}

void CoinBox::CoinUpdate() {
    const auto& user = Data::DataManager::User;
    if (!user) return;
    // The check for coins also protects Animate, which divides by their number.
    if (shown < user->Coin && !firstTime && LandingVisible() && !animatedCoins.empty()) {
        // A running count-up is cut off where it stands: stopped at 130 on its way from 100 to
        // 150, the next one starts from 130.
        StopAnimation();
        animation = StartRoutine(Animate());
        return;
    }
    // A first balance of 0 isn't above `shown`, so it leaves `firstTime` set and the next rise is
    // still drawn at once.
    if (shown < user->Coin) firstTime = false;
    StopAnimation();
    Show(user->Coin);
}

void CoinBox::StopAnimation() {
    if (!animation) return;
    StopRoutine(animation);
    animation = {};
    ResetCoins();
    auto* e = engine::Engine::Current();
    if (parent) {
        // The tween goes before the scale is restored, or it could overwrite the resting value.
        if (e) e->GetTweens().KillOwnedBy(parent);
        parent->SetLocalScale(parentScale);
    }
    if (text && e) e->GetTweens().KillOwnedBy(&text->gameObject());
}

void CoinBox::ResetCoins() {
    auto* e = engine::Engine::Current();
    for (std::size_t i = 0; i < animatedCoins.size(); ++i) {
        auto* c = animatedCoins[i];
        if (!c) continue;
        if (e) e->GetTweens().KillOwnedBy(&c->gameObject());
        c->gameObject().SetActive(false);
        if (i < animatedCoinsFirstPosition.size())
            c->gameObject().SetAnchoredPosition(animatedCoinsFirstPosition[i]);
        c->gameObject().SetLocalScale({1, 1});
    }
}

engine::Routine CoinBox::Animate() {
    using engine::RealSeconds;
    engine::Log::Info("Updating Coin " + gameObject().Name());
    // Each coin's share of the time: six coins and a duration of 1.2 give 0.2 s, so a new coin
    // appears about every 0.23 s.
    const double m = duration / static_cast<double>(animatedCoins.size());
    for (auto* c : animatedCoins) {
        c->SetAlpha(0);
        c->gameObject().SetActive(true);
    }
    int n = 0;
    for (auto* c : animatedCoins) {
        ++n;
        engine::TweenAlpha(*c, 1, {.duration = m});
        co_await RealSeconds{m / 6.5};
        PlaySfx("Show Coin", std::min(n, 4));
        co_await RealSeconds{m};
    }
    if (parent) {
        engine::TweenScale(*parent, parentScale * 1.18f, {.duration = duration / 1.5});
        co_await RealSeconds{duration / 1.5};
    }
    engine::Vec2 landing{};
    if (coinCollectPosition) {
        const engine::RectF r = coinCollectPosition->WorldRect();
        landing = {r.x + r.w / 2, r.y + r.h / 2};
    }
    bool first = true;
    for (auto* c : animatedCoins) {
        engine::Object& o = c->gameObject();
        // The coins sit on a full-screen layer anchored at its top-left corner, so
        // their anchored position is their place on the screen.
        engine::TweenScale(o, {1.4f, 1.4f}, {.duration = 2 * m, .ease = engine::Ease::InOutSine});
        // Only the first coin to land plays the sound and starts the count-up. The callback takes
        // its own copy, because `first` changes at once.
        const bool counts = first;
        first = false;
        engine::TweenAnchoredPosition(
            o, landing,
            {.duration = 2 * m, .ease = engine::Ease::InOutSine, .onComplete = [this, c, counts] {
                 engine::TweenAlpha(*c, 0, {.duration = duration * 0.5});
                 if (!counts) return;
                 PlaySfx("Collect Coin");
                 const auto& user = Data::DataManager::User;
                 // Read on landing, so a balance that changed during the flight is the one counted
                 // to.
                 const int to = user ? user->Coin : shown;
                 if (!text) return;
                 engine::TweenCount(*text, shown, to,
                                    {.duration = duration * 0.55,
                                     .ease = engine::Ease::Linear,
                                     .onComplete =
                                         [this, to] {
                                             shown = to;
                                             if (parent)
                                                 engine::TweenScale(*parent, parentScale,
                                                                    {.duration = duration * 0.5});
                                         }},
                                    [this](int v) {
                                        // Keeps `shown` equal to the digits on screen, so an
                                        // interrupted count can be continued.
                                        shown = v;
                                        return std::to_string(v);
                                    });
             }});
        co_await RealSeconds{m / 3};
    }
    for (auto* c : animatedCoins) engine::TweenAlpha(*c, 0, {.duration = duration * 0.5});
    // Leaves time for the count-up and the parent's shrinking. With six coins the first lands
    // about now; 0.66 s of counting and 0.6 s of shrinking fit into these 1.8 s.
    co_await RealSeconds{duration * 1.5};
    ResetCoins();
    animation = {};
}

}  // namespace Shop
