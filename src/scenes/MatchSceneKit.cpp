/*
 * Builds the parts that match scenes share: canvas and managers, panels, popups, score rows,
 * letter fields, keyboards, result cards and small tweens. A scene usually begins with StartMatch,
 * hangs its panels on the returned canvas and calls Panels once they exist, since that step looks
 * them up by name. Most builders create objects under a given parent and store pointers to the new
 * widgets in the manager passed in, so game code can fill them later. Buttons reach their targets
 * by action name, so the strings used in Bind must match registered actions. The order in which
 * items are pushed into the managers' lists is their index.
 */
#include "scenes/MatchSceneKit.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "account/ProfileUI.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "game/EndLevel.h"
#include "game/FindOpponent.h"
#include "game/ModeManager.h"
#include "game/ScoreboardItem.h"
#include "game/UpdateHintText.h"
#include "input/GameUi.h"
#include "input/KeyInput.h"
#include "input/KeyboardManager.h"
#include "input/KeyboardPushed.h"
#include "input/PhysicalKeys.h"
#include "scenes/Scenes.h"
#include "ui/BackKey.h"
#include "ui/ExitMessageBox.h"
#include "ui/MessageBox.h"
#include "ui/PanelManager.h"
#include "ui/PopupMessageBox.h"
#include "ui/SoundManager.h"
#include "ui/SpriteManager.h"

