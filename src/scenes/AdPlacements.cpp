// Where the ads sit: in the menu, the native ad (or the house advert in its place) at the
// foot of the home tab, the extra-coin button beside the online count, the banner the
// server calls up above the screen, and the invisible parts (provider switch, videos,
// store); in a match, the native ad on the waiting screen. None covers a control.
#include "ads/AdManager.h"
#include "ads/AdSettings.h"
#include "ads/AnalyticsStart.h"
#include "ads/IAP.h"
#include "ads/Placements.h"
#include "ads/StorePurchases.h"
#include "ads/VideoAds.h"
#include "economy/ShopManager.h"
#include "economy/VideoAds.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "scenes/Scenes.h"
#include "ui/Kit.h"

namespace scenes {
using namespace engine;
namespace Palette = UI::Palette;

namespace {

constexpr Color kAdCard{1.0f, 0.98f, 0.94f, 0.96f};

// A native ad card: picture on the left, headline and body on the right, the call to
// action as a button, and the "ad" badge the networks ask for.
Ads::NativeViews NativeCard(Object* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                            Vec2 size) {
    Ads::NativeViews v;
    auto* card = UI::Card(parent, name, anchor, size, pos, kAdCard, 40);
    Object* c = &card->gameObject();
    v.AdPanel = c;
    auto* pic = c->AddChild("Ad Image");
    pic->Place({0, 0.5f}, {size.y - 40, size.y - 40}, {(size.y - 40) / 2 + 20, 0});
    v.AdImage = pic->AddComponent<RawImage>();
    const float textW = size.x - size.y - 300;
    v.AdText = UI::PlacedLabel(c, "Ad Text", "", 44, Palette::Ink, {1, 0}, {textW, 70},
                               {-textW / 2 - 30, 50}, HAlign::Right);
    v.AdText->SetBold(true);
    v.AdDescription = UI::PlacedLabel(c, "Ad Description", "", 32, Palette::SoftInk, {1, 0},
                                      {textW, 90}, {-textW / 2 - 30, 125}, HAlign::Right);
    v.AdDescription->SetWrap(true);
    auto* call = UI::MakeButton(c, "Ad Call", "", UI::ButtonStyle::Primary, {0, 0.5f}, {240, 100},
                                {size.y + 110, 0});
    v.AdCall = UI::Caption(call);
    auto* badge = UI::Card(c, "Badge", {0, 0}, {90, 44}, {70, 34}, Palette::Gold, 22);
    UI::Label(&badge->gameObject(), "Text", "تبلیغ", 26, Palette::Ink)->SetBold(true);
    return v;
}

// The economy screens' door to videos and the store, filled by the ads layer. The shop
// and the wheel do not know the ads layer; this scene knows both.
struct ShopAds : Shop::VideoAds::Provider {
    void ShowVideo() override {
        if (auto* v = Ads::VideoAds::instance)
            v->ShowVideo();
        else
            Shop::VideoAds::TellNotAvailable(Shop::VideoAds::kVideoNotAvailable);
    }
    bool Purchase(const std::string& productId) override {
        auto* v = Ads::VideoAds::instance;
        if (!v) return false;
        v->CoinPriceTemp = Shop::VideoAds::CoinPriceTemp;
        v->Purchase(productId);
        return true;
    }
    // The wheel's slot shows when loaded and otherwise loads and retries by itself.
    bool WheelVideoLoaded() override { return Ads::WheelVideo::Instance != nullptr; }
    void RequestWheelVideo() override {}
    void ShowWheelVideo() override {
        if (auto* w = Ads::WheelVideo::Instance)
            w->ShowWheelVideo([] {
                if (Shop::VideoAds::WheelReward) Shop::VideoAds::WheelReward();
            });
    }
};

}  // namespace

void BuildMenuAds(Scene& s, Object* home) {
    static ShopAds shopAds;
    Shop::VideoAds::Install(&shopAds);
    // The store's verdict (or its failure) ends the shop's pending purchase.
    static const auto cleared = Ads::StorePurchases::WaitingToBuyCleared.Add([] {
        if (auto* shop = Shop::ShopManager::Instance) shop->ClearPending();
    });
    (void)cleared;
    const auto& settings = Ads::AdSettings::Current();
    auto* root = s.CreateRoot("Ads");
    root->Stretch();
    root->SetSortingOrder(60);
    auto* manager = root->AddComponent<Ads::AdManager>();
    manager->adProvider = static_cast<Ads::AdService>(settings.initialProvider);
    root->AddComponent<Ads::AnalyticsStart>();
    root->AddComponent<Ads::IAP>();
    root->AddComponent<Ads::InterstitialAds>();
    root->AddComponent<Ads::WheelVideo>();

    // The house advert wakes before the videos; both hear "AdsData".
    auto* slot = home->AddChild("Ad Slot");
    slot->Place({0.5f, 0}, {960, 170}, {0, 1105});
    auto* kelto = slot->AddComponent<Ads::KeltoAds>();
    auto* nativeHolder = slot->AddChild("Native Ad");
    nativeHolder->Stretch();
    auto* native = nativeHolder->AddComponent<Ads::NativeAds>();
    native->views = NativeCard(nativeHolder, "Ad Panel", {0.5f, 0.5f}, {0, 0}, {960, 170});
    native->views.AdCall->gameObject().GetComponentInParent<Button>()->Bind(native,
                                                                            "NativeAdClicked");
    auto* house = UI::Card(slot, "House Ad", {0.5f, 0.5f}, {960, 170}, {0, 0},
                           {0.13f, 0.15f, 0.30f, 0.92f}, 40);
    Object* h = &house->gameObject();
    UI::Picture(h, "Icon", "icon_gift", {1, 0.5f}, {130, 130}, {-110, 0});
    UI::PlacedLabel(h, "Text", "بازی‌های تازه‌ی ما را ببین", 46,
                    Palette::White, {1, 0.5f}, {560, 80}, {-470, -30}, HAlign::Right)
        ->SetBold(true);
    UI::PlacedLabel(h, "Line", "از سازندگان اسم فامیل", 34, {1, 1, 1, 0.8f}, {1, 0.5f}, {560, 60},
                    {-470, 40}, HAlign::Right);
    UI::MakeButton(h, "Open", "ببین", UI::ButtonStyle::Gold, {0, 0.5f}, {220, 100}, {150, 0})
        ->Bind(kelto, "AdClicked");
    kelto->nativeAd = nativeHolder;
    kelto->customAd = h;
    h->SetActive(false);

    // The extra-coin video, once per run.
    auto* extraHolder = home->AddChild("Extra Coin");
    extraHolder->Place({0.5f, 0}, {190, 84}, {-430, 1350});
    auto* extra = extraHolder->AddComponent<Ads::ExtraCoin>();
    auto* extraBtn = UI::MakeButton(extraHolder, "Video Button", "سکه بیشتر", UI::ButtonStyle::Gold,
                                    {0.5f, 0.5f}, {190, 84}, {0, 0});
    extraBtn->gameObject().AddComponent<Ads::CallVideo>();
    extraBtn->Bind(extraBtn->gameObject().GetComponent<Ads::CallVideo>(), "ShowVideo");
    extra->VideoBtn = extraBtn;

    root->AddComponent<Ads::VideoAds>();

    // The banner the server calls up, above the whole screen, with its close button.
    auto* bannerRoot = root->AddChild("Interstitial Banner");
    bannerRoot->Stretch();
    auto* banner = bannerRoot->AddComponent<Ads::InterstitialBanner>();
    auto* panel = bannerRoot->AddChild("Ad Panel");
    panel->Stretch();
    panel->AddComponent<Image>()->SetColor(Palette::Dim);
    auto* card = UI::Card(panel, "Card", {0.5f, 0.5f}, {960, 1240}, {0, 0}, Palette::Card, 48);
    Object* c = &card->gameObject();
    auto* landscape = c->AddChild("Ad Banner");
    landscape->Place({0.5f, 0}, {880, 500}, {0, 290});
    banner->views.AdBanner = landscape->AddComponent<RawImage>();
    auto* disc = UI::Card(c, "Icon Disc", {1, 0}, {150, 150}, {-125, 650}, Palette::Primary, 75);
    auto* icon = disc->gameObject().AddChild("Ad Image");
    icon->Place({0.5f, 0.5f}, {100, 100}, {0, 0});
    banner->views.AdImage = icon->AddComponent<RawImage>();
    banner->views.AdText = UI::PlacedLabel(c, "Ad Text", "", 56, Palette::Ink, {1, 0}, {640, 100},
                                           {-540, 630}, HAlign::Right);
    banner->views.AdText->SetBold(true);
    banner->views.AdDescription = UI::PlacedLabel(c, "Ad Description", "", 40, Palette::SoftInk,
                                                  {0.5f, 0}, {860, 170}, {0, 810});
    banner->views.AdDescription->SetWrap(true);
    auto* call = UI::MakeButton(c, "Ad Call", "", UI::ButtonStyle::Primary, {0.5f, 1}, {520, 130},
                                {0, -220});
    banner->views.AdCall = UI::Caption(call);
    UI::MakeButton(c, "Close", "بستن", UI::ButtonStyle::Danger, {0.5f, 1}, {360, 110}, {0, -80})
        ->Bind(banner, "CloseInterstitialBanner");
    auto* badge = UI::Card(c, "Badge", {1, 0}, {100, 48}, {-80, 40}, Palette::Gold, 24);
    UI::Label(&badge->gameObject(), "Text", "تبلیغ", 28, Palette::Ink)->SetBold(true);
    banner->views.AdPanel = panel;
    panel->AddComponent<UI::PopIn>();
    panel->SetActive(false);
}

void BuildMatchAds(Object* waitingPanel) {
    auto* holder = waitingPanel->AddChild("Native Ad In Game");
    holder->Place({0.5f, 1}, {960, 190}, {0, -330});
    auto* native = holder->AddComponent<Ads::NativeAdsInGame>();
    native->views = NativeCard(holder, "Ad Panel", {0.5f, 0.5f}, {0, 0}, {960, 190});
    native->views.AdPanel = nullptr;  // the match's native ad has no panel of its own
    native->views.AdCall->gameObject().GetComponentInParent<Button>()->Bind(native,
                                                                            "NativeAdClicked");
}

}  // namespace scenes
