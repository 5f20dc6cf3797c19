#pragma once
// The account and service payload records: each lists its members once for
// the shared JSON writer and reader (account/Json.h).
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "account/Json.h"

namespace SerializedData {

using Text = std::optional<std::string>;

// Base of the payload records; a record's text form is its JSON object.
class Serialized {
  public:
    virtual ~Serialized() = default;
    virtual std::string ToString() const = 0;
};

// Gives a record its ToString from its member list.
template <class Derived>
class Record : public Serialized {
  public:
    std::string ToString() const override {
        return Json::Write(static_cast<const Derived&>(*this));
    }
};

class SignIn : public Record<SignIn> {
  public:
    Text Imei, OsImei, Token, PhoneNumber;
    bool Guest = false;
    Text HashCode;
    bool FirstSignIn = false;
    Text GameVersion;

    SignIn() = default;
    SignIn(Text imei, Text osImei, Text token, Text phoneNumber, bool guest, Text hashCode,
           bool firstSignIn, Text gameVersion)
        : Imei(std::move(imei)),
          OsImei(std::move(osImei)),
          Token(std::move(token)),
          PhoneNumber(std::move(phoneNumber)),
          Guest(guest),
          HashCode(std::move(hashCode)),
          FirstSignIn(firstSignIn),
          GameVersion(std::move(gameVersion)) {}

    // The two shapes the sign-in sends: by device identifiers, or by token.
    static SignIn ForGuest(Text imei, Text osImei, std::string_view version) {
        return SignIn(std::move(imei), std::move(osImei), "", "", true, std::string(version), false,
                      std::string(version));
    }
    static SignIn ForToken(Text token, std::string_view version) {
        return SignIn("", "", std::move(token), "", false, std::string(version), false,
                      std::string(version));
    }

    static constexpr auto Fields() {
        using J = SignIn;
        return std::tuple{Json::F("I", &J::Imei),        Json::F("O", &J::OsImei),
                          Json::F("T", &J::Token),       Json::F("P", &J::PhoneNumber),
                          Json::F("G", &J::Guest),       Json::F("H", &J::HashCode),
                          Json::F("F", &J::FirstSignIn), Json::F("GV", &J::GameVersion)};
    }
};

class SignUp : public Record<SignUp> {
  public:
    Text NickName, Phonenumber;

    SignUp() = default;
    SignUp(Text nickName, Text phonenumber)
        : NickName(std::move(nickName)), Phonenumber(std::move(phonenumber)) {}

    static constexpr auto Fields() {
        return std::tuple{Json::F("N", &SignUp::NickName), Json::F("P", &SignUp::Phonenumber)};
    }
};

class ConfirmCode : public Record<ConfirmCode> {
  public:
    std::int32_t Code = 0;

    ConfirmCode() = default;
    explicit ConfirmCode(std::int32_t code) : Code(code) {}

    static constexpr auto Fields() { return std::tuple{Json::F("C", &ConfirmCode::Code)}; }
};

class ConfirmSignIn : public Record<ConfirmSignIn> {
  public:
    std::int32_t Code = 0;
    bool Guest = false;

    ConfirmSignIn() = default;
    ConfirmSignIn(std::int32_t code, bool guest) : Code(code), Guest(guest) {}

    static constexpr auto Fields() {
        return std::tuple{Json::F("C", &ConfirmSignIn::Code), Json::F("G", &ConfirmSignIn::Guest)};
    }
};

class FeedbackMessage : public Record<FeedbackMessage> {
  public:
    std::optional<std::string> Text;
    std::optional<std::string> From;

    FeedbackMessage() = default;
    FeedbackMessage(std::optional<std::string> text, std::optional<std::string> from)
        : Text(std::move(text)), From(std::move(from)) {}

    // An error report: "{code}_{message}\n\n{inner}", the inner text empty when none.
    static FeedbackMessage ErrorReport(std::string_view placeCode, std::string_view message,
                                       std::string_view innerMessage,
                                       std::optional<std::string> from);

    static constexpr auto Fields() {
        return std::tuple{Json::F("T", &FeedbackMessage::Text),
                          Json::F("F", &FeedbackMessage::From)};
    }
};

class PurchaseIAP : public Record<PurchaseIAP> {
  public:
    Text OrderId, ProductId, Store;

    PurchaseIAP() = default;
    PurchaseIAP(Text orderId, Text productId, Text store)
        : OrderId(std::move(orderId)), ProductId(std::move(productId)), Store(std::move(store)) {}

    static constexpr auto Fields() {
        return std::tuple{Json::F("O", &PurchaseIAP::OrderId),
                          Json::F("P", &PurchaseIAP::ProductId), Json::F("S", &PurchaseIAP::Store)};
    }
};

// A value record outside the Serialized family; its member names are its keys.
struct ReportUser {
    std::int64_t ReportedUserId = 0;
    std::int64_t ChatId = 0;
    Text Message;

    ReportUser() = default;
    ReportUser(std::int64_t reportedUserId, std::int64_t chatId, Text message)
        : ReportedUserId(reportedUserId), ChatId(chatId), Message(std::move(message)) {}

