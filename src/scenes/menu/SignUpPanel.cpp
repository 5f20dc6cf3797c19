// The menu's account overlays: the account button on the profile sheet, the phone
// sign-up panel (number, then code), the phone sign-in page and the nickname
// change opened from the profile sheet.
#include "account/LoadSceneManager.h"
#include "account/MainMenuData.h"
#include "account/SignUpClient.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "scenes/menu/Overlays.h"
#include "ui/BackKey.h"
#include "ui/Kit.h"
#include "ui/PanelManager.h"

namespace scenes {
using namespace engine;
namespace Palette = UI::Palette;

namespace {

constexpr Color kFieldColor{0.16f, 0.18f, 0.25f, 0.07f};

// An input field on a rounded background; `background` receives the background.
InputField* Field(Object* parent, const std::string& name, const std::string& caption,
                  const std::string& placeholder, float y, bool rtl, Image** background = nullptr) {
    // y is the centre of the caption; the box follows 95 lower. For y = 400 the caption spans 370
    // to 430 and the box 435 to 555, so the next field needs a y well below that, here 620.
    UI::PlacedLabel(parent, name + " Caption", caption, 38, Palette::SoftInk, {0.5f, 0}, {780, 60},
                    {0, y}, HAlign::Right);
    auto* bg = UI::Card(parent, name, {0.5f, 0}, {800, 120}, {0, y + 95}, kFieldColor, 30);
    auto* field = bg->gameObject().AddChild("Input");
    field->Stretch(10, 0, 10, 0);
    auto* f = field->AddComponent<InputField>();
    f->SetPlaceholder(placeholder);
    // Names run right to left, while numbers and codes are passed with rtl false so that their
    // digits are typed from the left.
    f->SetRtl(rtl);
    f->SetFontSize(48);
    if (background) *background = bg;
    return f;
}

// A page fills the whole card, so its children use card coordinates, and a step changes by
// switching one page off and the other on. The icon, title and cross stay on the card itself.
Object* Page(Object* parent, const std::string& name) {
    auto* p = parent->AddChild(name);
    p->Stretch(0, 0, 0, 0);
    return p;
}

RtlText* Note(Object* parent, const std::string& name, const std::string& text, float y,
              float height = 130) {
    auto* t =
        UI::PlacedLabel(parent, name, text, 38, Palette::SoftInk, {0.5f, 0}, {800, height}, {0, y});
    t->SetWrap(true);
    return t;
}

// A full-screen overlay with a dim layer and a card.
Object* Overlay(Object* root, const std::string& name, Vec2 cardSize, Object** cardOut) {
    // Two results: the returned panel is what gets shown or hidden, and the card written to
    // cardOut takes the content. cardOut must not be null. PopIn is on the card alone, so the dim
    // layer stays still.
    auto* panel = root->AddChild(name);
    panel->Stretch();
    panel->AddComponent<Image>()->SetColor(Palette::Dim);
    auto* card = UI::Card(panel, "Card", {0.5f, 0.5f}, cardSize, {0, 0}, Palette::Card, 56);
    card->gameObject().AddComponent<UI::PopIn>();
    *cardOut = &card->gameObject();
    panel->SetActive(false);
    return panel;
}

// Returns the button so that the caller can give it to CloseOnBack, which ties the back key to the
// same action.
Button* CloseCross(Object* card, Component* target, const std::string& action) {
    auto* b =
        UI::MakeButton(card, "Close", "", UI::ButtonStyle::Danger, {0, 0}, {100, 100}, {80, 80});
    UI::Picture(&b->gameObject(), "Icon", "icon_close", {0.5f, 0.5f}, {54, 54}, {0, -3});
    b->Bind(target, action);
    return b;
}

// The code step of a flow: the field, the confirm button, resend and edit number.
struct CodeStep {
    // Pointers into the page just built; the page's objects own them, and the caller copies them
    // into the client's fields for its flow.
    InputField* code = nullptr;
    Button* resend = nullptr;
};
// Shared by sign-up and sign-in: caption and confirm action differ, but ResendCode and
// BackToPhoneStep are bound alike and without an argument, so the client itself has to know which
// flow is open.
CodeStep BuildCodeStep(Object* page, SignUpClient* client, const std::string& confirmCaption,
                       const std::string& confirmAction) {
    CodeStep step;
    Note(page, "Hint",
         "کد تایید برای شماره‌ات فرستاده شد. کد را اینجا "
         "بنویس.",
         300);
    step.code = Field(page, "Code", "کد تایید", "۱۲۳۴۵", 400, false);
    // Looser than the five digits of the placeholder, so the field alone does not prove that a
    // code has the right length.
    step.code->SetCharacterLimit(10);
    UI::MakeButton(page, "Confirm", confirmCaption, UI::ButtonStyle::Primary, {0.5f, 0}, {620, 140},
                   {0, 720})
        ->Bind(client, confirmAction);
    step.resend = UI::MakeButton(page, "Resend", "ارسال دوباره کد", UI::ButtonStyle::Secondary,
                                 {0.5f, 0}, {620, 120}, {0, 880});
    step.resend->Bind(client, "ResendCode");
    UI::MakeButton(page, "Edit Number", "ویرایش شماره", UI::ButtonStyle::Gold, {0.5f, 0},
                   {620, 120}, {0, 1020})
        ->Bind(client, "BackToPhoneStep");
    return step;
}

}  // namespace

Object* SceneRoot(Scene& s, const std::string& name) {
    // Looks at top-level objects alone and returns the first with exactly this name, so with
    // duplicates the earlier root wins. The scene keeps ownership; the result is a plain pointer.
    for (const auto& r : s.Roots())
        if (r->Name() == name) return r.get();
    return nullptr;
}

void BuildSignUpPanel(Scene& s) {
    Object* canvas = SceneRoot(s, "Canvas");
    if (!canvas) return;
    // Either may be null, and building goes on: the loader is tested where it is used, while
    // menuData is handed on as it is.
    auto* menuData = canvas->GetComponent<Data::MainMenuData>();
    auto* loader = canvas->GetComponent<Server::LoadSceneManager>();

    auto* root = s.CreateRoot("Sign Up");
    root->Stretch();
    root->SetSortingOrder(45);
    auto* client = root->AddComponent<SignUpClient>();
    client->menuData = menuData;

    // Sign-up: nickname and number, then the code.
    Object* card = nullptr;
    auto* panel = Overlay(root, "panelSignUp", {960, 1380}, &card);
    client->panelSignUp = panel;
    if (loader) loader->signup = panel;
    UI::Picture(card, "Icon", "icon_phone", {0.5f, 0}, {130, 130}, {0, 100})
        ->SetColor(Palette::Secondary);
    UI::PlacedLabel(card, "Title", "اتصال حساب به شماره موبایل", 56, Palette::Ink, {0.5f, 0},
                    {860, 100}, {0, 215})
        ->SetBold(true);
    UI::CloseOnBack(panel, CloseCross(card, client, "CloseSignupPanel"));
    // The two steps are siblings on one card. Phone Step stays active and Code Step is switched
    // off once it is built, so the panel first shows the number form.
    auto* phonePage = Page(card, "Phone Step");
    Note(phonePage, "Why",
         "با شماره‌ات، سکه‌ها و آیتم‌هات روی هر گوشی‌ای "
         "همراهت "
         "می‌مونه.",
         310);
    client->Inickname = Field(phonePage, "Nickname", "اسم تو در بازی", "مثلا پرستو", 400, true);
    // Ten characters beyond kMaxNicknameLength fit in, so this limit does not guarantee that the
    // text read from the field has a valid length.
    client->Inickname->SetCharacterLimit(SignUpClient::kMaxNicknameLength + 10);
    Image* phoneBg = nullptr;
    client->IPhoneNumber =
        Field(phonePage, "Phone", "شماره موبایل", "۰۹۱۲۳۴۵۶۷۸۹", 620, false, &phoneBg);
    client->IPhoneNumber->SetCharacterLimit(20);
    client->phoneBackground = phoneBg;
    UI::MakeButton(phonePage, "Send Code", "دریافت کد تایید", UI::ButtonStyle::Primary, {0.5f, 0},
                   {620, 140}, {0, 940})
        ->Bind(client, "RequestSignUpCode");
    UI::PlacedLabel(phonePage, "Have Account",
                    "قبلا با شماره ثبت‌نام کردی؟", 38, Palette::SoftInk,
                    {0.5f, 0}, {800, 60}, {0, 1080});
    UI::MakeButton(phonePage, "Open Sign In", "ورود با شماره", UI::ButtonStyle::Gold, {0.5f, 0},
                   {620, 120}, {0, 1180})
        ->Bind(client, "OpenSignInPage");
    auto* codePage = Page(card, "Code Step");
    CodeStep signUpCode =
        BuildCodeStep(codePage, client, "تایید و ثبت‌نام", "RequestConfirmCode");
    // The resend button and its caption are stored separately, so the client can change the text
    // and the state of resend without searching the page.
    client->IConfirmCode = signUpCode.code;
    client->resendSignUp = signUpCode.resend;
    client->resendSignUpLabel = UI::Caption(signUpCode.resend);
    codePage->SetActive(false);
    client->signUpPhonePage = phonePage;
    client->signUpCodePage = codePage;

    // Sign-in on this device with an account that has a number.
    Object* inCard = nullptr;
    // Same structure as sign-up, with its own fields, so the two flows do not share what was
    // typed.
    auto* signIn = Overlay(root, "Sign In Page", {960, 1200}, &inCard);
    client->signinPage = signIn;
    UI::Picture(inCard, "Icon", "icon_user", {0.5f, 0}, {130, 130}, {0, 100})
        ->SetColor(Palette::Secondary);
    UI::PlacedLabel(inCard, "Title", "ورود با شماره موبایل", 56, Palette::Ink, {0.5f, 0},
                    {860, 100}, {0, 215})
        ->SetBold(true);
    UI::CloseOnBack(signIn, CloseCross(inCard, client, "CloseSignInPage"));
    auto* inPhone = Page(inCard, "Phone Step");
    Note(inPhone, "Why",
         "اگر حسابت را قبلا به شماره‌ات وصل کردی، اینجا "
         "وارد "
         "شو "
         "تا "
         "همان "
         "بازیکن روی این گوشی باشی.",
         330, 170);
    client->IPhoneNumberSignIn = Field(inPhone, "Phone", "شماره موبایل", "۰۹۱۲۳۴۵۶۷۸۹", 520, false);
    client->IPhoneNumberSignIn->SetCharacterLimit(20);
    UI::MakeButton(inPhone, "Send Code", "دریافت کد ورود", UI::ButtonStyle::Primary, {0.5f, 0},
                   {620, 140}, {0, 840})
        ->Bind(client, "RequestSignIn");
    auto* inCode = Page(inCard, "Code Step");
    CodeStep signInCode = BuildCodeStep(inCode, client, "ورود", "ConfirmSignInCode");
    client->IConfirmCodeSignIn = signInCode.code;
    client->resendSignIn = signInCode.resend;
    client->resendSignInLabel = UI::Caption(signInCode.resend);
    inCode->SetActive(false);
    client->signInPhonePage = inPhone;
    client->signInCodePage = inCode;

    // Registered under the same names as the objects, so the manager can reach them too. This is
    // optional: without a Panels root the client still holds both pages. The nickname page is not
    // registered.
    if (auto* panels = SceneRoot(s, "Panels"))
        if (auto* pm = panels->GetComponent<Tools::PanelManager>()) {
            pm->panels.push_back({"panelSignUp", panel, true, {}, {}});
            pm->panels.push_back({"Sign In Page", signIn, true, {}, {}});
        }

    // The nickname change, from a button beside the name on the profile sheet.
    Object* sheetCard =
        SceneRoot(s, "Profile") ? SceneRoot(s, "Profile")->Find("Sheet/Card") : nullptr;
    // Built even when the profile sheet is missing; then there is just no button here that opens
    // it.
    auto* change = root->AddComponent<ChangeName>();
    change->menuData = menuData;
    Object* nameCard = nullptr;
    auto* page = Overlay(root, "Change Name", {900, 760}, &nameCard);
    change->ChangePage = page;
    UI::PlacedLabel(nameCard, "Title", "تغییر نام", 56, Palette::Ink, {0.5f, 0}, {800, 100},
                    {0, 110})
        ->SetBold(true);
    change->newName = Field(nameCard, "New Name", "نام تازه", "", 200, true);
    change->newName->SetCharacterLimit(SignUpClient::kMaxNicknameLength + 10);
    Note(nameCard, "Note", "تغییر نام ممکن است سکه لازم داشته باشد.", 450, 70);
    UI::MakeButton(nameCard, "Save", "ذخیره", UI::ButtonStyle::Primary, {0.5f, 1}, {360, 130},
                   {190, -100})
        ->Bind(change, "EditNickname");
    // Cancel also answers the back key, so leaving without saving takes one path.
    auto* cancel = UI::MakeButton(nameCard, "Cancel", "انصراف", UI::ButtonStyle::Secondary,
                                  {0.5f, 1}, {360, 130}, {-190, -100});
    cancel->Bind(change, "CloseChangePage");
    UI::CloseOnBack(page, cancel);
    if (sheetCard) {
        // The account button; its label tells the account's state.
        auto* account =
            UI::MakeButton(sheetCard, "Connect Account", "اکانت را متصل کنید",
                           UI::ButtonStyle::Secondary, {0.5f, 1}, {620, 120}, {0, -250});
        UI::Picture(&account->gameObject(), "Icon", "icon_phone", {1, 0.5f}, {64, 64}, {-60, -4});
        // The right inset of 110 leaves room for the phone icon, which spans 28 to 92 from that
        // edge.
        UI::Caption(account)->gameObject().Stretch(40, 0, 110, 10);
        client->buttonConnectToAccount = account;
        client->buttonConnectToAccountLabel = UI::Caption(account);
        account->Bind(client, "OpenSignupPanel");
        auto* edit = UI::MakeButton(sheetCard, "Edit Nickname", "تغییر نام",
                                    UI::ButtonStyle::Secondary, {0, 0}, {200, 80}, {130, 80});
        edit->Bind(change, "OpenChangePage");
        // Only registered players rename; the menu's data reply decides.
        edit->SetInteractable(false);
        // Without menu data nothing in this function enables the button, so it stays locked. With
        // it, the stored pointer lets the reply switch it on.
        if (menuData) menuData->editNickname = edit;
    }
}

}  // namespace scenes
