// The gallery: the presentation framework on one screen — the three message boxes,
// the roulette seats, the waiting-screen slots and the sound switches — with buttons
// (and driver operations) that post messages. The place to look at them.
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "engine/Object.h"
#include "game/classic/AvatarNostaloji.h"
#include "scenes/Scenes.h"
#include "ui/ExitMessageBox.h"
#include "ui/GameSetting.h"
#include "ui/Kit.h"
#include "ui/MessageBox.h"
#include "ui/PanelManager.h"
#include "ui/PopupMessageBox.h"
#include "ui/PreMatchLoadingAvatar.h"
#include "ui/SoundManager.h"
#include "ui/SpriteManager.h"

namespace scenes {
using namespace engine;
using UI::ButtonStyle;
namespace Palette = UI::Palette;

namespace {

using MType = Tools::MessageBox::MessageType;

// Shows a switch's state with the on/off pictures; reads the store each frame.
class SwitchView : public Component {
  public:
    // Must be set before the first Update, which uses it without a check. addSwitch fills it right
    // after adding the component.
    Image* face = nullptr;
    bool music = false;

  protected:
    void Update() override {
        // The stores hold "muted" flags, so they are inverted to get "on". Reading them again each
        // frame keeps the picture right when the setting is changed elsewhere, such as by the
        // music icon at the top of the screen.
        bool on = music ? !Manager::SoundManager::MuteMusic() : !Manager::SoundManager::MuteSfx();
        face->SetPicture(UI::Sprite(on ? "toggle_on" : "toggle_off"));
    }
};

// Click sound for the buttons. A plain function can be passed straight to onClick, and it stays
// silent when there is no sound manager.
void Blob() {
    if (auto* sm = Manager::SoundManager::Instance) sm->PlaySfx("Blob");
}

// Holds the gallery's actions and the objects they act on. Awake registers the actions by name,
// and the buttons find them by the same strings. BuildGallery fills slots and seats after adding
// the component, and must do so before Start reads them.
class GalleryController : public Component {
  public:
    std::vector<Avatar::PreMatchLoadingAvatar*> slots;
    std::vector<UI::AvatarNostaloji*> seats;
    Text* status = nullptr;

  protected:
    void Awake() override {
        auto op = [this](const char* name, std::function<void()> f) {
            RegisterAction(name, std::move(f));
        };
        op("PostNormal", [] {
            if (auto* mb = Tools::MessageBox::Instance)
                mb->ShowMessage("به بازی اسم فامیل خوش اومدی! هر دور یه حرف داریم و کلی دسته.",
                                MType::Normal);
        });
        op("PostAlert", [] {
            if (auto* mb = Tools::MessageBox::Instance)
                mb->ShowMessage(
                    "برای دسترسی به حادقسون باید 5 بار مسابقه تا به تا ببری. سخته ولی ارزششو داره!",
                    MType::Alert);
        });
        op("PostThree", [] {
            // Three messages are posted at once, without waiting for any to be closed, to show how
            // the box handles several in a row. The text of the second says it appears after the
            // first is dismissed.
            auto* mb = Tools::MessageBox::Instance;
            if (!mb) return;
            mb->ShowMessage("پیام اول از سه پیام", MType::Normal);
            mb->ShowMessage("پیام دوم: بعد از بستن اولی می‌آید",
                            MType::Normal);
            mb->ShowMessage("پیام سوم و آخر", MType::Alert);
        });
        op("PostForced", [] {
            if (auto* mb = Tools::MessageBox::Instance)
                mb->ShowMessage(3, "این پیام تا ۳ ثانیه بسته نمی‌شود.",
                                MType::Alert, "فهمیدم", nullptr, true, true);
        });
        op("PostPopup", [] {
            if (auto* pb = Tools::PopupMessageBox::Instance)
                pb->ShowMessage("۲۵ سکه به حسابت اضافه شد!",
                                Tools::PopupMessageBox::MessageType::Normal);
        });
        op("PostExit", [] {
            auto* eb = Tools::ExitMessageBox::Instance;
            // Ignores the press while the box is already open. The flag is cleared before the
            // message is shown, so a second press ends up here and returns.
            if (!eb || !eb->isHiding) return;
            eb->isHiding = false;
            eb->ShowMessage("جدی؟ می خوای از بازی خارج بشی؟؟ اینطوری میبازیاااا", false);
        });
        op("SeatNext", [this] { SeatNext(); });
        op("Respin", [this] { Respin(); });
        op("NextTurn", [this] { NextTurn(); });
    }
    void Start() override {
        // Seat 0 is the local player: no spinning, the own avatar at once.
        if (!slots.empty()) {
            slots[0]->ForceSetAvatar(0);
            slots[0]->SetNickName("شما");
            slots[0]->DisableAnimation();
        }
        // Starts at 1, because slot 0 has just been given its final avatar and must not spin.
        for (size_t i = 1; i < slots.size(); ++i) slots[i]->Run();
    }

