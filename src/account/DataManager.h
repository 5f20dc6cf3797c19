#pragma once
// The process-wide holder of the signed-in player's data and of the persisted
// identity (token, device identifier, guest flag).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "account/SerializedData.h"
#include "account/User.h"
#include "engine/Event.h"

namespace Data {

enum class TargetMarkets { Bazaar = 0 };

class DataManager {
  public:
    static constexpr const char* VersionCode = "2.6c";
    static constexpr TargetMarkets TargetMarket = TargetMarkets::Bazaar;

    static inline std::shared_ptr<Types::User> User;
    static inline std::string OnlineClientsCountMessage;
    static inline std::map<std::string, std::string> LeaderBoardReward;

    static engine::Event<>& OnOnlineClientsCountUpdate();
    static engine::Event<>& OnCoinUpdate();

    static const std::optional<SerializedData::GameSettingData>& GameSetting();
    static void SetGameSetting(std::optional<SerializedData::GameSettingData> setting);

    static std::string Token();
    static void SetToken(const std::string& token);
    static std::string Imei();
    static void SetImei(const std::string& imei);
    // An absent key reads as a guest.
    static bool Guest();
    static void SetGuest(bool guest);
    // The platform's device identifier, read each time, never stored here.
    static std::string OSImei();
    static void SetDeviceIdSource(std::function<std::string()> source);

    // Stores the online-count text and raises the event when it changed.
    static void SetOnlineClientsCountMessage(const std::string& text);

    // Handler of "UpdateValues": coins, pens and the pen timers from a JSON
    // object. Every key must be present and valid, else it throws and the user
    // is left as it was.
    static void UpdateValuesResult(const std::string& data);

    // Back to the state of a fresh process (tests).
    static void Reset();
};

}  // namespace Data
