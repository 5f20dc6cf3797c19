#pragma once
// Phone sign-up (nickname and number, then the code sent to the phone), phone
// sign-in on a new device (number, then code), and the nickname change. The
// server keeps the accounts; these screens check the input, send the requests
// and follow the replies.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Object.h"

namespace Data {
class MainMenuData;
}

class SignUpClient : public engine::Component {
  public:
    // The resend countdown's next whole second.
    double UpdateDueIn() const override;
    static inline SignUpClient* Instance = nullptr;
    // Seconds before a code may be asked for again.
    static inline double resendDelaySeconds = 60;
    static constexpr int kMinNicknameLength = 2, kMaxNicknameLength = 20;

    engine::InputField *Inickname = nullptr, *IPhoneNumber = nullptr, *IConfirmCode = nullptr;
    engine::InputField *IPhoneNumberSignIn = nullptr, *IConfirmCodeSignIn = nullptr;
    engine::Object* panelSignUp = nullptr;
    engine::Button* buttonConnectToAccount = nullptr;
    engine::Text* buttonConnectToAccountLabel = nullptr;
    engine::Object* signinPage = nullptr;
    // The steps inside the panel: number entry and code entry, for each flow.
    engine::Object *signUpPhonePage = nullptr, *signUpCodePage = nullptr;
    engine::Object *signInPhonePage = nullptr, *signInCodePage = nullptr;
    // The resend buttons of the two code steps, with their labels.
    engine::Button *resendSignUp = nullptr, *resendSignIn = nullptr;
    engine::Text *resendSignUpLabel = nullptr, *resendSignInLabel = nullptr;
    engine::Image* phoneBackground = nullptr;  // behind IPhoneNumber
    Data::MainMenuData* menuData = nullptr;    // its nickname labels are refreshed
    std::string tempNickname;

    engine::Color AcceptTextColor, IdleTextColor, WrongTextColor;
    engine::Color AcceptImageColor, IdleImageColor, WrongImageColor;

    void OpenSignupPanel();
    void CloseSignupPanel();
    void OpenSignInPage();
    void CloseSignInPage();
    void RequestSignUpCode();
    void RequestSignUp(const std::string& nickName, const std::string& phoneNumber);
    void RequestConfirmCode();
    void ConfirmSignUp(const std::string& data);
    void RequestSignIn();
    void ConfirmSignInCode();
    void ValueChangeCheck(int i);
    // Back from a code step to its number step.
    void BackToPhoneStep();
    void ResendCode();

    // The phone input's colouring rule: blank counts as valid; otherwise 11
    // characters holding "09", then one or more of "1,23", then a digit.
    static bool IsValidEmailOrPhone(const std::string& email);
    static bool IsValidNickname(const std::string& username);
    // "09" and nine digits from what was typed: Persian digits, spaces, dashes and
    // a leading +98 or 0098 are accepted; nullopt for anything else.
    static std::optional<std::string> NormalisePhone(std::string_view typed);
    // The nickname as it is sent (trimmed), or nullopt when it breaks a rule.
    static std::optional<std::string> CheckedNickname(std::string_view typed);
    // A confirmation code: at least 4 digits, Persian or ASCII, fitting 32 bits.
    static std::optional<std::int32_t> ParseCode(std::string_view typed);
    // Seconds until a code may be asked for again (0 when it may).
    double ResendWait() const;

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void ShowMessage(const std::string& text);
    void ShowStep(engine::Object* phonePage, engine::Object* codePage, bool codeStep);
    void CodeRequested();
    void SetButtonState();
    enum class Flow { None, SignUp, SignIn };
    Flow lastRequest = Flow::None;
    std::string lastPhone;
    double resendAt = 0;  // unscaled time at which resending is allowed
    int shownWait = -1;
};

class ChangeName : public engine::Component {
  public:
    static inline ChangeName* Instance = nullptr;

    engine::InputField* newName = nullptr;
    engine::Object* ChangePage = nullptr;
    Data::MainMenuData* menuData = nullptr;

    void OpenChangePage();
    void CloseChangePage();
    void EditNickname();
    void editNickNameResult(const std::string& data);
    // Blank, "@" or "#": false; with a "," true; otherwise true when it has no ":".
    // Names too long for the server or holding the wire's terminator are false too.
    static bool IsValidName(const std::string& username);

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

  private:
    std::string sentName;
};