  private:
    // Seats one opponent per press, in the first slot after the player's whose stop flag is not
    // set. Slot 1 gets avatar 9, slot 2 gets 17 and slot 3 gets 21; the modulo would repeat these
    // for further slots. When all of them have stopped, the press does nothing.
    void SeatNext() {
        static const int avatars[] = {9, 17, 21};
        static const char* names[] = {"شیرِ جنگل", "مریم", "ربات ۲۱"};
        for (size_t i = 1; i < slots.size(); ++i)
            if (!slots[i]->stop) {
                slots[i]->SetAvatar(avatars[(i - 1) % 3]);
                slots[i]->SetNickName(names[(i - 1) % 3]);
                return;
            }
    }
    void Respin() {
        for (size_t i = 1; i < slots.size(); ++i) slots[i]->Run();
    }
    void NextTurn() {
        // Besides having nothing to select, an empty list would make the modulo below divide by
        // zero.
        if (seats.empty()) return;
        turn_ = (turn_ + 1) % static_cast<int>(seats.size());
        // Setting all the seats, not just the old and the new one, leaves exactly one selected
        // whatever the state was before. With four seats the turn goes from 3 back to 0.
        for (int i = 0; i < static_cast<int>(seats.size()); ++i) seats[i]->SetSelect(i == turn_);
    }
    // Has to agree with the seat that BuildGallery selects at the start, which is seat 0, so that
    // the first press moves on to seat 1.
    int turn_ = 0;
};

// top is the upper edge, while the card is placed by its centre, hence the added half height. The
// roulette section with top 180 and height 400 is centred at 380 and ends at 580, which leaves 30
// before the next one at 610.
Object* Section(Object* canvas, const std::string& name, const std::string& title, float top,
                float height) {
    auto* card = UI::Card(canvas, name, {0.5f, 0}, {1010, height}, {0, top + height / 2},
                          {1, 1, 1, 0.14f}, 44);
    UI::PlacedLabel(&card->gameObject(), "Title", title, 44, Palette::White, {1, 0}, {700, 80},
                    {-380, 52}, HAlign::Right)
        ->SetBold(true);
    return &card->gameObject();
}

UI::AvatarNostaloji* RouletteSeat(Object* parent, int i, int avatarId, const std::string& name) {
    auto* o = parent->AddChild("Seat " + std::to_string(i + 1));
    // Right to left: seat 1 is the rightmost.
    o->Place({0.5f, 0}, {220, 290}, {370.0f - 246.0f * i, 250});
    auto* seat = o->AddComponent<UI::AvatarNostaloji>();
    auto* pic = UI::Picture(o, "Avatar", avatarId, {0.5f, 0}, {200, 200}, {0, 100});
    auto* sel = UI::Picture(o, "Selected", "avatar_select", {0.5f, 0}, {236, 236}, {0, 100});
    auto* dis = UI::Picture(o, "Disabled", "avatar_disable", {0.5f, 0}, {200, 200}, {0, 100});
    auto* label =
        UI::PlacedLabel(o, "Name", "", 38, Palette::White, {0.5f, 1}, {240, 60}, {0, -20});
    seat->avatarImage = pic;
    seat->selectImage = &sel->gameObject();
    seat->disableImage = &dis->gameObject();
    seat->text = label;
    // Name and avatar are set once the seat has its label and pictures, as these calls need
    // somewhere to show them.
    seat->SetNickName(name);
    seat->SetAvatarId(avatarId);
    seat->SetSelect(false);
    seat->SetDisable(false);
    return seat;
}

Avatar::PreMatchLoadingAvatar* WaitingSlot(Object* parent, int i) {
    auto* o = parent->AddChild("Slot " + std::to_string(i + 1));
    o->Place({0.5f, 0}, {236, 300}, {370.0f - 246.0f * i, 260});
    auto* frame =
        UI::Card(o, "Frame", {0.5f, 0}, {236, 236}, {0, 118}, {0.16f, 0.18f, 0.36f, 1}, 40);
    auto* window = frame->gameObject().AddChild("Window");
    window->Place({0.5f, 0.5f}, {212, 212});
    // Clips the strip and the final picture to the window, so that whatever lies outside the 212
    // square is not seen.
    window->AddComponent<Mask>();
    auto* stripObj = window->AddChild("Strip");
    stripObj->Place({0.5f, 0.5f}, {212, 212});
    auto* strip = stripObj->AddComponent<RawImage>();
    strip->SetTexture(UI::Sprite("roulette_strip"));
    strip->SetUvRect({0, 0, 1, 0.2f});  // one cell of five
    auto* finalObj = window->AddChild("Final");
    // Waits exactly one window height above the visible square, where the mask hides it, ready to
    // come into view when the avatar is known.
    finalObj->Place({0.5f, 0.5f}, {212, 212}, {0, -212});
    auto* finalImg = finalObj->AddComponent<Image>();
    finalImg->SetSprite(0);
    auto* label =
        UI::PlacedLabel(o, "Name", "", 36, Palette::White, {0.5f, 1}, {240, 56}, {0, -14});

    auto* slot = o->AddComponent<Avatar::PreMatchLoadingAvatar>();
    slot->img = strip;
    slot->finalImage = finalImg;
    slot->nickName = label;
    slot->randomNames = {"سارا", "علی", "نگار", "امیر", "پارسا", "مهسا", "رضا", "یلدا"};
    slot->speedOfRandomNamesChanging = 0.3f;
    // Each slot is a little faster than the one before, with 3.2, 3.6, 4.0 and 4.4, so the strips
    // do not turn in step.
    slot->scrollSpeed = 3.2f + 0.4f * static_cast<float>(i);
    slot->scrollSlowSpeed = 0.7f;
    slot->slowDownFactor = 2.5f;
    slot->imageChangeSpeed = 700;
    return slot;
}

}  // namespace

void BuildGallery(Scene& s) {
    const std::string& assets = CurrentConfig().assetsDir;
    // Comes before any picture is built, because the UI::Sprite calls below need the installed
    // sprites.
    Manager::SpriteManager::Install(assets);

    auto* sound = s.CreateRoot("Sound Manager");
    auto* sm = sound->AddComponent<Manager::SoundManager>();
    sm->LoadTables(assets);

    auto* canvas = s.CreateRoot("Canvas");
    canvas->Stretch();
    auto* bg = canvas->AddComponent<Image>();
    bg->SetPicture(UI::Sprite("background_menu"));
    bg->SetColor({0.85f, 0.85f, 0.95f, 1});

    UI::PlacedLabel(canvas, "Title", "گالری رابط بازی", 76, Palette::White, {0.5f, 0}, {900, 120},
                    {0, 95})
        ->SetBold(true);

    // Music switch: the icon is half transparent while music is muted.
    auto* musicBtn = UI::Card(canvas, "Music", {0, 0}, {120, 120}, {90, 95}, {1, 1, 1, 0.18f}, 60);
    auto* musicIcon =
        UI::Picture(&musicBtn->gameObject(), "Icon", "icon_music", {0.5f, 0.5f}, {80, 80}, {0, 0});
    // One setting object serves both the icon here and the music switch further down, so the two
    // controls change the same state.
    auto* setting = musicBtn->gameObject().AddComponent<Manager::GameSetting>();
    setting->music = musicIcon;
    musicBtn->gameObject().AddComponent<Button>()->Bind(setting, "DisableEnableMusic");

    auto* ctlObj = canvas->AddChild("Gallery");
    ctlObj->Stretch();
    auto* ctl = ctlObj->AddComponent<GalleryController>();

    auto* roulette = Section(canvas, "Roulette", "نوبت انتخاب حرف", 180, 400);
    const char* names[] = {"شما", "سارا", "علی", "نگار"};
    const int ids[] = {0, 1, 2, 17};
    for (int i = 0; i < 4; ++i) ctl->seats.push_back(RouletteSeat(roulette, i, ids[i], names[i]));
    // Seat 0 starts with the turn and seat 3 starts disabled, so that both special looks can be
    // seen at once.
    ctl->seats[0]->SetSelect(true);
    ctl->seats[3]->SetDisable(true);

    auto* waiting = Section(canvas, "Waiting", "در انتظار حریف", 610, 420);
    for (int i = 0; i < 4; ++i) ctl->slots.push_back(WaitingSlot(waiting, i));

    auto* buttons = Section(canvas, "Buttons", "پیام‌ها", 1060, 830);
    struct B {
        const char* name;
        const char* caption;
        ButtonStyle style;
        // Must be one of the names registered in GalleryController::Awake, since the button is
        // bound by this string.
        const char* action;
    };
    const B list[] = {
        {"Normal", "پیام ساده", ButtonStyle::Primary, "PostNormal"},
        {"Alert", "پیام هشدار", ButtonStyle::Danger, "PostAlert"},
        {"Three", "سه پیام پشت هم", ButtonStyle::Secondary, "PostThree"},
        {"Forced", "پیام اجباری", ButtonStyle::Gold, "PostForced"},
        {"Popup", "اعلان کوتاه", ButtonStyle::Secondary, "PostPopup"},
        {"Exit", "پرسش خروج", ButtonStyle::Danger, "PostExit"},
        {"Seat", "آمدن حریف", ButtonStyle::Primary, "SeatNext"},
        {"Respin", "چرخش دوباره", ButtonStyle::Gold, "Respin"},
    };
    for (int i = 0; i < 8; ++i) {
        float x = (i % 2 == 0) ? 235.0f : -235.0f;  // right column first
        // Integer division puts two buttons on each row. Button 5, for example, is in row 2 and
        // the left column, at x -235 and y 480. The last row is centred at 630 and ends at 700,
        // just above the switches, which start at 705.
        float y = 180.0f + 150.0f * static_cast<float>(i / 2);
        auto* b = UI::MakeButton(buttons, list[i].name, list[i].caption, list[i].style, {0.5f, 0},
                                 {440, 140}, {x, y});
        // The sound and the bound action are attached separately, so a press triggers both.
        b->onClick.Add(Blob);
        b->Bind(ctl, list[i].action);
    }
    // The two sound switches, as the settings screen has them.
    auto addSwitch = [&](const std::string& name, const std::string& caption, float x, bool music) {
        auto* row = buttons->AddChild(name);
        row->Place({0.5f, 0}, {440, 110}, {x, 760});
        UI::PlacedLabel(row, "Caption", caption, 44, Palette::White, {1, 0.5f}, {260, 100},
                        {-130, 0}, HAlign::Right);
        auto* face = UI::Picture(row, "Switch", "toggle_off", {0, 0.5f}, {160, 80}, {90, 0});
        // The button sits on the picture's own object, so the picture has to receive the taps.
        face->SetRaycastTarget(true);
        auto* view = row->AddComponent<SwitchView>();
        view->face = face;
        view->music = music;
        auto* b = face->gameObject().AddComponent<Button>();
        if (music)
            b->Bind(setting, "DisableEnableMusic");
        else
            b->onClick.Add([] {
                if (auto* sm = Manager::SoundManager::Instance) sm->MuteUnmuteSfx("Blob");
            });
    };
    addSwitch("Music Switch", "موسیقی", 235, true);
    addSwitch("Sound Switch", "صداها", -235, false);
    auto* turn = UI::MakeButton(roulette, "Turn", "نوبت بعدی", ButtonStyle::Secondary, {0, 0},
                                {240, 84}, {150, 52});
    turn->onClick.Add(Blob);
    turn->Bind(ctl, "NextTurn");

    // A panel table with the sections, so the driver can show and hide them by name.
    auto* panels = canvas->AddComponent<Tools::PanelManager>();
    // Just these two sections are registered. The section with the buttons is not in the table, so
    // it cannot be hidden by name.
    panels->panels.push_back({"Roulette", roulette, false, {}, {}});
    panels->panels.push_back({"Waiting", waiting, false, {}, {}});

    // The Post actions reach these boxes through their Instance pointers and do nothing without
    // them. Each box gets a root of its own, apart from the canvas with the sections.
    UI::BuildMessageBox(s.CreateRoot("Message Box"));
    UI::BuildPopupMessageBox(s.CreateRoot("Popup Message Box"));
    UI::BuildExitMessageBox(s.CreateRoot("Exit Message Box"));
}

}  // namespace scenes
