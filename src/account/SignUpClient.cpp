/*
 * Runs phone sign-up, phone sign-in and the nickname change as two components that check typed
 * text, send a request and act on the server's reply. A sign-up or sign-in request that passes the
 * checks records its flow and number, starts the resend countdown and moves the page from number
 * entry to code entry. ConfirmSignUp then stores the token and updates the user, the menu and the
 * buttons. Replies find the live component through its static Instance, which Awake sets before
 * Start registers the handlers.
 */
#include "account/SignUpClient.h"

#include <cmath>
#include <regex>

#include "account/DataManager.h"
#include "account/DataProtection.h"
#include "account/MainMenuData.h"
#include "account/ProfileUI.h"
#include "account/SerializedData.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Rtl.h"
#include "engine/Time.h"
#include "net/Client.h"
#include "ui/MessageBox.h"
#include "ui/PanelManager.h"
#include "ui/VelTabMenu.h"

using Data::DataManager;
using TcpClientKit::Client;
using Tools::MessageBox;

namespace {

constexpr const char* kConnectLabel = "اکانت را متصل کنید";
constexpr const char* kConnectedLabel = "اکانت متصل است";
constexpr const char* kBadPhone = "شماره وارد شده معتبر نیست";
constexpr const char* kBadNickname = "نام وارد شده معتبر نیست";
constexpr const char* kBadCode = "کد وارد شده معتبر نیست";
constexpr float kFieldTint = 0.14f;

std::string TextOf(const engine::InputField* f) {
    return f ? f->GetText() : std::string();
}

// Bytes are read as unsigned because Persian letters in UTF-8 are made of bytes from 0x80 up; as
// signed values they would be negative and count as control characters.
bool HasControlOrTerminator(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return s.find("<eof>") != std::string_view::npos;
}

// Counts code points, not bytes: a three-letter Persian name is 3 here though it takes 6 bytes, so
// the length limits treat both scripts alike.
std::size_t Length(std::string_view s) {
    return engine::Rtl::ToUtf32(s).size();
}

// Persian digits of the seconds left, for the resend button.
std::string PersianNumber(int n) {
    static const char* digits[] = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"};
    std::string ascii = std::to_string(n), out;
    // Needs n to be zero or more, since a minus sign would index outside the table. 42 becomes
    // "۴۲".
    for (char c : ascii) out += digits[c - '0'];
    return out;
}

void SetColour(engine::InputField* f, engine::Color c) {
    if (!f) return;
    f->textColor = c;
    // The colour is a plain field write, so the engine is told separately that something changed.
    if (auto* e = engine::Engine::Current()) e->MarkDirty();
}

// An overlay over the menu: the tab bar moves away and swipes stop reaching the
// carousel under it, and both come back when it closes.
void MenuCovered(bool covered) {
    UI::VelTabMenu::MoveTabBar(covered ? 0 : 1);
    if (auto* m = UI::VelTabMenu::Instance) m->ChangeFocus(!covered);
}

void ToMessageBox(const std::string& text) {
    if (auto* mb = MessageBox::Instance)
        mb->ShowMessage(text, MessageBox::MessageType::Normal, true);
}

}  // namespace

// --- Checks ---------------------------------------------------------------------------

bool SignUpClient::IsValidEmailOrPhone(const std::string& email) {
    if (engine::Rtl::Trim(email).empty()) return true;
    // In "09123456789" the pattern takes "09", then "123", then "4", and the length test supplies
    // the 11. ValueChangeCheck uses this rule for colour; what is sent goes by NormalisePhone.
    static const std::regex pattern("[0][9][1,2,3]+[0-9]");
    return std::regex_search(email, pattern) && Length(email) == 11;
}

bool SignUpClient::IsValidNickname(const std::string& username) {
    if (username.empty() || username.find_first_of("@#") != std::string::npos) return false;
    // One accepted character is enough: "a!" passes and "!!" does not. Persian digits lie above
    // U+06CC, so a name made only of them is refused.
    for (char32_t c : engine::Rtl::ToUtf32(username)) {
        const bool ascii = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_';
        if (ascii || (c >= U'\u0627' && c <= U'\u06CC')) return true;
    }
    return false;
}

