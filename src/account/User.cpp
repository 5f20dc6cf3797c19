/*
 * Turns the JSON text of a sign-in reply into profile fields, and prints a short form of the
 * profile. Parse collects the values in locals and assigns them after the last read that can
 * throw. It leaves both game result fields alone; UserScoreDataManager::ApplyTo fills those.
 */
#include "account/User.h"

namespace Types {
namespace {

using SerializedData::Json::Required;

}  // namespace

void User::Parse(const std::string& s) {
    const nlohmann::json j = SerializedData::Json::Parse(s);
    if (!j.is_object()) throw SerializedData::ReadError("sign-in reply is not a JSON object");
    // Everything is read before anything is stored, so a bad reply leaves no half profile.
    std::optional<std::string> nick;
    // The nickname may be absent: nick then stays empty, and the assignment below clears an
    // earlier NickName.
    if (auto it = j.find("nickName"); it != j.end())
        SerializedData::Json::ReadValue(*it, "nickName", nick);
    const auto coin = Required<std::int32_t>(j, "coin");
    const auto pen = Required<std::int32_t>(j, "pen");
    const auto score = Required<std::int32_t>(j, "score");
    const auto wheel = Required<Tools::TimeSpan>(j, "wheelTime");
    const auto guest = Required<bool>(j, "guest");
    const auto next = Required<Tools::TimeSpan>(j, "nextPenTime");
    const auto charge = Required<Tools::TimeSpan>(j, "chargePenTime");
    auto it = j.find("currencies");
    if (it == j.end()) throw SerializedData::ReadError("key \"currencies\" missing");
    auto owned = Currencies::ItemJson::ReadOwnedItems(Currencies::ItemJson::Unwrap(*it));

    NickName = std::move(nick);
    Coin = coin;
    Pen = pen;
    Score = score;
    WheelTime = wheel;
    Guest = guest;
    NextPenTime = next;
    ChargePenTime = charge;
    TimeLeft = Tools::DateTime::Now().Add(next);
    Currencies = std::move(owned);
}

std::string User::ToString() const {
    // A missing nickname prints as nothing, so 5 coins and 3 pens give ":5:3:" and the wheel time.
    return NickName.value_or("") + ":" + std::to_string(Coin) + ":" + std::to_string(Pen) + ":" +
           WheelTime.ToString();
}

}  // namespace Types
