#include "account/Account.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "account/CheckAndroidPermissions.h"
#include "account/CurrenciesManager.h"
#include "account/DataManager.h"
#include "account/Loading.h"
#include "account/UserScoreDataManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "net/DisConnected.h"
#include "net/Reconnector.h"
#include "platform/Device.h"
#include "ui/MessageBox.h"
#include "ui/PanelManager.h"
#include "ui/PopupMessageBox.h"

namespace Server {
using Data::DataManager;
using TcpClientKit::Client;
using TcpClientKit::ConnectingStatus;

namespace {

constexpr const char* kRestartCaption = "شروع مجدد";
// Used for the "Ok" reply; kConfirmedText, for "ConfirmSignIn", differs from it by one space
// before the line break.
constexpr const char* kSignedInText =
    "خب، با موفقیت وارد بازی شدی\r\nالان کافیه روی گزینه 'شروع مجدد' بزنی تا یک بار "
    "بازیو ببندیم و با اکانت جدید بازش کنیم";
constexpr const char* kConfirmedText =
    "خب، با موفقیت وارد بازی شدی \r\nالان کافیه روی گزینه 'شروع مجدد' بزنی تا یک بار "
    "بازیو ببندیم و با اکانت جدید بازش کنیم";
constexpr const char* kSignInErrorText = "خطایی در صحت سنجی اطلاعات شما بوجود آمده است.";

// The button's callback captures nothing and ReOpen is static, so the box still works after the
// Account that led to it is gone.
void ShowRestartBox(const char* text) {
    if (auto* mb = Tools::MessageBox::Instance)
        mb->ShowMessage(
            1, text, Tools::MessageBox::MessageType::Normal, kRestartCaption,
            [] { Account::ReOpen(); }, true, true);
}

// What each start-up reply carries, as the player reads it.
constexpr const char* kProfileData = "اطلاعات حساب";
constexpr const char* kSettingsData = "تنظیمات بازی";
constexpr const char* kCatalogData = "فهرست فروشگاه";
// The middle of a sentence: StartupReplyFailed puts the quoted name of the data before it and the
// quoted button caption after it, so a new wording must still read on from both.
constexpr const char* kBrokenReplyText =
    "از سرور ناقص یا نادرست رسید و ورود به بازی ادامه پیدا "
    "نمی‌کند. "
    "گزارش خطا فرستاده شد. برای شروع دوباره";

// Does nothing once the loading screen is gone. In a clean start the shares added here are 0.1 for
// the connection, 0.2 for the profile, 0.1 for the settings and 0.3 for the catalog, 0.7 in total.
void AddToBar(float t) {
    if (auto* l = Initialize::Loading::Instance) l->Add(t);
}

}  // namespace

// Called from catch blocks, so a std::exception raised while building or sending the report is
// logged and goes no further. An empty code selects the plain form, with message and inner text
// joined by a blank line; otherwise ErrorReport builds the record from the code.
void Account::SendErrorReport(std::string_view code, std::string_view message,
                              std::string_view inner) {
    try {
        SerializedData::FeedbackMessage report;
        if (code.empty())
            report = SerializedData::FeedbackMessage(
                std::string(message) + "\n\n" + std::string(inner), DataManager::OSImei());
        else
            report = SerializedData::FeedbackMessage::ErrorReport(code, message, inner,
                                                                  DataManager::OSImei());
        Client::Send("SendFeedback", report.ToString());
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("error report not sent: ") + e.what());
    }
}

void Account::StartupReplyFailed(std::string_view code, std::string_view error,
                                 std::string_view what) {
    SendErrorReport(code, error);
    auto* loading = Initialize::Loading::Instance;
    // The report has gone out by now in every case; the box is skipped when there is no loading
    // screen, when the bar has reached ten tenths, or when a retry was already offered. If
    // settings and catalog both come broken, two reports are sent but one box appears.
    if (!loading || loading->Tenths() >= 10 || loading->retryOffered) return;
    loading->retryOffered = true;
    engine::Log::Warning("start-up stopped: " + std::string(what) + " unreadable; retry offered");
    const std::string text =
        "«" + std::string(what) + "» " + kBrokenReplyText + " «" + RetryCaption + "» را بزن.";
    if (auto* mb = Tools::MessageBox::Instance)
        mb->ShowMessage(
            1, text, Tools::MessageBox::MessageType::Alert, RetryCaption, [] { ReOpen(); }, true,
            true);
}