std::optional<std::string> SignUpClient::NormalisePhone(std::string_view typed) {
    // Digits are turned into ASCII first, because the tests below compare with '0' to '9' and
    // ASCII prefixes.
    const std::string ascii = Vel::DataProtection::PersianToEnglish(engine::Rtl::Trim(typed));
    std::string digits;
    bool plus = false;
    // A single plus is accepted only before the first digit. Spaces and dashes are dropped
    // wherever they stand, and any other character refuses the whole input.
    for (char c : ascii) {
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c == '+' && digits.empty() && !plus)
            plus = true;
        else if (c != ' ' && c != '-')
            return std::nullopt;
    }
    // "+98 912 345 6789" leaves 989123456789 here and becomes 09123456789. A plus with another
    // country code is refused at once.
    if (plus) {
        if (digits.rfind("98", 0) != 0) return std::nullopt;
        digits = "0" + digits.substr(2);
    } else if (digits.rfind("0098", 0) == 0) {
        digits = "0" + digits.substr(4);
    }
    // Applied after the prefixes are rewritten, so each accepted spelling ends in the same
    // 11-digit form. "989123456789" without its plus still has 12 digits and fails.
    if (digits.size() != 11 || digits.rfind("09", 0) != 0) return std::nullopt;
    return digits;
}

std::optional<std::string> SignUpClient::CheckedNickname(std::string_view typed) {
    const std::string name(engine::Rtl::Trim(typed));
    // Measured after trimming, so surrounding spaces neither help a short name nor spoil a long
    // one.
    const std::size_t n = Length(name);
    if (n < kMinNicknameLength || n > kMaxNicknameLength || HasControlOrTerminator(name) ||
        !IsValidNickname(name))
        return std::nullopt;
    return name;
}