namespace scenes::kit {

namespace {

// Accepts exactly "#RRGGBB"; another length or a missing '#' gives the fallback. v(i) reads the
// two hex digits at i and scales them to 0..1, so "#FF8000" becomes 1, 128 / 255 = 0.50 and 0,
// with alpha fixed at 1.
Color Hex(const std::string& h, Color fallback) {
    if (h.size() != 7 || h[0] != '#') return fallback;
    auto v = [&](int i) {
        return static_cast<float>(std::stoi(h.substr(i, 2), nullptr, 16)) / 255;
    };
    return {v(1), v(3), v(5), 1};
}

// Key label colours of a skin from the assets manifest (up state).
Color KeyLabelColour(int id) {
    // The static makes the manifest load once, on the first call, and later calls reuse the
    // result. Parsing runs with exceptions off, so a missing or malformed file yields a non-object
    // and ends as an empty table, which sends every skin to the Ink fallback.
    static nlohmann::json labels = [] {
        std::ifstream in(CurrentConfig().assetsDir + "/manifest.json");
        auto j = nlohmann::json::parse(in, nullptr, false);
        return j.is_object() && j.contains("keyLabels") ? j["keyLabels"] : nlohmann::json::object();
    }();
    const std::string key = std::to_string(id);
    // Each level is checked before it is read, because operator[] on a non-const json object would
    // insert missing keys and get<std::string>() throws on a value that is not a string.
    if (labels.contains(key) && labels[key].contains("up") && labels[key]["up"].is_string())
        return Hex(labels[key]["up"].get<std::string>(), Palette::Ink);
    return Palette::Ink;
}

// A button that swaps its picture while held.
class HeldButton : public Button {
  public:
    // The KeyboardPushed component is looked up at press time, so it may be added before or after
    // this button, but it must sit on the same object. Without it this behaves as a plain Button.
    void OnPointerDown(Vec2 p) override {
        if (auto* k = gameObject().GetComponent<UI::Input::KeyboardPushed>()) k->Down();
        Button::OnPointerDown(p);
    }
    void OnPointerUp(Vec2 p) override {
        if (auto* k = gameObject().GetComponent<UI::Input::KeyboardPushed>()) k->Up();
        Button::OnPointerUp(p);
    }
};

constexpr Color kSheet{1.0f, 0.99f, 0.96f, 0.97f};

}  // namespace

// These names are the contract with Bind: a button bound to this component names one of them as a
// string. "Open" and "Close" take the panel name as the bound argument, while "BackToMenu" takes
// none.
void SceneActions::Awake() {
    RegisterAction("Open", std::function<void(const std::string&)>(
                               [](const std::string& p) { Manager::Game::GameUi::ShowPanel(p); }));
    RegisterAction("Close", std::function<void(const std::string&)>(
                                [](const std::string& p) { Manager::Game::GameUi::HidePanel(p); }));
    RegisterAction("BackToMenu",
                   std::function<void()>([] { Manager::Game::GameUi::LoadScene("Menu"); }));
}

Object* MatchCanvas(Scene& s) {
    const std::string& assets = CurrentConfig().assetsDir;
    // Installed before anything else so that the sprite tables are set up by the time the
    // background picture is looked up below.
    Manager::SpriteManager::Install(assets);
    // The sound manager is created only when no instance exists yet, so building another match
    // scene while one is alive does not add a second one or reload its tables.
    if (!Manager::SoundManager::Instance) {
        auto* sound = s.CreateRoot("Sound Manager");
        sound->AddComponent<Manager::SoundManager>()->LoadTables(assets);
    }
    WireGameUi();
    auto* canvas = s.CreateRoot("Canvas");
    canvas->Stretch();
    canvas->AddComponent<Image>()->SetPicture(UI::Sprite("background_game"));
    return canvas;
}

void BuildMessageBoxes(Scene& s) {
    // The three boxes get their own roots instead of living under the canvas, so hiding or
    // reordering the canvas panels does not touch them.
    UI::BuildMessageBox(s.CreateRoot("Message Box"));
    UI::BuildPopupMessageBox(s.CreateRoot("Popup Message Box"));
    UI::BuildExitMessageBox(s.CreateRoot("Exit Message Box"));
}

Object* Managers(Object* canvas) {
    auto* managers = canvas->AddChild("Managers");
    managers->Stretch();
    managers->AddComponent<SceneActions>();
    return managers;
}

// The veil is optional: a null pointer skips it and leaves r.veil at its default. When given, it
// is created straight after the canvas, so panels added later are later siblings than it.
MatchRoots StartMatch(Scene& s, const Color* veil) {
    MatchRoots r;
    r.canvas = MatchCanvas(s);
    if (veil) {
        r.veil = FullPanel(r.canvas, "Theme");
        auto* img = r.veil->AddComponent<Image>();
        img->SetColor(*veil);
        // The veil covers the full canvas, so it must not take part in hit testing or it could
        // swallow taps meant for what lies behind it.
        img->SetRaycastTarget(false);
    }
    r.managers = Managers(r.canvas);
    // Relies on Managers having just added SceneActions to that object; the component is fetched
    // rather than returned by it.
    r.actions = r.managers->GetComponent<SceneActions>();
    return r;
}

// Call this after the panels are built. Names in `hidden` and `onTop` are dereferenced straight
// from Find, so each must already exist under the canvas.
Tools::PanelManager* Panels(Object* canvas, std::initializer_list<const char*> names,
                            std::initializer_list<const char*> hidden,
                            std::initializer_list<const char*> onTop) {
    auto* panels = canvas->AddComponent<Tools::PanelManager>();
    for (const char* n : names) panels->panels.push_back({n, canvas->Find(n), false, {}, {}});
    for (const char* n : hidden) canvas->Find(n)->SetActive(false);
    // Each call moves its panel to the end of the sibling list, so the last name given ends up
    // frontmost: {"A", "B"} leaves B after A.
    for (const char* n : onTop) canvas->Find(n)->SetAsLastSibling();
    return panels;
}

// Positions are centres, so height / 2 puts the strip flush with the panel's top: a height of 190
// is centred at 95 and covers 0 to 190.
Object* Header(Object* panel, float height, Color color) {
    return &UI::Card(panel, "Header", {0.5f, 0}, {1080, height}, {0, height / 2}, color, 0)
                ->gameObject();
}

Object* ClockRing(Object* header, Vec2 anchor, float size, Vec2 pos) {
    auto* clock = header->AddChild("Clock");
    clock->Place(anchor, {size, size}, pos);
    clock->AddComponent<Image>()->SetPicture(UI::Sprite("timer_ring"));
    return clock;
}

Object* ActionBar(Object* panel, float height, float top) {
    auto* bar = panel->AddChild("Actions");
    // The caller passes the bar's top edge and this turns it into a centre: height 100 with top
    // 1280 gives 1330.
    bar->Place({0.5f, 0}, {1080, height}, {0, top + height / 2});
    return bar;
}

// The mode must have registered "UseHint". The UpdateHintText component sits on the button and is
// given the button's own caption as its text, so the label set above is only the initial one.
Button* HintButton(Object* bar, Component* mode, SerializedData::GameMode gameMode, Vec2 size,
                   float x, bool classic32) {
    auto* hint = UI::MakeButton(bar, "Hint", "راهنما", ButtonStyle::Gold, {1, 0.5f}, size, {x, 0});
    hint->Bind(mode, "UseHint");
    auto* hintText = hint->gameObject().AddComponent<UI::Hint::UpdateHintText>();
    hintText->gameMode = gameMode;
    hintText->classic32 = classic32;
    hintText->text = UI::Caption(hint);
    return hint;
}

Arrows ArrowButtons(Object* bar, Vec2 size, float downX, float upX) {
    Arrows a;
    a.down = IconButton(bar, "Down", "icon_arrow_down", ButtonStyle::Secondary, {0, 0.5f}, size,
                        {downX, 0});
    a.up =
        IconButton(bar, "Up", "icon_arrow_up", ButtonStyle::Secondary, {0, 0.5f}, size, {upX, 0});
    return a;
}

Object* KeyboardPanel(Object* panel, Object* managers, Manager::Game::Input::InputsManager* im,
                      Arrows arrows, const std::function<UI::Input::InputKeyboard*(Object*)>& make,
                      bool oneTimeKey) {
    auto* area = panel->AddChild("Keyboard");
    // Anchored to the bottom edge with its centre 265 up, half of 530, so the area rests exactly
    // on the bottom of the panel.
    area->Place({0.5f, 1}, {1080, 530}, {0, -265});
    // The keyboard manager goes on the managers object, not on the area, so it does not depend on
    // the keyboard area being active.
    auto* km = managers->AddComponent<Manager::Game::KeyboardManager>();
    BuildKeyboards(area, km, im, arrows.up, arrows.down, make, oneTimeKey);
    return area;
}

// The component is given the on-screen buttons themselves, so both have to exist before this call.
void PhysicalKeys(Object* panel, Button* next, Button* backspace) {
    auto* keys = panel->AddComponent<UI::Input::PhysicalKeys>();
    keys->backspace = backspace;
    keys->next = next;
}

// Returns the card so that callers can add content to it; the dimmed full-screen panel that
// carries the name is its parent.
Object* PopupCard(Object* canvas, const std::string& name, float height) {
    auto* panel = FullPanel(canvas, name);
    Dim(panel);
    Object* c = &UI::Card(panel, "Card", {0.5f, 0.5f}, {900, height}, {0, 0}, Palette::Card, 56)
                     ->gameObject();
    c->AddComponent<UI::PopIn>();
    return c;
}

void ResumeAndLeave(Object* card, SceneActions* actions, Component* mode, float resumeY,
                    float leaveY) {
    auto* resume = UI::MakeButton(card, "Resume", "ادامه‌ی بازی", ButtonStyle::Primary,
                                  {0.5f, 0}, {600, 140}, {0, resumeY});
    // The panel name is fixed here, so the card has to come from a popup named "PopUp Menu"; with
    // another name Resume would close the wrong panel or none.
    resume->Bind(actions, "Close", std::string("PopUp Menu"));
    // Ties the back key for this popup to Resume. The overlay is the card's parent because that is
    // the object that covers the screen.
    UI::CloseOnBack(card->Parent(), resume);
    auto* leave = UI::MakeButton(card, "Leave", "خروج از بازی", ButtonStyle::Danger, {0.5f, 0},
                                 {600, 140}, {0, leaveY});
    // Leaving is sent to the mode rather than to the scene actions, so the mode can ask for
    // confirmation through its exit box instead of loading the menu at once.
    leave->Bind(mode, "ShowExitMessageBox");
}

void EndThumb(Object* page, Manager::Game::EndLevel* end, const std::string& icon, float size,
              float y) {
    auto* thumb = UI::Picture(page, "Thumb", icon, {0.5f, 0}, {size, size}, {0, y});
    thumb->SetColor(Palette::Gold);
    end->thumb = thumb;
}

Text* EndRank(Object* page, Manager::Game::EndLevel* end, float fontSize, Color color, Vec2 box,
              float y) {
    auto* rank = UI::PlacedLabel(page, "Rank", "", fontSize, color, {0.5f, 0}, box, {0, y});
    rank->SetBold(true);
    end->rank = rank;
    return rank;
}

// Sits on the parent's bottom edge, so a negative pos.y moves it up: height 140 at y = -120 spans
// 50 to 190 above the edge. The button is also registered as the back-key button of `overlay`.
Button* FootButton(Object* parent, const std::string& name, const std::string& label,
                   ButtonStyle style, Vec2 size, Vec2 pos, Component* target,
                   const std::string& action, Object* overlay, const ActionArg& arg) {
    auto* b = UI::MakeButton(parent, name, label, style, {0.5f, 1}, size, pos);
    b->Bind(target, action, arg);
    UI::CloseOnBack(overlay, b);
    return b;
}

Button* BackButton(Object* parent, Component* target, const std::string& action, ButtonStyle style,
                   Vec2 size, Vec2 pos, Object* overlay) {
    return FootButton(parent, "Back", "برگشت به منو", style, size, pos, target, action, overlay);
}

Text* NumberText(Object* o, float fontSize, Color color) {
    auto* t = o->AddComponent<Text>();
    t->SetFontSize(fontSize);
    t->SetBold(true);
    t->SetColor(color);
    t->SetPersianDigits(true);
    return t;
}

// Builds one scoreboard line and appends it to sb. `total` switches to the look of the sum row,
// and cellX maps a seat index to the x of its cell, so the caller decides the columns.
UI::Scoreboard::ScoreboardItem* ScoreRow(Object* row, Manager::Game::ScoreboardManager* sb,
                                         bool total, int seats, const ScoreRowLook& look,
                                         const std::function<float(int)>& cellX) {
    auto* bg = row->AddComponent<Image>();
    bg->SetColor(total ? look.total : Color{1, 1, 1, 1});
    bg->SetCornerRadius(look.radius);
    auto* item = row->AddComponent<UI::Scoreboard::ScoreboardItem>();
    item->highlightImage = Highlight(row);
    auto* cap = UI::PlacedLabel(row, "Caption", "", look.captionSize, look.captionColor, {1, 0.5f},
                                look.captionBox, {look.captionX, 0});
    cap->SetBold(true);
    cap->SetWrap(true);
    item->caption = cap;
    for (int j = 0; j < seats; ++j) {
        // Object names count from 1 but the list counts from 0, so "Cell 1" is answers[0].
        auto* cell = UI::PlacedLabel(row, "Cell " + std::to_string(j + 1), "",
                                     total ? look.totalSize : look.cellSize, Palette::Ink,
                                     {1, 0.5f}, look.cellBox, {cellX(j), 0});
        if (look.wrapCells) cell->SetWrap(true);
        if (total) cell->SetBold(true);
        item->answers.push_back(cell);
    }
    // Links the rows into a chain: the previous last item points to this one. It has to run before
    // the push_back, when back() is still the previous row. Building A, B, C gives A -> B -> C, so
    // call order is chain order. The first row finds an empty list and has no predecessor to link.
    if (!sb->scoreboardItems.empty()) sb->scoreboardItems.back()->nextItem = item;
    sb->scoreboardItems.push_back(item);
    return item;
}

// The panel name is fixed so that Panels can find it later. The caller gets the card and reaches
// the dimmed panel through Parent().
Object* EndCard(Object* canvas, float height) {
    auto* panel = FullPanel(canvas, "Panel End Level");
    Dim(panel, 0.75f);
    return &UI::Card(panel, "Card", {0.5f, 0.5f}, {940, height}, {0, 0}, UI::Palette::Card, 60)
                ->gameObject();
}

Object* ScoresCard(Object* canvas, Vec2 size, float titleY) {
    auto* panel = FullPanel(canvas, "Panel Scores");
    Dim(panel, 0.7f);
    Object* c =
        &UI::Card(panel, "Card", {0.5f, 0.5f}, size, {0, 0}, UI::Palette::Card, 50)->gameObject();
    UI::PlacedLabel(c, "Title", "جدول امتیازها", 60, UI::Palette::Ink, {0.5f, 0}, {900, 100},
                    {0, titleY})
        ->SetBold(true);
    return c;
}

Image* Highlight(Object* row, float inset) {
    auto* hl = row->AddChild("Highlight");
    hl->Stretch(-inset, -inset, -inset, -inset);
    auto* img = hl->AddComponent<Image>();
    img->SetPicture(UI::Sprite("panel_light"));
    // Alpha 0 makes the highlight invisible until its colour is changed, and turning raycasts off
    // keeps it from taking taps meant for the row button.
    img->SetColor({1, 1, 1, 0});
    img->SetRaycastTarget(false);
    return img;
}

Object* FullPanel(Object* parent, const std::string& name) {
    auto* o = parent->AddChild(name);
    o->Stretch();
    return o;
}

// The shade is an Image on the panel itself, not a child, so content added to the panel is drawn
// over it.
void Dim(Object* panel, float alpha) {
    panel->AddComponent<Image>()->SetColor({0.05f, 0.04f, 0.12f, alpha});
}

WaitingSeat* WaitingSlot(Object* panel, int i, Vec2 pos, float speed, const SlotLook& look) {
    auto* o = panel->AddChild("Seat " + std::to_string(i + 1));
    o->Place({0.5f, 0}, look.size, pos);
    auto* frame = UI::Card(o, "Frame", {0.5f, 0}, {look.frame, look.frame}, {0, look.frame / 2},
                           {0.16f, 0.18f, 0.36f, 1}, look.radius);
    auto* window = frame->gameObject().AddChild("Window");
    window->Place({0.5f, 0.5f}, {look.window, look.window});
    // The mask clips the strip and the final picture to the window, which is what lets one scroll
    // out while the other waits out of sight.
    window->AddComponent<Mask>();
    auto* stripObj = window->AddChild("Strip");
    stripObj->Place({0.5f, 0.5f}, {look.window, look.window});
    auto* strip = stripObj->AddComponent<RawImage>();
    strip->SetTexture(UI::Sprite("roulette_strip"));
    // Shows a fifth of the strip's height at a time; moving this rectangle vertically scrolls the
    // pictures without moving the object.
    strip->SetUvRect({0, 0, 1, 0.2f});
    auto* finalObj = window->AddChild("Final");
    // Parked one full window height above the centre, so its lower edge just touches the window's
    // top and the mask hides it. It must keep the window's size for that to hold.
    finalObj->Place({0.5f, 0.5f}, {look.window, look.window}, {0, -look.window});
    auto* finalImg = finalObj->AddComponent<Image>();
    finalImg->SetSprite(0);
    auto* label = UI::PlacedLabel(o, "Name", "", look.nameSize, Palette::White, {0.5f, 1},
                                  {look.size.x, look.nameHeight}, {0, look.nameY});
    label->SetBold(true);
    auto* slot = o->AddComponent<Avatar::PreMatchLoadingAvatar>();
    slot->img = strip;
    slot->finalImage = finalImg;
    slot->nickName = label;
    slot->randomNames = look.names;
    slot->scrollSpeed = speed;
    slot->scrollSlowSpeed = 0.7f;
    slot->slowDownFactor = 2.5f;
    slot->imageChangeSpeed = 900;
    auto* seat = o->AddComponent<WaitingSeat>();
    seat->slot = slot;
    return seat;
}

Object* FindPanel(Object* canvas) {
    auto* panel = FullPanel(canvas, "Panel Find");
    panel->AddComponent<Image>()->SetPicture(UI::Sprite("background_menu"));
    return panel;
}

Object* BuildFind(Object* canvas, Manager::Game::FindOpponent* find, int seats,
                  const std::string& title, const std::string& subtitle, const FindLook& look) {
    auto* panel = FindPanel(canvas);
    UI::PlacedLabel(panel, "Title", title, 72, Palette::White, {0.5f, 0}, {1000, 130},
                    {0, look.titleY})
        ->SetBold(true);
    UI::PlacedLabel(panel, "Subtitle", subtitle, 44, {1, 1, 1, 0.85f}, {0.5f, 0}, {1000, 90},
                    {0, look.subtitleY});
    for (int i = 0; i < seats; ++i) {
        // A single seat is centred. Otherwise even seats go to +seatX and odd ones to -seatX, two
        // per line: seat 3 gets x = -seatX and y = seatY + rowStep, since 3 / 2 is 1.
        const float x = seats == 1 ? 0.0f : (i % 2 == 0 ? look.seatX : -look.seatX);
        const float y = look.seatY + look.rowStep * static_cast<float>(i / 2);
        // Pushed in seat order, so the list index is the seat index. The speed grows by speedStep
        // per seat, so with a non-zero step the strips do not scroll in unison.
        find->userAnimatedAvatar.push_back(WaitingSlot(
            panel, i, {x, y}, look.speed + look.speedStep * static_cast<float>(i), look.slot));
    }
    if (seats == 2)
        UI::PlacedLabel(panel, "Versus", "در برابر", look.versusSize, Palette::Gold, {0.5f, 0},
                        {300, 90}, {0, look.versusY})
            ->SetBold(true);
    return panel;
}

// Creates an empty badge and collects its widgets in a UserDetail, through which picture, name and
// score can be filled later. `dark` refers to the ink, not the background: true gives dark text.
UI::User::UserDetail* Badge(Object* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                            bool dark, const BadgeLook& look, const std::string& nick) {
    auto* badge = parent->AddChild(name);
    badge->Place(anchor, look.size, pos);
    auto* pic =
        UI::Picture(badge, "Avatar", 0, {0.5f, 0}, {look.avatar, look.avatar}, {0, look.avatarY});
    if (look.radius > 0) pic->SetCornerRadius(look.radius);
    const Color ink = dark ? Palette::Ink : Palette::White;
    auto* nickName = UI::PlacedLabel(badge, "Name", nick, look.nameSize, ink, {0.5f, 0},
                                     {look.size.x, look.nameHeight}, {0, look.nameY});
    if (look.boldName) nickName->SetBold(true);
    auto* score = UI::PlacedLabel(badge, "Score", "", look.scoreSize,
                                  dark ? Palette::SoftInk : Color{1, 0.9f, 0.6f, 1}, {0.5f, 0},
                                  {look.size.x, look.scoreHeight}, {0, look.scoreY});
    auto* detail = badge->AddComponent<UI::User::UserDetail>();
    detail->image = pic;
    detail->nickName = nickName;
    detail->score = score;
    return detail;
}

Button* IconButton(Object* parent, const std::string& name, const std::string& icon,
                   UI::ButtonStyle style, Vec2 anchor, Vec2 size, Vec2 pos) {
    auto* o = parent->AddChild(name);
    o->Place(anchor, size, pos);
    auto* img = o->AddComponent<Image>();
    // Any style other than the three tested here falls through to the primary face. The pressed
    // picture is found by suffix, so "button_gold" also needs "button_gold_pressed" among the
    // sprites.
    const std::string face = style == UI::ButtonStyle::Danger      ? "button_danger"
                             : style == UI::ButtonStyle::Gold      ? "button_gold"
                             : style == UI::ButtonStyle::Secondary ? "button_secondary"
                                                                   : "button_primary";
    img->SetPicture(UI::Sprite(face));
    auto* pushed = o->AddComponent<UI::Input::KeyboardPushed>();
    pushed->up = UI::Sprite(face);
    pushed->down = UI::Sprite(face + "_pressed");
    // HeldButton looks for KeyboardPushed on its own object, which is why both components go on
    // `o`. The icon is a child, so it stays in place while the face behind it changes.
    auto* b = o->AddComponent<HeldButton>();
    UI::Picture(o, "Icon", icon, {0.5f, 0.5f}, {72, 72}, {0, 0});
    return b;
}

// Turns an existing object into a letter cell; placing it is left to the caller. The Button is
// added without a click handler here.
UI::Text::Letter* LetterCell(Object* cell, float fontSize) {
    auto* img = cell->AddComponent<Image>();
    img->SetSprite(1000);
    auto* letter = cell->AddComponent<UI::Text::Letter>();
    letter->image = img;
    auto* t = UI::Label(cell, "Text", "", fontSize, Palette::Ink);
    t->SetBold(true);
    letter->text = t;
    cell->AddComponent<Button>();
    return letter;
}

// Creates kSpeedFields rows and registers them with im. `make` adds the concrete input component
// to the row it is given, so this function needs only the common base. Rows are 192 high at a
// pitch of 206, leaving gaps of 14; row 1 is centred at 206 + 103 = 309.
void BuildFields(Object* parent, Manager::Game::Input::InputsManager* im,
                 Manager::Game::ModeManager* mode,
                 const std::function<UI::Input::SelfCheckingInput*(Object*)>& make) {
    constexpr float kRow = 206, kCell = 124, kStep = 134;
    for (int f = 0; f < kSpeedFields; ++f) {
        auto* row = parent->AddChild("Input " + std::to_string(f));
        row->Place({0.5f, 0}, {1040, kRow - 14}, {0, kRow * f + kRow / 2});
        auto* bg = row->AddComponent<Image>();
        bg->SetColor(kSheet);
        bg->SetCornerRadius(30);
        auto* field = make(row);
        // A tap on the row (outside the cells) focuses it.
        row->AddComponent<Button>()->onClick.Add([field] {
            // The mode is read when the tap happens, not when the handler is added, since it is
            // assigned further down. A tap on the row already selected does nothing, and -1 stands
            // for no particular cell.
            if (auto* m = field->modeManager ? field->modeManager->GetInputsManager() : nullptr;
                m && m->SelectedInputIndex != field->index)
                field->SelectOrClearLetter(-1);
        });
        // This index is compared with SelectedInputIndex in the tap handler, so it should equal
        // the field's position in im->inputs. That holds when the list is empty on entry.
        field->index = static_cast<std::uint8_t>(f);
        field->modeManager = mode;
        field->background = bg;
        field->highLightImage = Highlight(row, 5);
        auto* tag =
            UI::Card(row, "Tag", {1, 0}, {250, 46}, {-150, 28}, {0.36f, 0.28f, 0.62f, 1}, 23);
        tag->SetRaycastTarget(false);
        auto* caption = UI::Label(&tag->gameObject(), "Caption", "", 32, Palette::White);
        caption->SetBold(true);
        field->caption = caption;
        auto* cells = row->AddChild("Cells");
        // Half the strip's width is subtracted to keep its right edge 40 units inside the row
        // however many cells there are. Vertically it starts at 60, just below the tag, which ends
        // at 28 + 23 = 51.
        cells->Place({1, 0}, {kStep * kSpeedCells, kCell},
                     {-40 - kStep * kSpeedCells / 2, 60 + kCell / 2});
        for (int c = 0; c < kSpeedCells; ++c) {
            auto* cell = cells->AddChild("Cell " + std::to_string(c));
            // Right to left: cell 0 is the rightmost.
            cell->Place({1, 0.5f}, {kCell, kCell}, {-kCell / 2 - kStep * c, 0});
            field->letters.push_back(LetterCell(cell, 62));
            // Cells start hidden, so a field shows none until its word length is known and cells
            // are switched on.
            cell->SetActive(false);
        }
        im->inputs.push_back(field);
    }
}

// Builds the four skins up front, with only the first one active, so changing skin can be a matter
// of switching objects. They share the same arrows and inputs manager, and `make` supplies the
// concrete keyboard component for each.
void BuildKeyboards(Object* area, Manager::Game::KeyboardManager* km,
                    Manager::Game::Input::InputsManager* im, Button* up, Button* down,
                    const std::function<UI::Input::InputKeyboard*(Object*)>& make,
                    bool oneTimeKey) {
    for (int id = 30; id <= 33; ++id) {
        auto* o = area->AddChild("Keyboard " + std::to_string(id));
        o->Stretch();
        o->AddComponent<Image>()->SetPicture(
            UI::Sprite("keyboard_" + std::to_string(id) + "_panel"));
        auto* kb = make(o);
        kb->Id = id;
        kb->inputsManager = im;
        kb->up = up;
        kb->down = down;
        const std::string prefix = "keyboard_" + std::to_string(id) + "_key_";
        kb->ButtonUp = UI::Sprite(prefix + "up");
        kb->ButtonDown = UI::Sprite(prefix + "down");
        kb->ButtonDisable = UI::Sprite(prefix + "disable");
        const Color ink = KeyLabelColour(id);
        for (int k = 0; k < kKeys; ++k) {
            auto* key = o->AddChild("Key " + std::to_string(k));
            // Eight keys to a row from the right edge: key 8 starts the second row at x = -78, y =
            // 204. Column 7 is at -1002, so the outer keys keep an 18 unit margin on both sides of
            // the 1080 wide area.
            const int row = k / 8, col = k % 8;
            key->Place({1, 0}, {120, 118}, {-78.0f - 132.0f * col, 78.0f + 126.0f * row});
            auto* img = key->AddComponent<Image>();
            img->SetPicture(kb->ButtonUp);
            auto* b = key->AddComponent<Button>();
            auto* label = UI::Label(key, "Text", "", 58, ink);
            label->SetBold(true);
            auto* ki = key->AddComponent<UI::Input::KeyInput>();
            ki->buttonImage = img;
            // The index equals the key's position in kb->buttons, because both follow k in this
            // loop; keep them in step when changing the order.
            ki->index = k;
            ki->inputKeyboard = kb;
            ki->oneTimeKey = oneTimeKey;
            kb->buttons.push_back(b);
        }
        km->keyboards.push_back({id, kb});
        o->SetActive(id == 30);
    }
}

// Creates one digit per entry of xs and returns them in that order, so the caller's positions
// decide which element is which digit. An empty `initial` leaves the texts untouched.
std::vector<Text*> ClockDigits(Object* clock, const std::vector<float>& xs, Vec2 box,
                               float fontSize, const std::string& initial, bool persianDigits) {
    std::vector<Text*> digits;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        auto* d = clock->AddChild("Digit " + std::to_string(i));
        d->Place({0.5f, 0.5f}, box, {xs[i], 4});
        auto* t = d->AddComponent<Text>();
        t->SetFontSize(fontSize);
        t->SetBold(true);
        t->SetColor(Palette::Ink);
        if (persianDigits) t->SetPersianDigits(true);
        if (!initial.empty()) t->SetText(initial);
        digits.push_back(t);
    }
    return digits;
}

