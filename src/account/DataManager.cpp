/*
 * Keeps the signed-in player's data in process-wide statics and the identity values in the
 * engine's preferences, and raises an event after a shown value changes. User has to be set before
 * UpdateValuesResult is called. Nothing here takes a lock around the shared state.
 */
#include "account/DataManager.h"

#include <fstream>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace Data {
namespace {

// A static inside a function is built at the first call, so it is ready even for code that runs
// during static initialization.
std::optional<SerializedData::GameSettingData>& Setting() {
    static std::optional<SerializedData::GameSettingData> s;
    return s;
}

std::function<std::string()>& DeviceId() {
    static std::function<std::string()> f;
    return f;
}

// The desktop's stable machine identifier stands in for the phone's.
std::string MachineId() {
    // If the file cannot be opened, getline reads nothing and the identifier is an empty string.
    std::ifstream in("/etc/machine-id");
    std::string id;
    std::getline(in, id);
    return id;
}

using SerializedData::Json::Required;

}  // namespace

engine::Event<>& DataManager::OnOnlineClientsCountUpdate() {
    static engine::Event<> e;
    return e;
}

engine::Event<>& DataManager::OnCoinUpdate() {
    static engine::Event<> e;
    return e;
}

const std::optional<SerializedData::GameSettingData>& DataManager::GameSetting() {
    return Setting();
}

void DataManager::SetGameSetting(std::optional<SerializedData::GameSettingData> setting) {
    Setting() = std::move(setting);
}

std::string DataManager::Token() {
    return engine::Prefs::GetString("Token", "");
}
void DataManager::SetToken(const std::string& token) {
    engine::Prefs::SetString("Token", token);
}
std::string DataManager::Imei() {
    return engine::Prefs::GetString("Imei", "");
}
void DataManager::SetImei(const std::string& imei) {
    engine::Prefs::SetString("Imei", imei);
}
bool DataManager::Guest() {
    // Just the value 1 means guest; any other stored number reads as not a guest.
    return engine::Prefs::GetInt("Guest", 1) == 1;
}
void DataManager::SetGuest(bool guest) {
    engine::Prefs::SetInt("Guest", guest ? 1 : 0);
}

std::string DataManager::OSImei() {
    // An installed source wins; an empty function tests false and leads to the machine file.
    if (auto& f = DeviceId()) return f();
    return MachineId();
}

void DataManager::SetDeviceIdSource(std::function<std::string()> source) {
    DeviceId() = std::move(source);
}

void DataManager::SetOnlineClientsCountMessage(const std::string& text) {
    if (text == OnlineClientsCountMessage) return;
    // Stored before the event, so handlers that read the member see the new text.
    OnlineClientsCountMessage = text;
    OnOnlineClientsCountUpdate().Invoke();
}

void DataManager::UpdateValuesResult(const std::string& data) {
    engine::Log::Info("User coin and pen update.");
    if (!User) throw std::logic_error("UpdateValues before sign-in: no user");
    const nlohmann::json j = SerializedData::Json::Parse(data);
    if (!j.is_object()) throw SerializedData::ReadError("UpdateValues: expected a JSON object");
    // All four values are read into locals before the first assignment; a bad "chargePenTime"
    // therefore cannot leave new coins beside old timers.
    const auto coin = Required<std::int32_t>(j, "coin");
    const auto pen = Required<std::int32_t>(j, "pen");
    const auto next = Required<Tools::TimeSpan>(j, "nextPenTime");
    const auto charge = Required<Tools::TimeSpan>(j, "chargePenTime");
    // Turns a duration into a point in time: 5 minutes received at 12:00 gives 12:05.
    const auto timeLeft = Tools::DateTime::Now().Add(next);
    User->Coin = coin;
    User->Pen = pen;
    User->NextPenTime = next;
    User->ChargePenTime = charge;
    User->TimeLeft = timeLeft;
    OnCoinUpdate().Invoke();
}

// Preferences are not touched, so token, identifier and guest flag outlive this call.
void DataManager::Reset() {
    User.reset();
    OnlineClientsCountMessage.clear();
    LeaderBoardReward.clear();
    OnOnlineClientsCountUpdate().Clear();
    OnCoinUpdate().Clear();
    Setting().reset();
    DeviceId() = nullptr;
}

}  // namespace Data