std::optional<std::int32_t> SignUpClient::ParseCode(std::string_view typed) {
    const std::string code = Vel::DataProtection::PersianToEnglish(engine::Rtl::Trim(typed));
    // The ten-digit cap keeps the sum below far inside a long long, so the 32-bit limit can be
    // tested after the loop. "9999999999" passes here and is refused there.
    if (code.size() < 4 || code.size() > 10) return std::nullopt;
    long long v = 0;
    for (char c : code) {
        if (c < '0' || c > '9') return std::nullopt;
        // The code becomes a number, so leading zeros are not kept: "0123" gives 123.
        v = v * 10 + (c - '0');
    }
    if (v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// --- Screen ---------------------------------------------------------------------------

void SignUpClient::Awake() {
    Instance = this;
    // Binds a method without arguments to the action name that controls use to call it.
    auto op = [this](const char* name, void (SignUpClient::*f)()) {
        RegisterAction(name, [this, f] { (this->*f)(); });
    };
    op("OpenSignupPanel", &SignUpClient::OpenSignupPanel);
    op("CloseSignupPanel", &SignUpClient::CloseSignupPanel);
    op("OpenSignInPage", &SignUpClient::OpenSignInPage);
    op("CloseSignInPage", &SignUpClient::CloseSignInPage);
    op("RequestSignUpCode", &SignUpClient::RequestSignUpCode);
    op("RequestConfirmCode", &SignUpClient::RequestConfirmCode);
    op("RequestSignIn", &SignUpClient::RequestSignIn);
    op("ConfirmSignInCode", &SignUpClient::ConfirmSignInCode);
    op("BackToPhoneStep", &SignUpClient::BackToPhoneStep);
    op("ResendCode", &SignUpClient::ResendCode);
    RegisterAction("ValueChangeCheck",
                   std::function<void(int)>([this](int i) { ValueChangeCheck(i); }));
}

void SignUpClient::Start() {
    // The handler looks Instance up when the reply arrives instead of capturing this, so a reply
    // after the screen is destroyed is dropped.
    Client::On(
        "ConfirmSignUp",
        [](const std::string& d) {
            if (Instance) Instance->ConfirmSignUp(d);
        },
        true);
    // The phone field reports every change with index 2.
    if (IPhoneNumber)
        IPhoneNumber->onValueChanged.Add([this](const std::string&) { ValueChangeCheck(2); });
    SetButtonState();
    // ValueChangeCheck reads the accept and wrong colours, so they must be set before the field's
    // first check.
    AcceptTextColor = {0.47f, 0.6f, 0.45f, 1};
    IdleTextColor = {0.4f, 0.4f, 0.4f, 1};
    WrongTextColor = {0.6f, 0.5f, 0.474f, 1};
    AcceptImageColor = {0.058f, 0.34f, 0, 1};
    IdleImageColor = {0, 0, 0, 1};
    WrongImageColor = {0.46f, 0, 0, 1};
}

void SignUpClient::OnDestroy() {
    // If a newer screen has already taken Instance, removing the event here would cut off that
    // screen's replies.
    if (Instance != this) return;
    Instance = nullptr;
    Client::RemoveEvent("ConfirmSignUp");
}

void SignUpClient::SetButtonState() {
    // Connecting is offered only to a guest with no stored token; either a registered user or a
    // token shows the account as connected.
    const bool canConnect = DataManager::Guest() && DataManager::Token().empty();
    if (buttonConnectToAccount) buttonConnectToAccount->SetInteractable(canConnect);
    if (buttonConnectToAccountLabel)
        buttonConnectToAccountLabel->SetText(canConnect ? kConnectLabel : kConnectedLabel);
}

void SignUpClient::ShowMessage(const std::string& text) {
    ToMessageBox(text);
}

void SignUpClient::ShowStep(engine::Object* phonePage, engine::Object* codePage, bool codeStep) {
    if (phonePage) phonePage->SetActive(!codeStep);
    if (codePage) codePage->SetActive(codeStep);
}

void SignUpClient::OpenSignupPanel() {
    // Opened from the profile sheet, the panel takes its place.
    if (auto* profile = ProfileUI::instance)
        if (profile->Profile && profile->Profile->ActiveSelf()) profile->CloseProfile();
    if (panelSignUp) panelSignUp->SetActive(true);
    if (signinPage) signinPage->SetActive(false);
    // Reopening starts at number entry even if the panel was closed on its code step.
    ShowStep(signUpPhonePage, signUpCodePage, false);
    MenuCovered(true);
    // Colours whatever the phone field already holds, since opening the panel is not itself a
    // change of text.
    ValueChangeCheck(2);
}

void SignUpClient::CloseSignupPanel() {
    if (panelSignUp) panelSignUp->SetActive(false);
    // Both pages are hidden because the menu is uncovered next, whichever of them was up.
    if (signinPage) signinPage->SetActive(false);
    MenuCovered(false);
}

void SignUpClient::OpenSignInPage() {
    // The sign-in page takes the sign-up panel's place.
    if (panelSignUp) panelSignUp->SetActive(false);
    if (signinPage) signinPage->SetActive(true);
    ShowStep(signInPhonePage, signInCodePage, false);
    MenuCovered(true);
}

void SignUpClient::CloseSignInPage() {
    if (signinPage) signinPage->SetActive(false);
    MenuCovered(false);
}

void SignUpClient::BackToPhoneStep() {
    // The active page tells which flow is on screen; with the sign-in page hidden or unset, the
    // sign-up steps are switched.
    if (signinPage && signinPage->ActiveSelf())
        ShowStep(signInPhonePage, signInCodePage, false);
    else
        ShowStep(signUpPhonePage, signUpCodePage, false);
}

void SignUpClient::RequestSignUpCode() {
    try {
        tempNickname = std::string(engine::Rtl::Trim(TextOf(Inickname)));
        RequestSignUp(TextOf(Inickname), TextOf(IPhoneNumber));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Null Reference ") + e.what());
    }
}

void SignUpClient::RequestSignUp(const std::string& nickName, const std::string& phoneNumber) {
    // The number is checked before the name, so when both are wrong only the number's message is
    // shown.
    const auto phone = NormalisePhone(phoneNumber);
    if (!phone) return ShowMessage(kBadPhone);
    const auto name = CheckedNickname(nickName);
    if (!name) return ShowMessage(kBadNickname);
    // Sent before any state changes: if sending throws, RequestSignUpCode logs it, the number step
    // stays up and no countdown starts.
    Client::Send("SignUp", SerializedData::SignUp(*name, *phone).ToString());
    lastRequest = Flow::SignUp;
    lastPhone = *phone;
    // Kept in its trimmed form for a resend and for ConfirmSignUp, whose reply carries only the
    // token.
    tempNickname = *name;
    CodeRequested();
    ShowStep(signUpPhonePage, signUpCodePage, true);
}

void SignUpClient::RequestConfirmCode() {
    const std::string typed = TextOf(IConfirmCode);
    // Pressing the button with an empty field does nothing; a filled but unusable one gets the
    // message.
    if (typed.empty()) return;
    const auto code = ParseCode(typed);
    if (!code) return ShowMessage(kBadCode);
    Client::Send("ConfirmSignUp", SerializedData::ConfirmCode(*code).ToString());
}

void SignUpClient::ConfirmSignUp(const std::string& data) {
    // The token is the whole payload: an empty or odd one is not stored.
    if (data.empty() || data.size() > 512 || HasControlOrTerminator(data)) {
        engine::Log::Warning("ConfirmSignUp reply without a usable token ignored");
        return;
    }
    engine::Log::Info("signup complete");
    DataManager::SetGuest(false);
    if (DataManager::User) {
        // The name is stored before UpdateNickName is called further down, so the refresh comes
        // after the new value is in place.
        DataManager::User->NickName = tempNickname;
        DataManager::User->Guest = false;
    }
    DataManager::SetToken(data);
    if (buttonConnectToAccountLabel) buttonConnectToAccountLabel->SetText(kConnectedLabel);
    // Guest is false by now, so this matches what SetButtonState would choose.
    if (buttonConnectToAccount) buttonConnectToAccount->SetInteractable(false);
    if (auto* mb = MessageBox::Instance)
        mb->ShowMessage(1, "ثبت نام انجام شد", MessageBox::MessageType::Normal, true, true);
    Client::Send("RequestCashedMessage", "");
    if (menuData) {
        menuData->UpdateNickName();
        // A registered player may rename from now on.
        if (menuData->editNickname) menuData->editNickname->SetInteractable(true);
    }
    if (auto* pm = Tools::PanelManager::Instance) pm->HideAllPopup();
    // The tab bar comes back with the panel gone.
    CloseSignupPanel();
}

void SignUpClient::RequestSignIn() {
    const auto phone = NormalisePhone(TextOf(IPhoneNumberSignIn));
    if (!phone) return ShowMessage(kBadPhone);
    // The number travels as plain text here, not as a serialized object like the sign-up request.
    Client::Send("RequestSignInWithPhoneNumber", *phone);
    lastRequest = Flow::SignIn;
    lastPhone = *phone;
    CodeRequested();
    ShowStep(signInPhonePage, signInCodePage, true);
}

void SignUpClient::ConfirmSignInCode() {
    // An empty field is under four digits, so it gets the bad-code message too.
    const auto code = ParseCode(TextOf(IConfirmCodeSignIn));
    if (!code) return ShowMessage(kBadCode);
    Client::Send("ConfirmSignIn", SerializedData::ConfirmSignIn(*code, false).ToString());
}

void SignUpClient::ValueChangeCheck(int i) {
    if (i != 2) return;
    // Persian digits colour as the digits they are.
    const std::string typed = TextOf(IPhoneNumber);
    // Falls back to the raw text when it is not a full number: blank then counts as valid, while
    // "0912" is too short and shows the wrong colour.
    const auto normal = NormalisePhone(typed);
    const bool ok = IsValidEmailOrPhone(normal ? *normal : typed);
    SetColour(IPhoneNumber, ok ? AcceptTextColor : WrongTextColor);
    if (phoneBackground) {
        // A light wash of the colour, so the number stays readable on it.
        engine::Color c = ok ? AcceptImageColor : WrongImageColor;
        c.a = kFieldTint;
        phoneBackground->SetColor(c);
    }
}

void SignUpClient::CodeRequested() {
    // Unscaled time keeps the wait in real seconds if game time is slowed or paused.
    resendAt = engine::Time::unscaledTime() + resendDelaySeconds;
    // No real wait is -1, so the next Update is sure to redraw the buttons and label.
    shownWait = -1;
}

double SignUpClient::ResendWait() const {
    const double left = resendAt - engine::Time::unscaledTime();
    return left > 0 ? left : 0;
}

void SignUpClient::ResendCode() {
    // Checked here as well as on the buttons, because the action can be called by name. Before the
    // first request the wait is already 0, so the flow test is what stops it.
    if (ResendWait() > 0 || lastRequest == Flow::None) return;
    if (lastRequest == Flow::SignUp)
        Client::Send("SignUp", SerializedData::SignUp(tempNickname, lastPhone).ToString());
    else
        Client::Send("RequestSignInWithPhoneNumber", lastPhone);
    // Each resend starts the full wait again.
    CodeRequested();
}

// Gives the time until the label must change. With 42.3 seconds left the label reads 43 and turns
// at 42.0, so the answer is 0.3. Once the wait is over, it asks for one more Update to show zero,
// then for none of its own.
double SignUpClient::UpdateDueIn() const {
    const double left = ResendWait();
    if (left <= 0) return shownWait == 0 ? kOnOtherFrames : 0;
    return left - std::floor(left);
}

void SignUpClient::Update() {
    // The resend buttons count down in whole seconds.
    const int wait = static_cast<int>(std::ceil(ResendWait()));
    if (wait == shownWait) return;
    shownWait = wait;
    const std::string label =
        wait > 0 ? "ارسال دوباره تا " + PersianNumber(wait) + " ثانیه" : "ارسال دوباره کد";
    // One timer serves both flows, so both pairs are updated together, whichever page is visible.
    for (auto [button, text] :
         {std::pair{resendSignUp, resendSignUpLabel}, std::pair{resendSignIn, resendSignInLabel}}) {
        if (button) button->SetInteractable(wait == 0);
        if (text) text->SetText(label);
    }
}

// --- Nickname change ------------------------------------------------------------------

bool ChangeName::IsValidName(const std::string& username) {
    // The view points into username, so it is used only within this call.
    const std::string_view name = engine::Rtl::Trim(username);
    if (name.empty() || name.find_first_of("@#") != std::string_view::npos) return false;
    const std::size_t n = Length(name);
    if (n < SignUpClient::kMinNicknameLength || n > SignUpClient::kMaxNicknameLength ||
        HasControlOrTerminator(name))
        return false;
    // The comma is tested before the colon: "a,b:c" passes while "a:b" does not.
    if (name.find(',') != std::string_view::npos) return true;
    return name.find(':') == std::string_view::npos;
}

void ChangeName::Awake() {
    Instance = this;
    RegisterAction("OpenChangePage", [this] { OpenChangePage(); });
    RegisterAction("CloseChangePage", [this] { CloseChangePage(); });
    RegisterAction("EditNickname", [this] { EditNickname(); });
}

void ChangeName::Start() {
    Client::On(
        "EditNickName",
        [](const std::string& d) {
            if (Instance) Instance->editNickNameResult(d);
        },
        true);
}

void ChangeName::OnDestroy() {
    // As with the sign-up screen, only the current Instance may remove the handler, or a newer
    // page would lose its replies.
    if (Instance != this) return;
    Instance = nullptr;
    Client::RemoveEvent("EditNickName");
}

void ChangeName::OpenChangePage() {
    // The field starts from the current name, or empty when the user has none; without a user its
    // text is left alone.
    if (newName && DataManager::User) newName->SetText(DataManager::User->NickName.value_or(""));
    if (ChangePage) ChangePage->SetActive(true);
}

void ChangeName::CloseChangePage() {
    if (ChangePage) ChangePage->SetActive(false);
}

void ChangeName::EditNickname() {
    const std::string typed = newName ? newName->GetText() : std::string();
    if (!IsValidName(typed)) {
        // Held for 1.1 s, then closable: a box without its button would never go away.
        if (auto* mb = MessageBox::Instance)
            mb->ShowMessage(1.1f, "فرمت نام وارد شده صحیح نیست.", MessageBox::MessageType::Alert,
                            true, true);
        return;
    }
    // The server trims the name; the menu shows what the server keeps.
    sentName = std::string(engine::Rtl::Trim(typed));
    Client::Send("EditNickName", sentName);
}

void ChangeName::editNickNameResult(const std::string& data) {
    if (data == "Ok") {
        engine::Log::Info("EditNickName complete");
        // An empty sentName means this page has sent nothing, so a stray "Ok" cannot blank the
        // user's name.
        if (DataManager::User && !sentName.empty()) DataManager::User->NickName = sentName;
        if (menuData) menuData->UpdateNickName();
        ToMessageBox("نام با موفقیت تغییر یافت");
        CloseChangePage();
    } else if (data == "ReachMax" || data == "NotEnoughCoins") {
        // The page stays open after either refusal, and the stored name is left as it was.
        engine::Log::Info("EditNickName reach max");
        ToMessageBox(data == "ReachMax" ? "به حداکثر تغییر نام کاربری رسیدی"
                                        : "به اندازه کافی سکه نداری");
    } else {
        engine::Log::Warning("EditNickName: unexpected reply ignored");
    }
}