void Account::SignInRefused(std::string_view why) {
    auto* loading = Initialize::Loading::Instance;
    // The bar cannot fill without a profile: the way on is to start over.
    const bool offer = loading && loading->Tenths() < 10 && !loading->retryOffered;
    // The reason may be the dump of a server value of any length, so the log takes its first 80
    // bytes.
    engine::Log::Warning("sign-in refused by the server (" + std::string(why.substr(0, 80)) +
                         (offer ? "); retry offered" : ")"));
    auto* mb = Tools::MessageBox::Instance;
    if (!mb || (loading && loading->retryOffered)) return;
    // Past the check above, no offer means that the loading screen is gone or its bar is full: the
    // game can go on, so the player gets a plain notice without a restart.
    if (!offer) {
        mb->ShowMessage(kSignInErrorText, Tools::MessageBox::MessageType::Alert, true);
        return;
    }
    loading->retryOffered = true;
    mb->ShowMessage(
        1, kSignInErrorText, Tools::MessageBox::MessageType::Alert, RetryCaption, [] { ReOpen(); },
        true, true);
}

void Account::Awake() {
    Client::On(
        "Message",
        [](const std::string& d) {
            if (auto* mb = Tools::MessageBox::Instance) mb->MessageReceived(d);
        },
        false);
    Client::On(
        "PopupMessage",
        [](const std::string& d) {
            if (auto* pb = Tools::PopupMessageBox::Instance) pb->MessageReceived(d);
        },
        false);
    Client::On("ShowPanel", ShowPanelFromServer, false);
    Client::On("HidePanel", HidePanelFromServer, false);
    // The result can come after the loading screen is gone; it then goes to the
    // controller that is alive, or is answered as a later connection.
    current = this;
    Client::SetConnectResult([](ConnectingStatus s) {
        // A failed try of the reconnector is its own to answer: it tries again, and shows
        // the restart panel only once it gives up.
        using TcpClientKit::Reconnector;
        if (s != ConnectingStatus::Connected && Reconnector::Instance &&
            Reconnector::Current() == Reconnector::State::Reconnecting)
            return;
        if (current) {
            current->ConnectedResult(s);
        } else if (s == ConnectingStatus::Connected) {
            try {
                ReSignIn();
            } catch (const std::exception& e) {
                SendErrorReport("00", e.what());
            }
        } else {
            ShowDisconnectedPanel();
        }
    });
    Client::On("SignIn", SignInResult, true);
    Client::On("HintData", GameSettingResult, true);
    Client::On("GetCurrencies", CurrenciesResult, false);
    Client::On("GetUserScores", Data::UserScoreDataManager::UserScoresResult, false);
    Client::On("UpdateValues", DataManager::UpdateValuesResult, false);
    Client::On("UpdateWheelTime", UpdateWheelTimeResult, false);
    Client::On("OnlineUsersCount", OnClientsCountUpdated, false);
    Client::On("UpdateToken", UpdateToken, false);
    Client::On(
        "LeaderboardsData",
        [](const std::string& d) {
            if (leaderboardsDataReceived)
                leaderboardsDataReceived(d);
            else
                engine::Log::Info("Leaderboards received; no leaderboard screen yet.");
        },
        false);
    Client::On("LeaderBoardReward", OnLeaderBoardReward, false);
    Client::On(
        "ShowReviewPanel",
        [](const std::string& d) {
            if (openReviewPanel)
                openReviewPanel(d);
            else
                engine::Log::Info("Review panel asked for; no review prompt yet.");
        },
        false);
    RegisterAction("ReOpen", [] { ReOpen(); });
}

void Account::OnDestroy() {
    // Another Account may have taken over in its own Awake before this one is destroyed; clearing
    // the pointer without the test would cut that one off from connection results.
    if (current == this) current = nullptr;
}

void Account::Start() {
    StartRoutine(SignIn());
}

