/*
 * Builds interface pieces by adding child objects to a given parent and attaching components to
 * them. The small helpers make labels, cards, pictures and buttons, and the three box builders put
 * these together. Each builder makes its object tree, hands the parts to a message component on
 * the root, and ends by switching off the visible child. The root itself is left alone, because
 * the component there has to go on waiting for messages while nothing is shown.
 */
#include "ui/Kit.h"

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Tweening.h"
#include "ui/BackKey.h"
#include "ui/ExitMessageBox.h"
#include "ui/MessageBox.h"
#include "ui/PopupMessageBox.h"
#include "ui/SpriteManager.h"

namespace UI {
using engine::Color;
using engine::Object;
using engine::Vec2;

std::string Sprite(const std::string& name) {
    auto* sm = Manager::SpriteManager::Instance;
    return sm ? sm->Named(name) : std::string();
}

engine::RtlText* Label(Object* parent, const std::string& name, const std::string& text,
                       float fontSize, Color color, engine::HAlign align) {
    auto* o = parent->AddChild(name);
    o->Stretch();
    auto* t = o->AddComponent<engine::RtlText>();
    t->SetText(text);
    t->SetFontSize(fontSize);
    t->SetColor(color);
    t->SetAlignment(align);
    return t;
}

engine::RtlText* PlacedLabel(Object* parent, const std::string& name, const std::string& text,
                             float fontSize, Color color, Vec2 anchor, Vec2 size, Vec2 pos,
                             engine::HAlign align) {
    auto* t = Label(parent, name, text, fontSize, color, align);
    // Label has stretched the object over its parent; this gives it a fixed rectangle instead.
    t->gameObject().Place(anchor, size, pos);
    return t;
}

engine::Image* Card(Object* parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 pos,
                    Color color, float radius) {
    auto* o = parent->AddChild(name);
    o->Place(anchor, size, pos);
    auto* img = o->AddComponent<engine::Image>();
    img->SetColor(color);
    img->SetCornerRadius(radius);
    return img;
}

engine::Image* Picture(Object* parent, const std::string& name, const std::string& sprite,
                       Vec2 anchor, Vec2 size, Vec2 pos) {
    auto* o = parent->AddChild(name);
    o->Place(anchor, size, pos);
    auto* img = o->AddComponent<engine::Image>();
    img->SetPicture(Sprite(sprite));
    // An icon takes no taps, so it cannot block what lies under it.
    img->SetRaycastTarget(false);
    return img;
}

engine::Image* Picture(Object* parent, const std::string& name, int spriteId, Vec2 anchor,
                       Vec2 size, Vec2 pos) {
    auto* o = parent->AddChild(name);
    o->Place(anchor, size, pos);
    auto* img = o->AddComponent<engine::Image>();
    img->SetSprite(spriteId);
    img->SetRaycastTarget(false);
    return img;
}

engine::Button* MakeButton(Object* parent, const std::string& name, const std::string& caption,
                           ButtonStyle style, Vec2 anchor, Vec2 size, Vec2 pos) {
    // Both tables are indexed by the ButtonStyle value, so they must keep the order of the enum,
    // and a new style needs an entry in each.
    static const char* faces[] = {"button_primary", "button_secondary", "button_danger",
                                  "button_gold"};
    static const Color colors[] = {Palette::Primary, Palette::Secondary, Palette::Danger,
                                   Palette::Gold};
    const int k = static_cast<int>(style);
    auto* o = parent->AddChild(name);
    o->Place(anchor, size, pos);
    auto* img = o->AddComponent<engine::Image>();
    std::string face = Sprite(faces[k]);
    // Without a face picture the button is a flat colour, and a radius of half its height rounds
    // the ends: 150 high gives 75.
    if (face.empty()) {
        img->SetColor(colors[k]);
        img->SetCornerRadius(size.y / 2);
    } else {
        img->SetPicture(face);
    }
    auto* b = o->AddComponent<engine::Button>();
    // Caption finds this child by the name "Text". The font follows the height: 150 * 0.32 = 48.
    auto* t = Label(o, "Text", caption, size.y * 0.32f,
                    style == ButtonStyle::Gold ? Palette::OnGold : Palette::White);
    t->SetBold(true);
    // The face has a darker lip at the bottom; the caption sits a little above centre.
    t->gameObject().Stretch(12, 0, 12, size.y * 0.08f);
    return b;
}

engine::Text* Caption(engine::Button* b) {
    // A null button, or one without a "Text" child, gives null.
    auto* o = b ? b->gameObject().Find("Text") : nullptr;
    return o ? o->GetComponent<engine::Text>() : nullptr;
}

void PopIn::OnEnable() {
    // Set back on every enable, so a box that is reused grows in again each time.
    gameObject().SetLocalScale({from, from});
    engine::TweenScale(gameObject(), {1, 1}, {.duration = duration, .ease = engine::Ease::OutBack});
}

void Pulse::OnEnable() {
    auto* e = engine::Engine::Current();
    if (!e) return;
    Object* o = &gameObject();
    const Vec2 rest = o->LocalScale();
    engine::TweenSpec pulse;
    // Keyed by this component rather than the object, so OnDisable can kill the pulse by that key.
    pulse.target = this;
    pulse.owner = o;
    pulse.from = 1;
    pulse.to = to;
    // One loop is one direction and yoyo plays the next backwards, so a full breath lasts
    // `period`: 0.45 s out and 0.45 s back by default.
    pulse.duration = period / 2;
    pulse.ease = engine::Ease::InOutSine;
    pulse.realTime = true;
    pulse.loops = -1;
    pulse.yoyo = true;
    pulse.set = [o, rest](float k) { o->SetLocalScale(rest * k); };
    e->GetTweens().Start(std::move(pulse));
}

void Pulse::OnDisable() {
    // The pulse loops without end, so it has to be stopped here; it may stop mid-breath, hence the
    // scale reset.
    if (auto* e = engine::Engine::Current()) e->GetTweens().Kill(this, false);
    gameObject().SetLocalScale({1, 1});
}

namespace {

// A full-screen dim layer that also swallows taps meant for the screen below.
void Dim(Object* box) {
    auto* dim = box->AddChild("Dim");
    dim->Stretch();
    dim->AddComponent<engine::Image>()->SetColor(Palette::Dim);
}

}  // namespace

Tools::MessageBox* BuildMessageBox(Object* root) {
    root->Stretch();
    // The boxes use 100 here, 105 for the leave question and 110 for the toast. CloseTopmost ranks
    // by the same number, so the back key answers a leave question before it closes a message
    // under it.
    root->SetSortingOrder(100);
    auto* box = root->AddChild("Box");
    box->Stretch();
    // One group over the dim layer and the card fades both together, and the back key also checks
    // its interactable flag.
    auto* group = box->AddComponent<engine::CanvasGroup>();
    Dim(box);
    auto* card = Card(box, "Card", {0.5f, 0.5f}, {900, 760}, {0, 20}, Palette::Card, 56);
    Object* c = &card->gameObject();
    auto* icon = Picture(c, "Icon", "message_icon_normal", {0.5f, 0}, {180, 180}, {0, 0});
    auto* text = PlacedLabel(c, "Message", "", 48, Palette::Ink, {0.5f, 0}, {800, 380}, {0, 330});
    text->SetWrap(true);
    auto* close =
        MakeButton(c, "Close", "باشه", ButtonStyle::Primary, {0.5f, 1}, {420, 150}, {0, -110});

    auto* mb = root->AddComponent<Tools::MessageBox>();
    mb->buttonClose = close;
    mb->buttonCaption = Caption(close);
    mb->messageText = text;
    mb->notifType = icon;
    // Both icons are looked up once, here, so the sprite registry must be installed before the box
    // is built.
    mb->normal = Sprite("message_icon_normal");
    mb->alert = Sprite("message_icon_alert");

    auto* anim = root->AddComponent<engine::Animator>();
    // Undoes what Hide leaves behind: a group at alpha 0 that takes no taps, and a card at scale
    // 0.9.
    anim->AddState("Show", [box, group, c](Object&) {
        box->SetActive(true);
        group->interactable = true;
        group->SetAlpha(0);
        engine::TweenAlpha(*group, 1, {.duration = 0.2});
        c->SetLocalScale({0.8f, 0.8f});
        engine::TweenScale(*c, {1, 1}, {.duration = 0.3, .ease = engine::Ease::OutBack});
    });
    anim->AddState("Hide", [box, group, c](Object&) {
        group->interactable = false;  // no second tap on a closing box
        engine::TweenScale(*c, {0.9f, 0.9f}, {.duration = 0.2, .ease = engine::Ease::InQuad});
        // The box goes inactive only when the fade ends, so the wait in MessageBox::Release should
        // cover these 0.2 s before another message is shown.
        engine::TweenAlpha(*group, 0,
                           {.duration = 0.2, .onComplete = [box] { box->SetActive(false); }});
    });
    // MessageBox fires these triggers by name, so the texts must match its SetTrigger calls.
    anim->AddTrigger("Show", "Show");
    anim->AddTrigger("Hide", "Hide");
    mb->animator = anim;
    // Attached to the box and not the root: CloseTopmost skips inactive overlays, while an active
    // root would count as open all the time.
    CloseOnBack(box, close);
    box->SetActive(false);
    return mb;
}

Tools::PopupMessageBox* BuildPopupMessageBox(Object* root) {
    // Offsets from the top edge, growing downwards. The toast is 190 high, so -220 puts it wholly
    // above the screen.
    constexpr float kHidden = -220, kShown = 150;
    root->Stretch();
    root->SetSortingOrder(110);
    auto* toast = Card(root, "Toast", {0.5f, 0}, {960, 190}, {0, kHidden}, Palette::Toast, 44);
    Object* t = &toast->gameObject();
    // The toast does not hold up the screen: it has no dim layer, no button and nothing for the
    // back key to close.
    toast->SetRaycastTarget(false);
    auto* group = t->AddComponent<engine::CanvasGroup>();
    Picture(t, "Icon", "message_icon_normal", {1, 0.5f}, {110, 110}, {-85, 0});
    auto* text = PlacedLabel(t, "Message", "", 42, Palette::White, {0.5f, 0.5f}, {760, 170},
                             {-50, 0}, engine::HAlign::Right);
    text->SetWrap(true);

    auto* pb = root->AddComponent<Tools::PopupMessageBox>();
    pb->messageText = text;
    auto* anim = root->AddComponent<engine::Animator>();
    anim->AddState("Show", [t, group](Object&) {
        t->SetActive(true);
        group->SetAlpha(0);
        engine::TweenAlpha(*group, 1, {.duration = 0.2});
        t->SetAnchoredPosition({0, kHidden});
        engine::TweenAnchoredPosition(*t, {0, kShown},
                                      {.duration = 0.35, .ease = engine::Ease::OutBack});
    });
    anim->AddState("Hide", [t, group](Object&) {
        engine::TweenAlpha(*group, 0, {.duration = 0.25});
        // The slide lasts as long as the fade, so switching off at its end cuts neither short.
        engine::TweenAnchoredPosition(
            *t, {0, kHidden}, {.duration = 0.25, .ease = engine::Ease::InQuad, .onComplete = [t] {
                                   t->SetActive(false);
                               }});
    });
    anim->AddTrigger("Show", "Show");
    anim->AddTrigger("Hide", "Hide");
    pb->animator = anim;
    t->SetActive(false);
    return pb;
}

Tools::ExitMessageBox* BuildExitMessageBox(Object* root) {
    root->Stretch();
    root->SetSortingOrder(105);
    auto* box = root->AddChild("Box");
    box->Stretch();
    Dim(box);
    auto* card = Card(box, "Card", {0.5f, 0.5f}, {900, 660}, {0, 20}, Palette::Card, 56);
    Object* c = &card->gameObject();
    // This box has no Animator; the card pops in when ExitMessageBox switches `box` on.
    c->AddComponent<PopIn>();
    Picture(c, "Icon", "message_icon_alert", {0.5f, 0}, {170, 170}, {0, 0});
    auto* text = PlacedLabel(c, "Message", "", 50, Palette::Ink, {0.5f, 0}, {800, 300}, {0, 280});
    text->SetWrap(true);
    // Right to left: the first choice (stay) sits on the right.
    auto* stay = MakeButton(c, "Stay", "می‌مونم", ButtonStyle::Secondary, {0.5f, 1},
                            {380, 140}, {200, -110});
    auto* leave = MakeButton(c, "Exit", "خارج می‌شم", ButtonStyle::Danger, {0.5f, 1},
                             {380, 140}, {-200, -110});

    auto* eb = root->AddComponent<Tools::ExitMessageBox>();
    eb->buttonStay = stay;
    eb->buttonExit = leave;
    eb->messageText = text;
    eb->box = box;
    // Back over an open question means stay, so it closes the box without leaving.
    CloseOnBack(box, stay);
    box->SetActive(false);
    return eb;
}

}  // namespace UI
