// The menu scene "Menu" (build index 2): the profile header, the three-panel
// carousel (shop, home, chat) with its tab bar, the mode entries, the profile
// sheet with the statistics rings, and the screen's boxes and panels.
#include <string>
#include <vector>

#include "account/DataManager.h"
#include "account/LoadSceneManager.h"
#include "account/MainMenuData.h"
#include "account/ProfileUI.h"
#include "account/ShowClientsCount.h"
#include "account/ShowUserId.h"
#include "account/TakeScreenShot.h"
#include "economy/ShopUI.h"
#include "engine/Animator.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "engine/Tweening.h"
#include "scenes/Scenes.h"
#include "scenes/StartupShared.h"
#include "scenes/menu/LeagueEntry.h"
#include "scenes/menu/MenuParts.h"
#include "scenes/menu/MenuSocial.h"
#include "scenes/menu/Overlays.h"
#include "ui/BackKey.h"
#include "ui/CircleChart.h"
#include "ui/ExitMessageBox.h"
#include "ui/Kit.h"
#include "ui/MessageBox.h"
#include "ui/PanelManager.h"
#include "ui/PopupMessageBox.h"
#include "ui/UpdateAvatar.h"
#include "ui/VelTabMenu.h"

namespace scenes {
using namespace engine;
namespace Palette = UI::Palette;

namespace {

// The band of the carousel, counted from the top of a canvas 1920 high. The header card ends at
// 150 + 125 = 275 and the tab bar begins at 1810 - 95 = 1715, so both stay outside it. A y inside
// a tab starts at 300.
constexpr float kHeaderBottom = 300;
constexpr float kBarTop = 1700;
constexpr Color kGlass{1, 1, 1, 0.16f};
constexpr Color kDraw{0.62f, 0.64f, 0.72f, 1}, kLose{0.88f, 0.30f, 0.28f, 1},
    kWin{0.20f, 0.66f, 0.42f, 1};
// Tab buttons from left to right: tab 1 (shop), 2 (home), 3 (chat).
constexpr float kTabX[3] = {-360, 0, 360};

// The owned items of the profile, for the avatar pictures.
void InstallOwnedItems() {
    // Stores a function, not a list, so each call reads the user as it is at that moment. No user
    // gives nullopt, which is not the same as the empty list of a user who owns nothing.
    UI::UpdateAvatar::OwnedItems = []() -> std::optional<std::vector<UI::UpdateAvatar::OwnedItem>> {
        const auto& user = Data::DataManager::User;
        if (!user) return std::nullopt;
        std::vector<UI::UpdateAvatar::OwnedItem> items;
        // Items of all types go in; the middle flag tells the avatars from the rest, so a reader
        // has to test it.
        for (const auto& c : user->Currencies)
            items.push_back({c->Id, c->Type == Currencies::CurrencyType::Avatar, c->Selected});
        return items;
    };
}

// Returns the value text, not the card, so that the caller can hand it on to be updated.
Text* Chip(Object* parent, const std::string& name, const std::string& icon, Vec2 pos) {
    auto* chip = UI::Card(parent, name, {0, 0.5f}, {230, 96}, pos, {0, 0, 0, 0.22f}, 48);
    Object* c = &chip->gameObject();
    UI::Picture(c, "Icon", icon, {1, 0.5f}, {72, 72}, {-50, 0});
    auto* t = UI::PlacedLabel(c, "Value", "0", 46, Palette::White, {0, 0.5f}, {140, 80}, {80, 0});
    t->SetBold(true);
    return t;
}

// x is counted from the viewport's middle, so a step of 1080 is one full page. The height of 1700
// - 300 = 1400 fills the viewport exactly.
Object* TabPanel(Object* viewport, const std::string& name, float x) {
    auto* p = viewport->AddChild(name);
    p->Place({0.5f, 0.5f}, {1080, kBarTop - kHeaderBottom}, {x, 0});
    return p;
}

// A mode entry: a wide card with its title, a line of text, the pen cost and a play button.
void ModeCard(Object* parent, const std::string& name, const std::string& title,
              const std::string& line, int penCost, float y, UI::ButtonStyle style,
              Server::LoadSceneManager* loader, const std::string& action) {
    // y is the card's centre. A height of 190 with centres 200 apart leaves a gap of 10, so a
    // taller card needs new centres for all the modes.
    auto* card = UI::Card(parent, name, {0.5f, 0}, {960, 190}, {0, y}, Palette::Card, 44);
    Object* c = &card->gameObject();
    UI::PlacedLabel(c, "Title", title, 54, Palette::Ink, {1, 0}, {560, 84}, {-320, 58},
                    HAlign::Right)
        ->SetBold(true);
    UI::PlacedLabel(c, "Line", line, 36, Palette::SoftInk, {1, 0}, {460, 64}, {-270, 130},
                    HAlign::Right);
    auto* cost = UI::Card(c, "Cost", {0, 0.5f}, {150, 64}, {350, 0}, {0, 0, 0, 0.06f}, 32);
    UI::Picture(&cost->gameObject(), "Icon", "icon_pen", {1, 0.5f}, {48, 48}, {-34, 0});
    // The cost is only a text on the card; the play button passes the loader nothing but the
    // action's name.
    UI::PlacedLabel(&cost->gameObject(), "Value", std::to_string(penCost), 38, Palette::Ink,
                    {0, 0.5f}, {80, 60}, {46, 0});
    auto* play = UI::MakeButton(c, "Play", "بزن بریم", style, {0, 0.5f}, {250, 120}, {160, 0});
    // The action is a plain string that the compiler can't check, so renaming one in the loader
    // means changing the ModeCard calls in BuildMenu too.
    play->Bind(loader, action);
}

// What StatsPage gives back: `w` holds pointers to the widgets and is copied into MainMenuData,
// while `page` is the object that BuildMenu adds to the profile's panels.
struct Stats {
    Data::MainMenuData::ModeWidgets w;
    Object* page = nullptr;
};

// The caption hangs on the right edge and the value on the left. The value keeps the plain `name`
// and the caption takes a suffix, so the two children can be told apart. The value text is
// returned.
Text* StatLine(Object* parent, const std::string& name, const std::string& caption, float y) {
    UI::PlacedLabel(parent, name + " Caption", caption, 40, Palette::SoftInk, {1, 0}, {360, 70},
                    {-260, y}, HAlign::Right);
    auto* t = UI::PlacedLabel(parent, name, "0", 44, Palette::Ink, {0, 0}, {300, 70}, {250, y},
                              HAlign::Left);
    t->SetBold(true);
    return t;
}

Stats StatsPage(Object* parent, const std::string& name, const std::string& ring) {
    Stats s;
    s.page = parent->AddChild(name);
    // The page starts 130 below the top of the card, so each y in it is 130 less than on the card:
    // the ring's centre at 420 lies at 550 there.
    s.page->Stretch(0, 130, 0, 0);
    Object* ringObj = s.page->AddChild("Ring");
    ringObj->Place({0.5f, 0}, {420, 420}, {0, 420});
    auto* chart = ringObj->AddComponent<UI::CircleChart>();
    // The last value's image is the full ring at the bottom; the others lie on it.
    const Color colours[3] = {kDraw, kLose, kWin};
    std::vector<Image*> layers(3);
    // Counts down because later children are drawn over earlier ones: the win layer is made first
    // and the draw layer last. `layers` is still filled by index, so the chart gets its images in
    // the order draw, lose, win.
    for (int i = 2; i >= 0; --i) {
        auto* o = ringObj->AddChild("Layer " + std::to_string(i));
        o->Stretch();
        auto* img = o->AddComponent<Image>();
        img->SetPicture(ring);
        img->SetColor(colours[i]);
        img->SetType(ImageType::Filled);
        img->SetFillMethod(FillMethod::Radial360, 0);
        // Only the bottom layer starts full, so the ring is all in the win colour until other
        // amounts are set.
        img->SetFillAmount(i == 2 ? 1 : 0);
        layers[i] = img;
    }
    chart->circlesImage = layers;
    chart->r = 176;
    chart->centerPoint = {0, 0};
    // The texts come after the layers, so they are drawn above the ring. They start at its centre
    // and are kept in the same order as the images.
    for (int i = 0; i < 3; ++i) {
        auto* t = UI::PlacedLabel(ringObj, "Percent " + std::to_string(i), "", 30, Palette::White,
                                  {0.5f, 0.5f}, {110, 50}, {0, 0});
        t->SetBold(true);
        t->SetRtl(false);
        chart->circleText.push_back(t);
    }
    s.w.chart = chart;
    auto* legend = s.page->AddChild("Legend");
    legend->Place({0.5f, 0}, {900, 80}, {0, 690});
    // From right to left: win, lose, equal. Centres 290 apart and a width of 280 leave 10 between
    // the texts.
    s.w.win = UI::PlacedLabel(legend, "Win", "", 40, kWin, {0.5f, 0.5f}, {280, 70}, {290, 0});
    s.w.lose = UI::PlacedLabel(legend, "Lose", "", 40, kLose, {0.5f, 0.5f}, {280, 70}, {0, 0});
    s.w.equal = UI::PlacedLabel(legend, "Equal", "", 40, Palette::SoftInk, {0.5f, 0.5f}, {280, 70},
                                {-290, 0});
    s.w.score = StatLine(s.page, "Score", "امتیاز", 790);
    s.w.gameCount = StatLine(s.page, "Games", "بازی‌ها", 870);
    s.w.averageTime = StatLine(s.page, "Average Time", "میانگین زمان برد", 950);
    s.w.rank = StatLine(s.page, "Rank", "رتبه", 1030);
    // Made last, so it covers the ring, the legend and the lines. Its centre at 610 and height of
    // 1000 reach from 110 to 1110; the last line, centred on 1030, ends at 1065. It is left active
    // here, so the page starts covered.
    auto* cover = UI::Card(s.page, "Disable Score Panel", {0.5f, 0}, {960, 1000}, {0, 610},
                           {1.0f, 0.98f, 0.94f, 0.94f}, 40);
    UI::Label(&cover->gameObject(), "Text", "هنوز در این حالت بازی نکردی", 48, Palette::SoftInk);
    s.w.disableScorePanel = &cover->gameObject();
    return s;
}

}  // namespace

// Builds the whole screen in one pass: each part is made first, then its pointers go to the
// component that runs it, such as MainMenuData, VelTabMenu or ProfileUI. Separate roots settle
// what covers what by sorting order: panels 30, profile sheet 40, loading picture 200.
void BuildMenu(Scene& s) {
    InstallOwnedItems();
    auto* canvas = Backdrop(s, "Canvas");
    TapSound(canvas);
    auto* loader = canvas->AddComponent<Server::LoadSceneManager>();
    auto* data = canvas->AddComponent<Data::MainMenuData>();

    // The carousel, clipped between the header and the tab bar.
    auto* viewport = canvas->AddChild("Tabs");
    // The insets are 300 at the top and 1920 - 1700 = 220 at the bottom, which leaves the 1400
    // that TabPanel counts on.
    viewport->Stretch(0, kHeaderBottom, 0, 1920 - kBarTop);
    viewport->AddComponent<Mask>();
    auto* menu = viewport->AddComponent<UI::VelTabMenu>();
    Object* shop = TabPanel(viewport, "Panel Shop", -1080);
    Object* home = TabPanel(viewport, "Panel Home", 0);
    Object* chat = TabPanel(viewport, "Panel Chat", 1080);
    // The index is the tab number less one, for the panels as well as for the markers and kTabX
    // below: panels[0] is the shop, opened as tab 1.
    Object* order[3] = {shop, home, chat};
    for (int i = 0; i < 3; ++i) {
        auto* tab = order[i]->AddComponent<UI::VelTab>();
        tab->tabMenu = menu;
        menu->panels[i] = tab;
    }

    // Tab 2: home, with the mode entries.
    auto* online = UI::Card(home, "Online", {0.5f, 0}, {400, 64}, {0, 1350}, {0, 0, 0, 0.2f}, 32);
    auto* onlineText = UI::Label(&online->gameObject(), "Text", "", 38, Palette::White);
    online->gameObject().AddComponent<TcpClientKit::ShowClientsCount>()->text = onlineText;
    // The costs are read once, while the cards are built, so settings that arrive later don't
    // change them. Without settings each card shows 1. Both classic cards share one cost.
    const auto& setting = Data::DataManager::GameSetting();
    const int classicCost = setting ? setting->NostalojiModePenCost : 1;
    const int speedCost = setting ? setting->SpeedModePenCost : 1;
    ModeCard(home, "Mode Classic", "اسم فامیل کلاسیک", "چهار نفره، با انتخاب حرف", classicCost, 215,
             UI::ButtonStyle::Primary, loader, "EsmFamil_Load");
    ModeCard(home, "Mode Classic 32", "کلاسیک ۳۲", "داوری فوری هر جواب", classicCost, 415,
             UI::ButtonStyle::Secondary, loader, "EsmFamil32_Load");
    ModeCard(home, "Mode Speed", "سرعتی", "هر کی زودتر بنویسه برنده است", speedCost, 615,
             UI::ButtonStyle::Gold, loader, "SorAti_Load");
    // Home, top to bottom (centres): the pen row (65), the three mode cards (215, 415, 615),
    // the league strip (800), the wheel and the treasure (950), the ad slot (1105), the totals
    // with the player's id (1245), and a row of the extra-coin video, the settings gear, the
    // online count and the prize and leaderboard buttons (1350).
    auto* totals = UI::Card(home, "Totals", {0.5f, 0}, {960, 90}, {0, 1245}, kGlass, 44);
    UI::PlacedLabel(&totals->gameObject(), "Caption", "امتیاز کل", 40, {1, 1, 1, 0.85f}, {1, 0.5f},
                    {220, 80}, {-140, 0}, HAlign::Right);
    data->esmfamilScores = UI::PlacedLabel(&totals->gameObject(), "Value", "0", 56, Palette::Gold,
                                           {1, 0.5f}, {200, 90}, {-360, 0}, HAlign::Right);
    data->esmfamilScores->SetBold(true);
    // A child of the tab, not of the Totals card, though it lies at the same height. Made after
    // the card, it is drawn over the card's left half: it spans -460 to -20 from the middle, and
    // the total's value begins at 20.
    auto* idLine = home->AddChild("User Id");
    idLine->Place({0.5f, 0}, {440, 60}, {-240, 1245});
    UI::PlacedLabel(idLine, "Caption", "شناسه بازیکن:", 32, {1, 1, 1, 0.7f}, {0.5f, 0.5f},
                    {220, 60}, {100, 0}, HAlign::Right);
    auto* idText = UI::PlacedLabel(idLine, "Text", "", 32, {1, 1, 1, 0.9f}, {0.5f, 0.5f}, {200, 60},
                                   {-110, 0}, HAlign::Right);
    // Keeps the characters of the id in left-to-right order within the Persian line.
    idText->SetRtl(false);
    idText->SetBold(true);
    idLine->AddComponent<ShowUserId>()->textUserId = idText;
    BuildMenuAds(s, home);

    // The profile header.
    auto* header =
        UI::Card(canvas, "Header", {0.5f, 0}, {1040, 250}, {0, 150}, {0, 0, 0, 0.18f}, 56);
    Object* h = &header->gameObject();
    auto* avatarFrame = UI::Card(h, "Avatar", {1, 0.5f}, {196, 196}, {-125, 0}, Palette::White, 98);
    auto* avatar =
        UI::Picture(&avatarFrame->gameObject(), "Picture", 0, {0.5f, 0.5f}, {180, 180}, {0, 0});
    // Radius 90 is half of 180, which makes the picture a circle. The frame is a circle of 196, so
    // a white rim of 8 shows around it.
    avatar->SetCornerRadius(90);
    auto* ua = avatarFrame->gameObject().AddComponent<UI::UpdateAvatar>();
    ua->image = avatar;
    // Bound to OpenProfile only further down, because the ProfileUI it calls doesn't exist yet.
    auto* profileButton = avatarFrame->gameObject().AddComponent<Button>();
    // Sized so that the longest name a player may choose stays clear of the coin chip.
    auto* nick = UI::PlacedLabel(h, "NickName", "", 50, Palette::White, {1, 0}, {520, 90},
                                 {-510, 75}, HAlign::Right);
    nick->SetBold(true);
    // A list, because the profile sheet shows the same name and adds its own text below.
    data->nickNames.push_back(nick);
    UI::PlacedLabel(h, "Hello", "خوش اومدی", 38, {1, 1, 1, 0.75f}, {1, 0}, {520, 70}, {-510, 160},
                    HAlign::Right);
    // The chips end at 145 + 115 = 260 from the header's left edge, and the name's box begins at
    // 1040 - 510 - 260 = 270. Moving either one uses up that gap of 10.
    data->coinText = Chip(h, "Coins", "icon_coin", {145, -55});
    data->penText = Chip(h, "Pens", "icon_pen", {145, 55});

    // The tab bar with its moving highlight, its markers and its animation states.
    auto* bar = UI::Card(canvas, "Tab Bar", {0.5f, 1}, {1040, 190}, {0, -110},
                         {0.10f, 0.12f, 0.22f, 0.92f}, 60);
    Object* b = &bar->gameObject();
    // Made before the buttons, so it lies under their icons and captions. It starts at x 0, where
    // the home button is.
    auto* highlight =
        UI::Card(b, "Highlight", {0.5f, 0.5f}, {300, 150}, {0, 0}, {1, 1, 1, 0.14f}, 50);
    const char* icons[3] = {"icon_shop", "icon_home", "icon_chat"};
    const char* captions[3] = {"فروشگاه", "خانه", "گفتگو"};
    for (int i = 0; i < 3; ++i) {
        auto* btn = b->AddChild("Tab " + std::to_string(i + 1));
        btn->Place({0.5f, 0.5f}, {300, 170}, {kTabX[i], 0});
        btn->AddComponent<Image>()->SetColor({0, 0, 0, 0});
        // OpenTab counts tabs from 1, while the arrays here count from 0.
        btn->AddComponent<Button>()->Bind(menu, "OpenTab", i + 1);
        UI::Picture(btn, "Icon", icons[i], {0.5f, 0}, {84, 84}, {0, 60});
        UI::PlacedLabel(btn, "Caption", captions[i], 34, Palette::White, {0.5f, 1}, {280, 56},
                        {0, -34});
        // Both markers lie on the same spot and neither is hidden here; the menu gets the pair at
        // the tab's index.
        menu->onSprite[i] =
            &UI::Card(btn, "On", {0.5f, 1}, {70, 10}, {0, -6}, Palette::Gold, 5)->gameObject();
        menu->offSprite[i] =
            &UI::Card(btn, "Off", {0.5f, 1}, {16, 10}, {0, -6}, {1, 1, 1, 0.35f}, 5)->gameObject();
    }
    auto* anim = b->AddComponent<Animator>();
    // Makes the action of one state: for tab 3 the highlight glides to kTabX[2], which is 360. The
    // pointer and the number are captured by value because the action runs after BuildMenu has
    // returned. `tab` must be 1 to 3, or the read goes past the array.
    auto moveTo = [highlight](int tab) {
        return [highlight, tab](Object&) {
            TweenAnchoredPosition(highlight->gameObject(), {kTabX[tab - 1], 0},
                                  {.duration = 0.25, .ease = Ease::OutQuad});
        };
    };
    for (int t = 1; t <= 3; ++t) anim->AddState("Tab" + std::to_string(t) + "Selected", moveTo(t));
    // The bar has no fourth or fifth button and kTabX no place for them, so these two states send
    // the highlight to the home tab.
    anim->AddState("Tab4Selected", moveTo(2));
    anim->AddState("Tab5Selected", moveTo(2));
    // Slides the bar out of view: its centre goes 200 below the bottom edge, so with half its
    // height, 95, its top is still 105 below. TabBar1 brings it back to -110, the place it was
    // built at, and the two values must stay equal.
    anim->AddState("TabBar0", [b](Object&) {
        TweenAnchoredPosition(*b, {0, 200}, {.duration = 0.25, .ease = Ease::InQuad});
    });
    anim->AddState("TabBar1", [b](Object&) {
        TweenAnchoredPosition(*b, {0, -110}, {.duration = 0.3, .ease = Ease::OutBack});
    });
    menu->tabsAnim = anim;

    // The profile sheet with a page per mode.
    auto* sheetRoot = s.CreateRoot("Profile");
    sheetRoot->Stretch();
    sheetRoot->SetSortingOrder(40);
    // Sits on the root, not on the sheet: the sheet is switched off below, while the header's
    // button must still reach OpenProfile.
    auto* profile = sheetRoot->AddComponent<ProfileUI>();
    auto* sheet = sheetRoot->AddChild("Sheet");
    sheet->Stretch();
    sheet->AddComponent<Image>()->SetColor(Palette::Dim);
    auto* sheetCard =
        UI::Card(sheet, "Card", {0.5f, 0.5f}, {1000, 1500}, {0, 40}, Palette::Card, 56);
    Object* sc = &sheetCard->gameObject();
    sheet->AddComponent<UI::PopIn>();
    // The name sits between the rename and change-avatar buttons of the top corners; a long
    // one takes a second line rather than running under them.
    auto* sheetNick =
        UI::PlacedLabel(sc, "NickName", "", 46, Palette::Ink, {0.5f, 0}, {480, 120}, {0, 80});
    sheetNick->SetBold(true);
    sheetNick->SetWrap(true);
    data->nickNames.push_back(sheetNick);
    const std::string ring = UI::Sprite("chart_ring");
    Stats speed = StatsPage(sc, "Page Speed", ring);
    Stats classic = StatsPage(sc, "Page Classic", ring);
    // The field names don't tell the page: esmFamil takes the widgets of the speed page and
    // vozoroz those of the classic page.
    data->esmFamil = speed.w;
    data->vozoroz = classic.w;
    const char* pageCaptions[2] = {"سرعتی", "کلاسیک"};
    // The profile's tabs and panels go by the same index, 0 for speed and 1 for classic. OpenTab
    // counts from 0 here, unlike the carousel's.
    for (int i = 0; i < 2; ++i) {
        auto* tb = UI::MakeButton(sc, "Page Tab " + std::to_string(i + 1), pageCaptions[i],
                                  i == 0 ? UI::ButtonStyle::Gold : UI::ButtonStyle::Secondary,
                                  {0.5f, 0}, {300, 100}, {i == 0 ? 170.0f : -170.0f, 190});
        tb->Bind(profile, "OpenTab", i);
        profile->tabs.push_back(&tb->gameObject());
    }
    // The panels are kept as images, so each page gets one. It is made clear, or it would paint
    // the whole page area.
    profile->panels = {speed.page->AddComponent<Image>(), classic.page->AddComponent<Image>()};
    for (auto* p : profile->panels) p->SetColor({0, 0, 0, 0});
    auto* closeSheet = UI::MakeButton(sc, "Close", "بستن", UI::ButtonStyle::Danger, {0.5f, 1},
                                      {360, 130}, {0, -90});
    closeSheet->Bind(profile, "CloseProfile");
    UI::CloseOnBack(sheet, closeSheet);
    profile->Profile = sheet;
    // The sheet first opens on the speed page. Hiding comes after the widgets are handed over, and
    // the pointers stay valid because nothing is destroyed.
    classic.page->SetActive(false);
    sheet->SetActive(false);
    profileButton->Bind(profile, "OpenProfile");

    // Panels the server may show by name.
    auto* panelsRoot = s.CreateRoot("Panels");
    panelsRoot->Stretch();
    panelsRoot->SetSortingOrder(30);
    // The two panels listed below live elsewhere, in the shop tab and under the Profile root, and
    // keep their own place and drawing order.
    auto* pm = panelsRoot->AddComponent<Tools::PanelManager>();
    // The store's news sits over the shop tab's title, not over every tab's controls; it
    // looks like a button, so it is one: it opens the coin packs.
    auto* market =
        UI::Card(shop, "BuyCoinMarket", {0.5f, 0}, {960, 110}, {0, 80}, Palette::Gold, 40);
    UI::Label(&market->gameObject(), "Text", "خرید سکه از بازار فعال است", 44, Palette::Ink)
        ->SetBold(true);
    // Looks the shop up at the moment of the tap, since the shop tab is built only later. If there
    // is no ShopUI then, the tap does nothing.
    market->gameObject().AddComponent<Button>()->onClick.Add([] {
        if (auto* ui = Shop::ShopUI::instance) ui->OpenShopCoin();
    });
    market->gameObject().SetActive(false);
    pm->panels.push_back({"BuyCoinMarket", &market->gameObject(), true, {}, {}});
    pm->panels.push_back({"Profile", sheet, true, {}, {}});
    menu::BuildShopTab(shop, menu, pm);
    market->gameObject().SetAsLastSibling();  // drawn over the shop's title
    menu::BuildWheelPage(s, home, loader);
    menu::BuildWallet(s, home, h, data);
    BuildLeagueEntry(s, home, loader, pm);

    // Each box has a root of its own, so the carousel's mask doesn't clip it and a tab that moves
    // doesn't carry it along.
    UI::BuildMessageBox(s.CreateRoot("Message Box"));
    UI::BuildPopupMessageBox(s.CreateRoot("Popup Message Box"));
    UI::BuildExitMessageBox(s.CreateRoot("Exit Message Box"));
    BuildSignUpPanel(s);
    BuildSettingsCard(s);
    menu::BuildChatTab(s, chat);
    menu::BuildLeaderboardWindow(s, home);

    // The finished loading screen, fading away over the menu.
    auto* still = s.CreateRoot("Loading Image");
    still->Stretch();
    still->SetSortingOrder(200);
    auto* lli = still->AddComponent<Initialize::LoadLoadingImage>();
    lli->image = still->AddComponent<RawImage>();
    // Lets taps through to the menu while the picture is still fading.
    lli->image->SetRaycastTarget(false);
}

}  // namespace scenes