// Waits frame by frame until CheckAndroidPermissions raises its flag, and only then asks for the
// device id. The bar is reset before connecting, so the shares of this run count from an empty
// bar.
engine::Routine Account::SignIn() {
    while (!CheckAndroidPermissions::AllRequiredPermissionsGranted) co_await engine::NextFrame{};
    if (DataManager::Imei().size() < 2) DataManager::SetImei(platform::Device::Id());
    Data::UserScoreDataManager::userScoresLoaded = false;
    if (auto* l = Initialize::Loading::Instance) l->ResetLoadbar();
    if (platform::Device::NetworkReachable())
        Client::InitServer();
    else
        ShowDisconnectedPanel();
}

void Account::RequestSignIn(bool asGuest) {
    auto record = asGuest ? SerializedData::SignIn::ForGuest(DataManager::Imei(),
                                                             DataManager::OSImei(), HashCode)
                          : SerializedData::SignIn::ForToken(DataManager::Token(), HashCode);
    Client::Send("SignIn", record.ToString());
}

// Chooses the identity as the first sign-in does, by whether a token is stored, but sends it under
// "ReSignIn".
void Account::ReSignIn() {
    const bool guest = DataManager::Token().empty();
    auto record = guest ? SerializedData::SignIn::ForGuest(DataManager::Imei(),
                                                           DataManager::OSImei(), HashCode)
                        : SerializedData::SignIn::ForToken(DataManager::Token(), HashCode);
    Client::Send("ReSignIn", record.ToString());
}

void Account::ConnectedResult(ConnectingStatus status) {
    if (status == ConnectingStatus::Connected && connected) {
        // The loading screen still waits for the replies of the first sign-in, which a
        // re-sign-in does not repeat: with the link back, start-up begins again.
        if (auto* l = Initialize::Loading::Instance; l && l->Tenths() < 10) {
            engine::Log::Info("Connection back during start-up; starting over");
            ReOpen();
            return;
        }
        try {
            ReSignIn();
            if (clearShopRequest) clearShopRequest();
            return;
        } catch (const std::exception& e) {
            SendErrorReport("00", e.what());
        }
    }
    if (status == ConnectingStatus::Connected) {
        try {
            AddToBar(0.1f);
            engine::Log::Info("Successfully connect");
            RequestSignIn(DataManager::Token().empty());
            connected = true;
        } catch (const std::exception& e) {
            SendErrorReport("01", e.what());
        }
        return;
    }
    try {
        ShowDisconnectedPanel();
    } catch (const std::exception& e) {
        SendErrorReport("", e.what());
    }
}

// Takes either a bare word or a JSON object. The words must be tested first, because Ok without
// quotes is not JSON and would end in the catch block as a broken profile.
void Account::SignInResult(const std::string& data) {
    try {
        if (data == "SignInError") {
            SignInRefused("SignInError");
            return;
        }
        if (data == "Ok") {
            // Clearing the guest flag makes a repeated "Ok" pass silently, while "ConfirmSignIn"
            // shows its box each time.
            if (DataManager::Guest()) {
                DataManager::SetGuest(false);
                ShowRestartBox(kSignedInText);
            }
            return;
        }
        if (data == "ConfirmSignIn") {
            DataManager::SetGuest(false);
            ShowRestartBox(kConfirmedText);
            return;
        }
        const nlohmann::json j = SerializedData::Json::Parse(data);
        if (!j.is_object()) throw SerializedData::ReadError("sign-in reply is not a JSON object");
        auto result = j.find("result");
        // The match is exact: {"result":"ok"} passes, while {"result":"Ok"} or {"result":1} counts
        // as a refusal, with the value's dump as the reason. A refusal sends no error report,
        // unlike an unreadable reply.
        if (result == j.end() || !result->is_string() || result->get<std::string>() != "ok") {
            SignInRefused(result == j.end() ? "result missing" : "result " + result->dump());
            return;
        }
        // Parsed into a new profile that replaces the old one only when it is whole.
        auto user = std::make_shared<Types::User>();
        user->Parse(data);
        // Done before the profile is published, so readers of DataManager::User don't meet it
        // without this step.
        Data::UserScoreDataManager::ApplyTo(*user);
        DataManager::User = user;
        // The wheel is open when no waiting time is left: zero or negative ticks give true.
        UseWheel = user->WheelTime.Ticks() <= 0;
        engine::Log::Info("Signed in: " + user->ToString());
        AddToBar(0.2f);
    } catch (const std::exception& e) {
        StartupReplyFailed("03", e.what(), kProfileData);
    }
}