Text* Number(Object* parent, const std::string& name, float size, Color color, Vec2 anchor,
             Vec2 box, Vec2 pos, bool persianDigits) {
    auto* o = parent->AddChild(name);
    o->Place(anchor, box, pos);
    auto* t = o->AddComponent<Text>();
    // A visible starting value, shown until the result is written.
    t->SetText("+0");
    if (persianDigits) t->SetPersianDigits(true);
    t->SetFontSize(size);
    t->SetBold(true);
    t->SetColor(color);
    return t;
}

// The two boxes are 380 wide and centred at +210 and -210, so they cover 20 to 400 on either side
// of the middle with a gap of 40. The value texts are stored in end->score and end->coin.
void ResultBoxes(Object* card, Manager::Game::EndLevel* end, float y, const ResultBoxesLook& look) {
    auto* scoreCard = UI::Card(card, look.scoreBox, {0.5f, 0}, {380, look.height}, {210, y},
                               {0.93f, 0.98f, 0.93f, 1}, 30);
    UI::PlacedLabel(&scoreCard->gameObject(), "Caption", look.scoreCaption, look.captionSize,
                    Palette::SoftInk, {0.5f, 0}, {360, 60}, {0, look.captionY});
    end->score = Number(&scoreCard->gameObject(), "Value", look.valueSize, Palette::Primary,
                        {0.5f, 0}, {360, 100}, {0, look.valueY}, look.persianDigits);
    auto* coinCard = UI::Card(card, "Coin Box", {0.5f, 0}, {380, look.height}, {-210, y},
                              {1, 0.96f, 0.86f, 1}, 30);
    UI::Picture(&coinCard->gameObject(), "Icon", "icon_coin", {0.5f, 0}, {60, 60},
                {look.coinIconX, look.captionY});
    UI::PlacedLabel(&coinCard->gameObject(), "Caption", "سکه", look.captionSize, Palette::SoftInk,
                    {0.5f, 0}, {200, 60}, {20, look.captionY});
    end->coin = Number(&coinCard->gameObject(), "Value", look.valueSize, {0.8f, 0.55f, 0.1f, 1},
                       {0.5f, 0}, {360, 100}, {0, look.valueY}, look.persianDigits);
}

