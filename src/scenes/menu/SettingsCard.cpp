// The menu's settings: the button on the home tab, the settings card (music and
// sound switches, help and contact) that turns over to a card with more help,
// and the help screen with its contact, tutorial, credits and pens-and-coins tabs.
#include "engine/Animator.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "engine/Tweening.h"
#include "scenes/menu/Overlays.h"
#include "social/ContactSettings.h"
#include "social/ContactUsUI.h"
#include "social/Feedback.h"
#include "ui/BackKey.h"
#include "ui/Kit.h"
#include "ui/SettingUI.h"

namespace scenes {
using namespace engine;
namespace Palette = UI::Palette;

namespace {

// clang-format off
// The help texts, a sentence or two a line (the formatter would cut words apart).
const char* kTutorialText =
    "کلاسیک: چهار نفر با هم بازی می‌کنند. هر دور نوبت یک نفر است که از بین چهار حرف یکی را انتخاب کند. "
    "بعد همه برای هر دسته (اسم، فامیل، شهر، اشیا، شغل و…) کلمه‌ای می‌نویسند که با همان حرف شروع شود. "
    "جواب درستی که فقط تو نوشته باشی امتیاز بیشتری از جواب مشترک دارد. "
    "وقتی همه‌ی خانه‌ها را پر کردی می‌توانی دور را تمام کنی.\n\n"
    "کلاسیک ۳۲: مثل کلاسیک است، اما هر جواب همان لحظه داوری می‌شود و می‌بینی درست است یا نه.\n\n"
    "سرعتی: دو نفر با یک حرف و پنج دسته مسابقه می‌دهند. حرف‌ها روی صفحه‌کلید آماده‌اند؛ "
    "هر کس زودتر همه‌ی جواب‌ها را درست بسازد برنده است.\n\n"
    "راهنما: دکمه‌ی راهنما یک حرف از جواب را نشانت می‌دهد و کمی سکه خرج دارد.";

// Text of the help screen's page 3. The compiler joins the pieces into one string, so a piece that
// continues a paragraph keeps its trailing space, and \n\n leaves an empty line between the
// subjects.
const char* kCoinsText =
    "مداد: انرژی بازی است. برای ورود به هر بازی چند مداد لازم است. "
    "مدادها با گذشت زمان خودبه‌خود دوباره پر می‌شوند و با سکه هم می‌توانی مداد بخری.\n\n"
    "سکه: با بازی کردن، چرخاندن گردونه و دیدن ویدیو سکه می‌گیری. "
    "با سکه آواتار و صفحه‌کلید تازه، مداد و راهنما بخر.\n\n"
    "حساب: اگر حسابت را به شماره موبایل وصل کنی، سکه‌ها و آیتم‌هایت روی هر گوشی دیگری هم همراهت می‌ماند.";

const char* kCreditsText =
    "اسم فامیل آنلاین را یک تیم کوچک از دوستداران بازی‌های کلمه‌ای ساخته است: "
    "برنامه‌نویس‌ها، طراح‌ها و کسانی که فهرست کلمه‌ها را با حوصله جمع کرده‌اند.\n\n"
    "قلم بازی وزیرمتن است که با مجوز آزاد منتشر شده.\n\n"
    "از همه‌ی بازیکن‌هایی که با پیشنهادهایشان بازی را بهتر کردند ممنونیم.";
// clang-format on

void State(Animator* a, const std::string& state, std::function<void(Object&)> clip) {
    a->AddState(state, std::move(clip));
}

// A switch row: icon, caption and the switch picture, which is the button.
Image* SwitchRow(Object* card, const std::string& name, const std::string& icon,
                 const std::string& caption, float y, SettingUI* ui, const std::string& action) {
    // y is the distance from the card's top edge to the row's centre, so rows need steps of more
    // than their height of 150: 350 and 520 give 275 to 425 and 445 to 595, a gap of 20.
    auto* row =
        UI::Card(card, name, {0.5f, 0}, {780, 150}, {0, y}, {0.16f, 0.18f, 0.25f, 0.06f}, 40);
    Object* r = &row->gameObject();
    UI::Picture(r, "Icon", icon, {1, 0.5f}, {84, 84}, {-70, 0})->SetColor(Palette::Secondary);
    UI::PlacedLabel(r, "Caption", caption, 48, Palette::Ink, {1, 0.5f}, {400, 90}, {-330, 0},
                    HAlign::Right);
    auto* sw = UI::Picture(r, "Switch", "toggle_on", {0, 0.5f}, {180, 96}, {120, 0});
    sw->SetRaycastTarget(true);
    sw->gameObject().AddComponent<Button>()->Bind(ui, action);
    return sw;
}

// Takes the top edge instead of the centre that PlacedLabel wants, and converts it: top 60 and
// height 1300 give a centre of 710, so the text box spans 60 to 1360 of a page 1440 high.
RtlText* Body(Object* parent, const std::string& text, float top, float height) {
    auto* t = UI::PlacedLabel(parent, "Text", text, 40, Palette::Ink, {0.5f, 0}, {820, height},
                              {0, top + height / 2}, HAlign::Right);
    t->SetWrap(true);
    t->SetAlignment(HAlign::Right, VAlign::Top);
    return t;
}

// The page spans 320 to 1760 (1440 high around 1040), which leaves 30 under the tab buttons that
// end at 290. Pages start hidden; the tab component receives the list of them and opens one by its
// index.
Image* TabPage(Object* screen, const std::string& name) {
    auto* page = UI::Card(screen, name, {0.5f, 0}, {960, 1440}, {0, 1040}, Palette::Card, 48);
    page->gameObject().SetActive(false);
    return page;
}

}  // namespace

// Builds in dependency order: the SettingUI first, since the buttons bind to it, then both cards,
// the help screen, and at last the animator states, whose clips capture the finished objects.
void BuildSettingsCard(Scene& s) {
    Object* canvas = SceneRoot(s, "Canvas");
    Object* home = canvas ? canvas->Find("Tabs/Panel Home") : nullptr;
    // Without the home tab there is no place for the opening button, so nothing at all is created;
    // the menu's Canvas must therefore be built before this call.
    if (!home) return;
    const auto& contact = Social::ContactSettings::Current();

    auto* root = s.CreateRoot("Settings");
    root->Stretch();
    // Above the sign-up root at 45 and under the help root at 55, so help opened from the card
    // covers it.
    root->SetSortingOrder(50);
    // Both components live on the root, which stays active; just its children are switched on and
    // off, so the bound actions and the states remain reachable while the card is hidden.
    auto* ui = root->AddComponent<SettingUI>();
    auto* anim = root->AddComponent<Animator>();
    ui->animator = anim;
    ui->switchOn = UI::Sprite("toggle_on");
    ui->switchOff = UI::Sprite("toggle_off");

    // A round gear beside the online count.
    auto* open = UI::MakeButton(home, "Settings Button", "", UI::ButtonStyle::Gold, {0.5f, 0},
                                {100, 90}, {-280, 1350});
    UI::Picture(&open->gameObject(), "Icon", "icon_settings", {0.5f, 0.5f}, {72, 72}, {0, -4});
    open->Bind(ui, "OpenSetting");

    auto* backdrop = root->AddChild("Dim");
    backdrop->Stretch();
    backdrop->AddComponent<Image>()->SetColor(Palette::Dim);
    backdrop->SetActive(false);
    ui->backdrop = backdrop;

    // The front: the switches and the ways to help.
    auto* front =
        UI::Card(root, "Panel Setting", {0.5f, 0.5f}, {900, 1120}, {0, 0}, Palette::Card, 56);
    Object* f = &front->gameObject();
    f->AddComponent<CanvasGroup>();
    ui->PanelSetting = f;
    UI::Picture(f, "Icon", "icon_settings", {0.5f, 0}, {120, 120}, {0, 95})
        ->SetColor(Palette::Secondary);
    UI::PlacedLabel(f, "Title", "تنظیمات", 60, Palette::Ink, {0.5f, 0}, {800, 100}, {0, 205})
        ->SetBold(true);
    ui->music = SwitchRow(f, "Music", "icon_music", "موسیقی", 350, ui, "DisableEnableMusic");
    ui->sound = SwitchRow(f, "Sound", "icon_sound", "صداها", 520, ui, "DisableEnableSound");
    UI::MakeButton(f, "Tutorial", "آموزش بازی", UI::ButtonStyle::Primary, {0.5f, 0}, {380, 130},
                   {200, 700})
        ->Bind(ui, "Tutorial");
    UI::MakeButton(f, "Contact", "تماس با ما", UI::ButtonStyle::Secondary, {0.5f, 0}, {380, 130},
                   {-200, 700})
        ->Bind(ui, "ContantUs");
    UI::MakeButton(f, "Creators", "سازندگان", UI::ButtonStyle::Secondary, {0.5f, 0}, {380, 130},
                   {200, 850})
        ->Bind(ui, "Creators");
    UI::MakeButton(f, "More Help", "راهنمای بیشتر", UI::ButtonStyle::Gold, {0.5f, 0}, {380, 130},
                   {-200, 850})
        ->Bind(ui, "ShowHelp");
    // One button serves the tap and the back key, so both leave through the same CLoseSetting
    // action.
    auto* closeFront = UI::MakeButton(f, "Close", "بستن", UI::ButtonStyle::Danger, {0.5f, 1},
                                      {380, 130}, {0, -100});
    closeFront->Bind(ui, "CLoseSetting");
    UI::CloseOnBack(f, closeFront);
    f->SetActive(false);

    // The back: more help, reached by turning the card.
    auto* back = UI::Card(root, "Panel More Help", {0.5f, 0.5f}, {900, 1120}, {0, 0},
                          {0.93f, 0.96f, 1.0f, 1}, 56);
    Object* b = &back->gameObject();
    b->AddComponent<CanvasGroup>();
    ui->panelMoreHelp = b;
    UI::Picture(b, "Icon", "icon_info", {0.5f, 0}, {120, 120}, {0, 95})
        ->SetColor(Palette::Secondary);
    UI::PlacedLabel(b, "Title", "راهنمای بیشتر", 60, Palette::Ink, {0.5f, 0}, {800, 100}, {0, 205})
        ->SetBold(true);
    auto* intro = UI::PlacedLabel(
        b, "Text",
        "هر سوالی درباره‌ی حالت‌های بازی، مداد و سکه یا "
        "حساب "
        "کاربری "
        "داری، جوابش اینجاست.",
        42, Palette::SoftInk, {0.5f, 0}, {800, 150}, {0, 330});
    intro->SetWrap(true);
    UI::MakeButton(b, "Modes", "حالت‌های بازی", UI::ButtonStyle::Primary, {0.5f, 0},
                   {620, 130}, {0, 500})
        ->Bind(ui, "Tutorial");
    // Bind takes a single action and this button needs two, hence the lambda. The order matters:
    // Tutorial comes first and OpenTab(3) last, so the pens and coins page is the final choice.
    // Index 3 has to follow the order of the captions below.
    UI::MakeButton(b, "Pens And Coins", "مداد و سکه", UI::ButtonStyle::Gold, {0.5f, 0}, {620, 130},
                   {0, 650})
        ->onClick.Add([ui] {
            ui->Tutorial();
            ui->OpenTab(3);
        });
    UI::MakeButton(b, "Web Tutorial", "آموزش در وب‌سایت", UI::ButtonStyle::Secondary,
                   {0.5f, 0}, {620, 130}, {0, 800})
        ->Bind(ui, "OpenTutorial", contact.webSite);
    // Here back means one side back, not out: this button and the back key repeat OpenSetting, the
    // action of the gear, while Close beside it leaves the settings.
    auto* turnBack = UI::MakeButton(b, "Back", "برگشت", UI::ButtonStyle::Secondary, {0.5f, 1},
                                    {380, 130}, {200, -100});
    turnBack->Bind(ui, "OpenSetting");
    UI::CloseOnBack(b, turnBack);
    UI::MakeButton(b, "Close", "بستن", UI::ButtonStyle::Danger, {0.5f, 1}, {380, 130}, {-200, -100})
        ->Bind(ui, "CLoseSetting");
    b->SetActive(false);

    // The help screen over the cards, with a tab per subject.
    auto* helpRoot = s.CreateRoot("Help");
    helpRoot->Stretch();
    helpRoot->SetSortingOrder(55);
    auto* screen = helpRoot->AddChild("Panel Help");
    screen->Stretch();
    screen->AddComponent<Image>()->SetPicture(UI::Sprite("background_menu"));
    auto* tabs = screen->AddComponent<CuHCUI>();
    auto* contactUs = screen->AddComponent<ContactUsUI>();
    UI::PlacedLabel(screen, "Title", "راهنما و پشتیبانی", 64, Palette::White, {0.5f, 0}, {900, 110},
                    {0, 110})
        ->SetBold(true);
    // The position in this array is the page number used below: 0 contact, 1 tutorial, 2 credits,
    // 3 pens and coins. The loop's 4, the pages filled by index and the OpenTab(3) above must
    // change with it.
    const char* captions[4] = {"تماس با ما", "آموزش", "سازندگان", "مداد و سکه"};
    std::vector<Image*> pages;
    std::vector<Image*> faces;
    // x falls by 250 a tab: 375, 125, -125, -375. With buttons 240 wide that leaves gaps of 10.
    for (int i = 0; i < 4; ++i) {
        // Right to left: the first tab sits on the right.
        auto* t = UI::MakeButton(screen, "Tab " + std::to_string(i), captions[i],
                                 i == 0 ? UI::ButtonStyle::Gold : UI::ButtonStyle::Secondary,
                                 {0.5f, 0}, {240, 110}, {375.0f - 250.0f * i, 235});
        t->Bind(tabs, "OpenTab", i);
        faces.push_back(t->gameObject().GetComponent<Image>());
        pages.push_back(TabPage(screen, "Page " + std::to_string(i)));
    }
    tabs->panels = pages;
    // The lambda copies the vector, since the local one is gone when this function returns; the
    // images it points to belong to the tab buttons. With open = 2, button 2 gets the gold picture
    // and the other three the secondary one.
    tabs->onOpen = [faces](int open) {
        for (int i = 0; i < static_cast<int>(faces.size()); ++i)
            faces[i]->SetPicture(UI::Sprite(i == open ? "button_gold" : "button_secondary"));
    };

    // Contact: the feedback form and the links.
    Object* c = &pages[0]->gameObject();
    Body(c,
         "نظر، پیشنهاد یا مشکلی داری؟ برامون بنویس؛ همه‌ی "
         "پیام‌ها "
         "را "
         "می‌خوانیم.",
         60, 130);
    auto* frame = UI::Card(c, "Feedback Frame", {0.5f, 0}, {820, 520}, {0, 480},
                           {0.16f, 0.18f, 0.25f, 0.07f}, 30);
    auto* inputObj = frame->gameObject().AddChild("Input");
    inputObj->Stretch(10, 20, 10, 20);
    auto* input = inputObj->AddComponent<InputField>();
    input->SetMultiLine(true);
    input->SetPlaceholder("متن پیامت را اینجا بنویس…");
    input->SetCharacterLimit(1000);
    input->SetFontSize(42);
    auto* feedback = c->AddComponent<Feedback>();
    feedback->from = "Setting";
    feedback->textFeedBackInputField = input;
    feedback->textFeedBackFrame = frame;
    feedback->sendButton = UI::MakeButton(c, "Send", "ارسال پیام", UI::ButtonStyle::Primary,
                                          {0.5f, 0}, {620, 130}, {0, 840});
    feedback->sendButton->Bind(feedback, "SendFeedback");
    UI::MakeButton(c, "Email", "ایمیل پشتیبانی", UI::ButtonStyle::Secondary, {0.5f, 0}, {400, 120},
                   {210, 1000})
        ->Bind(contactUs, "OpenEmail");
    UI::MakeButton(c, "Web Site", "وب‌سایت بازی", UI::ButtonStyle::Secondary, {0.5f, 0},
                   {400, 120}, {-210, 1000})
        ->Bind(contactUs, "OpenUrl", contact.webSite);
    Body(&pages[1]->gameObject(), kTutorialText, 60, 1300);
    // The credits box ends at 760, and the emblem, 420 high around a point 330 above the page's
    // bottom, spans 900 to 1320, so the two stay apart.
    Body(&pages[2]->gameObject(), kCreditsText, 60, 700);
    UI::Picture(&pages[2]->gameObject(), "Emblem", "emblem", {0.5f, 1}, {420, 420}, {0, -330});
    Body(&pages[3]->gameObject(), kCoinsText, 60, 1100);
    auto* closeHelp = UI::MakeButton(screen, "Close", "بستن", UI::ButtonStyle::Danger, {0.5f, 1},
                                     {420, 130}, {0, -70});
    closeHelp->Bind(ui, "HideHelp");
    UI::CloseOnBack(screen, closeHelp);
    screen->SetActive(false);
    // This callback links the SettingUI to the tabs, which sit under another root; the captured
    // pointer needs the Help root to live as long as the settings.
    ui->openHelpTab = [tabs](int i) { tabs->OpenTab(i); };

    // What the named states look like.
    State(anim, "Settings_Pop", [f, backdrop](Object&) {
        // The scale is set back to 0.85 before each run, so a repeated opening starts from the
        // same size. OutBack goes a little past 1 and then settles, which makes the pop. Just the
        // front card is scaled, not its back.
        f->SetLocalScale({0.85f, 0.85f});
        TweenScale(*f, {1, 1}, {.duration = 0.28, .ease = Ease::OutBack});
        if (auto* dim = backdrop->GetComponent<Image>()) {
            dim->SetAlpha(0);
            TweenAlpha(*dim, Palette::Dim.a, {.duration = 0.2});
        }
    });
    State(anim, "Close_Settings", nullptr);
    State(anim, "Menu_Settings", [screen](Object&) {
        // Activation and the jump to 1920 happen before the tween, so the screen enters from
        // below: y grows downwards, and the screen rises from 1920 to 0.
        screen->SetActive(true);
        screen->SetAnchoredPosition({0, 1920});
        TweenAnchoredPosition(*screen, {0, 0}, {.duration = 0.3, .ease = Ease::OutQuad});
    });
    State(anim, "Menu_Settings_Close", [screen](Object&) {
        // The screen is hidden in onComplete and not at once, or the slide would be unseen. Its
        // position then returns to 0, so the hidden screen rests where it was first built.
        TweenAnchoredPosition(*screen, {0, 1920},
                              {.duration = 0.25, .ease = Ease::InQuad, .onComplete = [screen] {
                                   screen->SetActive(false);
                                   screen->SetAnchoredPosition({0, 0});
                               }});
    });
}

}  // namespace scenes
