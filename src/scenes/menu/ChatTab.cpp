// The chat room's screen: the message list with its ring of views, the input row,
// the pinned line, the chat-off notice, the unread badge and the moderation panel.
#include <string>

#include "engine/Animator.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "engine/Tweening.h"
#include "scenes/menu/MenuSocial.h"
#include "social/ChatRoom.h"
#include "social/ChatRoomAdminPanel.h"
#include "social/NotificationCounter.h"
#include "social/UserChatBox.h"
#include "ui/BackKey.h"
#include "ui/Kit.h"
#include "ui/PanelManager.h"

namespace scenes::menu {
using namespace engine;
namespace Palette = UI::Palette;

namespace {

constexpr int kViews = 30;
constexpr float kListWidth = 890;  // the message list inside its card
constexpr float kAvatarColumn = 140;
constexpr float kTextInset = 26;
constexpr float kTextTop = 72, kTextBottom = 24, kMinHeight = 150;
constexpr float kMessageFont = 38;
constexpr int kCharacterLimit = 300;  // what the server takes in one message

Object* FindRoot(Scene& s, const std::string& name) {
    for (auto& r : s.Roots())
        if (r->Name() == name) return r.get();
    return nullptr;
}

// One recycled message view: the avatar in its frame on the right, the bubble with
// the nickname, the age and the wrapped text on its left.
Social::UserChatBox* MessageView(Object* list, int i) {
    Object* o = list->AddChild("Chat Box " + std::to_string(i));
    o->SetSize({0, kMinHeight});
    auto* box = o->AddComponent<Social::UserChatBox>();
    auto* holder = o->AddChild("Avatar");
    holder->Place({1, 0}, {124, 124}, {-66, 72});
    box->avatar = UI::Picture(holder, "Picture", 0, {0.5f, 0.5f}, {100, 100}, {0, 0});
    box->avatar->SetCornerRadius(50);
    box->avatarFrame = UI::Picture(holder, "Frame", 40, {0.5f, 0.5f}, {124, 124}, {0, 0});
    auto* bubble = UI::Card(o, "Bubble", {0, 0}, {0, 0}, {0, 0}, {1, 1, 1, 0.94f}, 30);
    bubble->gameObject().Stretch(0, 6, kAvatarColumn, 6);
    bubble->gameObject().AddComponent<Button>()->Bind(box, "OpenAdminPanel");
    Object* b = &bubble->gameObject();
    box->nickName = UI::PlacedLabel(b, "NickName", "", 36, Palette::Ink, {1, 0}, {480, 54},
                                    {-kTextInset - 240, 38}, HAlign::Right);
    box->nickName->SetBold(true);
    box->dateTime = UI::PlacedLabel(b, "Time", "", 28, Palette::SoftInk, {0, 0}, {240, 44},
                                    {kTextInset + 120, 38}, HAlign::Left);
    const float textWidth = kListWidth - kAvatarColumn - 2 * kTextInset;
    auto* message = UI::Label(b, "Message", "", kMessageFont, Palette::Ink, HAlign::Right);
    message->gameObject().Place({0.5f, 0}, {textWidth, 60}, {0, kTextTop - 6}, {0.5f, 0});
    message->SetWrap(true);
    message->SetAlignment(HAlign::Right, VAlign::Top);
    box->message = message;
    box->messageColor = Palette::Ink;
    box->messageWidth = textWidth;
    box->paddingAbove = kTextTop;
    box->paddingBelow = kTextBottom;
    box->minHeight = kMinHeight;
    o->SetActive(false);
    return box;
}

// The badge sits on a holder that stays active, so that its counter wakes with the menu
// while the badge itself is hidden.
void Badge(Object* tabButton) {
    auto* holder = tabButton->AddChild("Unread");
    holder->Stretch();
    auto* badge = UI::Card(holder, "Badge", {0.5f, 0}, {64, 64}, {58, 34}, Palette::Danger, 32);
    Object* o = &badge->gameObject();
    badge->SetRaycastTarget(false);
    auto* counter = holder->AddComponent<Social::NotificationCounter>();
    counter->text = UI::Label(o, "Count", "0", 32, Palette::White);
    counter->text->SetBold(true);
    counter->text->SetRtl(false);
    auto* anim = holder->AddComponent<Animator>();
    anim->AddState("Show", [o](Object&) {
        o->SetActive(true);
        o->SetLocalScale({0.6f, 0.6f});
        TweenScale(*o, {1, 1}, {.duration = 0.25, .ease = Ease::OutBack});
    });
    anim->AddState("Hide", [o](Object&) { o->SetActive(false); });
    anim->AddTrigger("Show", "Show");
    anim->AddTrigger("Hide", "Hide");
    anim->Play("Hide");
    counter->animator = anim;
}

void AdminPanel(Scene& s) {
    auto* root = s.CreateRoot("Chat Admin");
    root->Stretch();
    root->SetSortingOrder(45);
    auto* panel = root->AddComponent<Social::ChatRoomAdminPanel>();
    auto* view = root->AddChild("Panel");
    view->Stretch();
    view->AddComponent<Image>()->SetColor(Palette::Dim);
    view->AddComponent<Button>()->Bind(panel, "Hide");
    auto* card = UI::Card(view, "Card", {0.5f, 0.5f}, {900, 860}, {0, 0}, Palette::Card, 50);
    Object* c = &card->gameObject();
    c->AddComponent<UI::PopIn>();
    card->gameObject().AddComponent<Button>();  // taps on the card stay on it
    auto* ring = UI::Card(c, "Avatar", {0.5f, 0}, {210, 210}, {0, 150}, Palette::White, 105);
    panel->imageAvatar =
        UI::Picture(&ring->gameObject(), "Picture", 0, {0.5f, 0.5f}, {190, 190}, {0, 0});
    panel->imageAvatar->SetCornerRadius(95);
    panel->textNickName =
        UI::PlacedLabel(c, "NickName", "", 54, Palette::Ink, {0.5f, 0}, {820, 80}, {0, 310});
    panel->textNickName->SetBold(true);
    // The sender's id, for the moderator; its caption is hidden with it in the report view.
    panel->textId = UI::PlacedLabel(c, "Id", "", 38, Palette::Ink, {0.5f, 0}, {240, 60}, {-60, 380},
                                    HAlign::Right);
    panel->textId->SetRtl(false);
    UI::PlacedLabel(&panel->textId->gameObject(), "Caption", "شناسه بازیکن:", 38, Palette::SoftInk,
                    {1, 0.5f}, {300, 60}, {162, 0}, HAlign::Left);
    panel->buttonWarning = UI::MakeButton(c, "Warning", "اخطار", UI::ButtonStyle::Gold, {0.5f, 0},
                                          {380, 130}, {200, 530});
    panel->buttonWarning->Bind(panel, "Warning");
    panel->buttonBan = UI::MakeButton(c, "Ban", "مسدود کردن", UI::ButtonStyle::Danger, {0.5f, 0},
                                      {380, 130}, {-200, 530});
    panel->buttonBan->Bind(panel, "Ban");
    panel->buttonReport = UI::MakeButton(c, "Report", "گزارش تخلف", UI::ButtonStyle::Danger,
                                         {0.5f, 0}, {500, 130}, {0, 530});
    panel->buttonReport->Bind(panel, "Report");
    auto* close = UI::MakeButton(c, "Close", "بستن", UI::ButtonStyle::Secondary, {0.5f, 1},
                                 {320, 120}, {0, -90});
    close->Bind(panel, "Hide");
    UI::CloseOnBack(view, close);
    panel->rootObj = view;
    view->SetActive(false);
}

}  // namespace

void BuildChatTab(Scene& s, Object* chat) {
    auto* title =
        UI::PlacedLabel(chat, "Title", "گفتگو", 64, Palette::White, {0.5f, 0}, {900, 110}, {0, 80});
    title->SetBold(true);
    auto* room = chat->AddComponent<Social::ChatRoom>();

    // The message list: the newest view is the last child, at the bottom.
    // The list and the input row stay above the store's banner at the foot of the tabs.
    auto* card =
        UI::Card(chat, "Chat Content", {0.5f, 0}, {960, 910}, {0, 625}, {1, 1, 1, 0.16f}, 44);
    Object* c = &card->gameObject();
    auto* viewport = c->AddChild("Viewport");
    viewport->Stretch(50, 16, 20, 16);
    auto* scroll = viewport->AddComponent<ScrollRect>();
    auto* list = viewport->AddChild("Messages");
    list->Place({0.5f, 0}, {kListWidth, 0}, {0, 0}, {0.5f, 0});
    auto* layout = list->AddComponent<VerticalLayout>();
    layout->spacing = 14;
    layout->paddingTop = 6;
    layout->paddingBottom = 6;
    scroll->content = list;
    auto* barObj = c->AddChild("Scrollbar");
    barObj->Place({0, 0.5f}, {16, 860}, {26, 0});
    auto* bar = barObj->AddComponent<Scrollbar>();
    bar->trackColor = {1, 1, 1, 0.15f};
    bar->handleColor = {1, 1, 1, 0.6f};
    bar->SetValue(0, false);
    scroll->verticalScrollbar = bar;
    room->scrollbar = bar;
    room->scrollRect = scroll;
    for (int i = 0; i < kViews; ++i) room->userChatBoxes.push_back(MessageView(list, i));

    // The input row.
    auto* fieldCard = UI::Card(chat, "Input", {1, 0}, {760, 116}, {-410, 1150}, Palette::Card, 58);
    auto* field = fieldCard->gameObject().AddComponent<InputField>();
    field->SetPlaceholder("پیامت را بنویس…");
    field->SetCharacterLimit(kCharacterLimit);
    field->SetFontSize(40);
    room->inputField = field;
    UI::MakeButton(chat, "Send", "بفرست", UI::ButtonStyle::Primary, {0, 0}, {170, 116}, {110, 1150})
        ->Bind(room, "Send");

    // The notice of a switched-off chat covers the list and the input row.
    auto* off = UI::Card(chat, "Panel Disable", {0.5f, 0}, {960, 1060}, {0, 700},
                         {0.10f, 0.12f, 0.22f, 0.94f}, 44);
    off->gameObject().AddComponent<Button>();  // swallows taps meant for the list
    room->disableChatMessage = UI::Label(&off->gameObject(), "Text", "", 48, Palette::White);
    room->disableChatMessage->SetWrap(true);
    room->disableChatMessage->gameObject().Stretch(60, 60, 60, 60);
    room->panelDisable = &off->gameObject();
    room->panelDisable->SetActive(false);

    // The pinned line takes the title's place while shown.
    auto* pin = UI::Card(chat, "Pin Message", {0.5f, 0}, {960, 120}, {0, 80}, Palette::Gold, 40);
    room->pinnedMessageText = UI::Label(&pin->gameObject(), "Text", "", 38, Palette::Ink);
    room->pinnedMessageText->SetWrap(true);
    room->pinnedMessageText->gameObject().Stretch(30, 8, 30, 8);
    pin->gameObject().SetActive(false);
    if (Object* panels = FindRoot(s, "Panels"))
        if (auto* pm = panels->GetComponent<Tools::PanelManager>())
            pm->panels.push_back(
                {"Pin Message", &pin->gameObject(), false, {}, {&title->gameObject()}});

    if (Object* canvas = FindRoot(s, "Canvas"))
        if (Object* tab = canvas->Find("Tab Bar/Tab 3")) Badge(tab);
    AdminPanel(s);
}

}  // namespace scenes::menu