    std::string ToString() const;

    static constexpr auto Fields() {
        return std::tuple{Json::F("ReportedUserId", &ReportUser::ReportedUserId),
                          Json::F("ChatId", &ReportUser::ChatId),
                          Json::F("Message", &ReportUser::Message)};
    }
};

class GameSettingData : public Record<GameSettingData> {
  public:
    std::int32_t SpeedModeHint = 0;
    std::int32_t NostalojiModeHint = 0;
    std::int32_t Nostaloji32ModeHint = 0;
    std::int32_t SpeedModePenCost = 0;
    std::int32_t NostalojiModePenCost = 0;
    std::int32_t Nostaloji32ModePenCost = 0;
    std::int32_t SpeedModeMaxHintCount = 0;
    std::int32_t NostalojiModeMaxHintCount = 0;
    std::int32_t Nostaloji32ModeMaxHintCount = 0;
    bool SpeedModeActived = false;
    bool NostalojiModeActived = false;
    bool Nostaloji32ModeActived = false;
    bool EsmfamilModeLeaderboardActive = false;
    bool CanUseVideoForWheel = false;
    Text NostalojiModeDeActivedMessage;
    Text Nostaloji32ModeDeActivedMessage;
    Text SpeedModeDeActivedMessage;
    std::int32_t WaitForEachUserInMatchMaking = 0;

    GameSettingData() = default;
    GameSettingData(std::int32_t speedModeHint, std::int32_t nostalojiModeHint,
                    std::int32_t nostaloji32ModeHint, std::int32_t speedModePenCost,
                    std::int32_t nostalojiModePenCost, std::int32_t nostaloji32ModePenCost,
                    std::int32_t speedModeMaxHintCount, std::int32_t nostalojiModeMaxHintCount,
                    std::int32_t nostaloji32ModeMaxHintCount, bool speedModeActived,
                    bool nostalojiModeActived, bool nostaloji32ModeActived,
                    bool esmfamilModeLeaderboardActive, bool canUseVideoForWheel,
                    Text nostalojiModeDeActivedMessage, Text nostaloji32ModeDeActivedMessage,
                    Text speedModeDeActivedMessage, std::int32_t waitForEachUserInMatchMaking)
        : SpeedModeHint(speedModeHint),
          NostalojiModeHint(nostalojiModeHint),
          Nostaloji32ModeHint(nostaloji32ModeHint),
          SpeedModePenCost(speedModePenCost),
          NostalojiModePenCost(nostalojiModePenCost),
          Nostaloji32ModePenCost(nostaloji32ModePenCost),
          SpeedModeMaxHintCount(speedModeMaxHintCount),
          NostalojiModeMaxHintCount(nostalojiModeMaxHintCount),
          Nostaloji32ModeMaxHintCount(nostaloji32ModeMaxHintCount),
          SpeedModeActived(speedModeActived),
          NostalojiModeActived(nostalojiModeActived),
          Nostaloji32ModeActived(nostaloji32ModeActived),
          EsmfamilModeLeaderboardActive(esmfamilModeLeaderboardActive),
          CanUseVideoForWheel(canUseVideoForWheel),
          NostalojiModeDeActivedMessage(std::move(nostalojiModeDeActivedMessage)),
          Nostaloji32ModeDeActivedMessage(std::move(nostaloji32ModeDeActivedMessage)),
          SpeedModeDeActivedMessage(std::move(speedModeDeActivedMessage)),
          WaitForEachUserInMatchMaking(waitForEachUserInMatchMaking) {}

    static constexpr auto Fields() {
        using J = GameSettingData;
        return std::tuple{Json::F("SMH", &J::SpeedModeHint),
                          Json::F("NMH", &J::NostalojiModeHint),
                          Json::F("N32MH", &J::Nostaloji32ModeHint),
                          Json::F("SMPC", &J::SpeedModePenCost),
                          Json::F("NMPC", &J::NostalojiModePenCost),
                          Json::F("N32MPC", &J::Nostaloji32ModePenCost),
                          Json::F("SMMHC", &J::SpeedModeMaxHintCount),
                          Json::F("NMMHC", &J::NostalojiModeMaxHintCount),
                          Json::F("N32MMHC", &J::Nostaloji32ModeMaxHintCount),
                          Json::F("SMA", &J::SpeedModeActived),
                          Json::F("NMA", &J::NostalojiModeActived),
                          Json::F("N32MA", &J::Nostaloji32ModeActived),
                          Json::F("EMLA", &J::EsmfamilModeLeaderboardActive),
                          Json::F("CUVFW", &J::CanUseVideoForWheel),
                          Json::F("NMDM", &J::NostalojiModeDeActivedMessage),
                          Json::F("N32MDM", &J::Nostaloji32ModeDeActivedMessage),
                          Json::F("SMDM", &J::SpeedModeDeActivedMessage),
                          Json::F("WFEUIM", &J::WaitForEachUserInMatchMaking)};
    }
};

inline std::string ReportUser::ToString() const {
    return Json::Write(*this);
}

}  // namespace SerializedData