namespace {
// Runs a tween of `target` owned by `owner`, from `from` to 1; an earlier one of the same
// target stops.
void Run(const void* target, Object* owner, float from, double duration, Ease ease,
         std::function<void(float)> set) {
    auto* e = Engine::Current();
    // Without a running engine nothing starts and `set` is not called, so the target keeps its
    // present look.
    if (!e) return;
    TweenSpec t;
    t.target = target;
    t.owner = owner;
    t.from = from;
    t.to = 1;
    t.duration = duration;
    t.ease = ease;
    t.set = std::move(set);
    // The kill has to precede the start: both use the same target key, so the other way round the
    // new tween would be stopped as well.
    e->GetTweens().Kill(t.target);
    e->GetTweens().Start(std::move(t));
}
}  // namespace

void FadeIn(Object* target, float from, double duration) {
    auto* cg = target ? target->GetComponent<CanvasGroup>() : nullptr;
    if (!cg) return;
    // The tween is keyed by the CanvasGroup, not the object, so a fade can run together with a Pop
    // or Slide on the same object. An object without a CanvasGroup is left as it is.
    Run(cg, target, from, duration, Ease::OutQuad, [cg](float v) { cg->SetAlpha(v); });
}

// OutBack overshoots before settling, so the scale briefly goes above 1. Pop and Slide share the
// object as their key, so starting one stops the other.
void Pop(Object* target, float from, double duration) {
    if (!target) return;
    Run(target, target, from, duration, Ease::OutBack, [target](float v) {
        target->SetLocalScale({v, v});
    });
}

void Slide(Object* target, Vec2 from, Vec2 to, double duration) {
    if (!target) return;
    // The tween runs a fraction from 0 to 1 and the position is interpolated from it: from x = 100
    // to x = 300, a fraction of 0.5 gives 200. At 1 the object is exactly at `to`.
    Run(target, target, 0, duration, Ease::OutQuad, [target, from, to](float v) {
        target->SetAnchoredPosition({from.x + (to.x - from.x) * v, from.y + (to.y - from.y) * v});
    });
}

}  // namespace scenes::kit
