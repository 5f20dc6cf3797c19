#pragma once
// The sign-in controller of the loading screen: registers the process-wide
// server handlers, connects, signs in, and fills the profile, the settings and
// the catalog from the replies; also the full restart.
#include <functional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "net/Client.h"

namespace Server {

class Account : public engine::Component {
  public:
    static constexpr const char* HashCode = "2.6c";

    bool connected = false;
    static inline bool UseWheel = false;

    // Hooks for the screens of later features; until they are set the events are logged.
    static inline std::function<void(const std::string&)> leaderboardsDataReceived;
    static inline std::function<void(const std::string&)> openReviewPanel;
    // Clears the shop's pending request after a reconnection.
    static inline std::function<void()> clearShopRequest;
    // Tells the wheel's countdown that the server sent a new wheel time.
    static inline std::function<void()> wheelTimeUpdated;

    static void RequestSignIn(bool asGuest);
    static void ReSignIn();
    void ConnectedResult(TcpClientKit::ConnectingStatus status);
    static void SignInResult(const std::string& data);
    static void GameSettingResult(const std::string& data);
    static void CurrenciesResult(const std::string& data);
    static void UpdateWheelTimeResult(const std::string& data);
    static void UpdateToken(const std::string& data);
    static void OnClientsCountUpdated(const std::string& data);
    static void OnLeaderBoardReward(const std::string& data);
    static void ShowPanelFromServer(const std::string& data);
    static void HidePanelFromServer(const std::string& data);
    static void ShowDisconnectedPanel();
    static void ReOpen();

    // Sends a "SendFeedback" error report: the place code ("" for none), the
    // failure's text and the inner text. Dropped when there is no connection.
    static void SendErrorReport(std::string_view code, std::string_view message,
                                std::string_view inner = {});
    // A start-up reply that could not be read: reports it, and while the loading screen
    // waits for it (the bar cannot fill any more) tells the player in Persian which data
    // came broken and offers a retry that starts over. `what` names the data.
    static void StartupReplyFailed(std::string_view code, std::string_view error,
                                   std::string_view what);
    static constexpr const char* RetryCaption = "تلاش دوباره";
    // The server refused the sign-in ("SignInError", or a reply whose result is not
    // "ok"): logged, and the player is told; while the loading screen waits for the
    // profile the box offers the retry that starts over.
    static void SignInRefused(std::string_view why);

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

  private:
    engine::Routine SignIn();
    static inline Account* current = nullptr;
};

}  // namespace Server