void Account::GameSettingResult(const std::string& data) {
    try {
        DataManager::SetGameSetting(
            SerializedData::Json::Read<SerializedData::GameSettingData>(data));
        engine::Log::Info("Game setting received.");
        AddToBar(0.1f);
    } catch (const std::exception& e) {
        StartupReplyFailed("06", e.what(), kSettingsData);
    }
}

void Account::CurrenciesResult(const std::string& data) {
    try {
        Currencies::CurrenciesManager::FillFromPayload(data);
        engine::Log::Info("Currencies received.");
        AddToBar(0.3f);
    } catch (const std::exception& e) {
        StartupReplyFailed("02", e.what(), kCatalogData);
    }
}

// Changes the time inside the current profile, so it needs a finished sign-in. It throws to its
// caller on bad input, before the old time is touched or the hook is called.
void Account::UpdateWheelTimeResult(const std::string& data) {
    if (!DataManager::User) throw std::logic_error("UpdateWheelTime before sign-in: no user");
    char* end = nullptr;
    const double seconds = std::strtod(data.c_str(), &end);
    // strtod stops at the first character it can't use, so the whole text must be consumed: "90"
    // gives 90 seconds, "90s" throws. It also accepts "inf" and "nan", which the last test
    // rejects.
    if (data.empty() || end != data.c_str() + data.size() || !std::isfinite(seconds))
        throw std::invalid_argument("UpdateWheelTime: not a number of seconds");
    DataManager::User->WheelTime = Tools::TimeSpan::FromSeconds(seconds);
    engine::Log::Info("Wheel time updated.");
    if (wheelTimeUpdated) wheelTimeUpdated();
}

// The token is stored even with no profile yet. Once it is non-empty, ReSignIn and ConnectedResult
// sign in by token instead of as a guest.
void Account::UpdateToken(const std::string& data) {
    if (DataManager::User) DataManager::User->Guest = false;
    DataManager::SetToken(data);
    engine::Log::Info("token updated");
}

void Account::OnClientsCountUpdated(const std::string& data) {
    engine::Log::Info(data);
    // Stored before the event fires, so listeners can read the new text.
    DataManager::OnlineClientsCountMessage = data;
    DataManager::OnOnlineClientsCountUpdate().Invoke();
}

// Collects into a local map and replaces the stored reward at the end: {"a":"1","b":2} throws at b
// and leaves the previous reward whole.
void Account::OnLeaderBoardReward(const std::string& data) {
    const nlohmann::json j = SerializedData::Json::Parse(data);
    if (!j.is_object()) throw SerializedData::ReadError("LeaderBoardReward: expected an object");
    std::map<std::string, std::string> reward;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it.value().is_string()) throw SerializedData::ReadError("LeaderBoardReward: text");
        reward[it.key()] = it.value().get<std::string>();
    }
    DataManager::LeaderBoardReward = std::move(reward);
}

void Account::ShowPanelFromServer(const std::string& data) {
    if (auto* pm = Tools::PanelManager::Instance) pm->ShowPanel(data);
}

void Account::HidePanelFromServer(const std::string& data) {
    if (auto* pm = Tools::PanelManager::Instance) pm->HidePanel(data);
}

void Account::ShowDisconnectedPanel() {
    if (auto* d = TcpClientKit::DisConnected::Instance) d->ShowHideNoInternet(true);
}

// Objects tagged "Undestroyable" are destroyed by hand first, then the connection is closed, and
// scene 0 is loaded last so that it starts without the old connection. With no engine running, the
// connection is still closed.
void Account::ReOpen() {
    engine::Log::Info("ReOpen");
    engine::Engine* e = engine::Engine::Current();
    if (e)
        for (engine::Object* o : e->FindAllWithTag("Undestroyable")) e->Destroy(o);
    Client::CloseConnection();
    if (e) e->LoadScene(0);
}

}  // namespace Server
