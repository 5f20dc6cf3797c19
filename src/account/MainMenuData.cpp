/*
 * Carries player data between the server, DataManager::User and the profile widgets. Start
 * subscribes and sends the requests; the handlers and a repeating routine then copy the user's
 * values into the texts, and Update deals with the back key. The user may be absent, so code that
 * reads it checks first. Handlers that capture this screen are removed in OnDestroy, while the
 * static ones hold no instance.
 */
#include "account/MainMenuData.h"

#include <cmath>
#include <cstdio>

#include "account/DataManager.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Rtl.h"
#include "net/Client.h"
#include "ui/BackKey.h"
#include "ui/ExitMessageBox.h"
#include "ui/PanelManager.h"
#include "ui/SoundManager.h"

namespace Data {
using TcpClientKit::Client;

namespace {

// Widgets are optional, so callers can pass a null text.
void Set(engine::Text* t, const std::string& s) {
    if (t) t->SetText(s);
}

// Seconds rounded to one decimal, without a trailing ".0".
std::string OneDecimal(double seconds) {
    // Rounding comes before the whole-number test: 11.96 becomes 12.0 and prints as "12", while
    // 12.34 prints as "12.3".
    const double r = std::round(seconds * 10) / 10;
    char buf[32];
    if (r == std::floor(r))
        std::snprintf(buf, sizeof buf, "%.0f", r);
    else
        std::snprintf(buf, sizeof buf, "%.1f", r);
    return buf;
}

// Fills one mode's widgets from one result record; the rank is passed in because the caller
// computes it. The disabling panel depends on finished results alone, so games started without a
// win, loss or draw still leave it showing.
void ShowMode(const MainMenuData::ModeWidgets& w, const SerializedData::GameResultData& d,
              int rank) {
    if (w.chart) w.chart->ChangeValue(d.EqualCount, d.LoseCount, d.WinCount);
    Set(w.win, "برد: " + std::to_string(d.WinCount));
    Set(w.lose, "باخت: " + std::to_string(d.LoseCount));
    Set(w.equal, "مساوی: " + std::to_string(d.EqualCount));
    Set(w.score, std::to_string(d.GamesScore));
    Set(w.gameCount, std::to_string(d.GamesStarted));
    Set(w.averageTime, OneDecimal(d.WinAverageTime.TotalSeconds()) + " ثانیه");
    Set(w.rank, std::to_string(rank));
    if (w.disableScorePanel)
        w.disableScorePanel->SetActive(d.WinCount == 0 && d.LoseCount == 0 && d.EqualCount == 0);
}

void PlaySfx(const std::string& tag) {
    Manager::SoundManager::PlaySfxIfAny(tag);
}

}  // namespace

void MainMenuData::Awake() {
    RegisterAction("UpdateUserValue", [this] { UpdateUserValue(); });
}

void MainMenuData::Start() {
    if (DataManager::User) {
        Client::On(
            "UserData", [this](const std::string& d) { UserData(d); }, true);
        Client::On(
            "UpdateUserScoreData", [this](const std::string& d) { UpdateUserScoreData(d); }, true);
        Client::On("UpdateUserScore", UpdateUserScore, true);
        // Sent only after the subscriptions above, so that a reply finds its handler.
        for (const char* e : {"UserData", "UpdateUserScoreData", "UpdateValues", "ServerTime"})
            Client::Send(e, "");
    }
    StartRoutine(Refresh());
    engine::Log::Info("UpdateUserValue");
    if (auto* sm = Manager::SoundManager::Instance) {
        // A music failure is only logged, so the coin and market subscriptions below still happen.
        try {
            sm->PlayMusic("menu");
        } catch (const std::exception& e) {
            engine::Log::Warning(e.what());
        }
    }
    coinToken = DataManager::OnCoinUpdate().Add([this] { UpdateCounters(); });
    // Runs the listener just added, so the counters are written without waiting for the next coin
    // change.
    DataManager::OnCoinUpdate().Invoke();
    // OnDestroy does not remove this subscription, so one left by an earlier menu is dropped
    // before subscribing again.
    Client::RemoveEvent("MarketStatus");
    Client::On("MarketStatus", MarketStatusChecker, true);
    Client::Send("MarketStatus", store);
}

void MainMenuData::OnDestroy() {
    // The token is 0 until Start has subscribed.
    if (coinToken) DataManager::OnCoinUpdate().Remove(coinToken);
    // The handlers hold this screen; a message after it is gone must not reach it.
    Client::RemoveEvent("UserData");
    Client::RemoveEvent("UpdateUserScoreData");
}

// Updates before the first wait, so the widgets do not stay unfilled for a whole interval.
engine::Routine MainMenuData::Refresh() {
    while (true) {
        UpdateUserValue();
        co_await engine::Seconds{kRefreshSeconds};
    }
}

// The text is ignored; the message's arrival is the signal to set the nickname button, which stays
// disabled for guests, and to ask for the scores.
void MainMenuData::UserData(const std::string&) {
    if (editNickname) editNickname->SetInteractable(!DataManager::Guest());
    Client::Send("GetUserScores", "");
}

void MainMenuData::UpdateUserScoreData(const std::string&) {
    UpdateUserValue();
}

// Checks everything before storing, so a bad message leaves the old score. "12a" parses as 12 with
// only 2 of 3 characters used and throws; stoll itself throws when there is no number at all.
void MainMenuData::UpdateUserScore(const std::string& data) {
    if (!DataManager::User) return;
    std::size_t used = 0;
    // Parsed wider than the field, so 2147483648 fails the range check instead of wrapping to a
    // negative score.
    const long long v = std::stoll(data, &used);
    if (used != data.size() || v < INT32_MIN || v > INT32_MAX)
        throw std::invalid_argument("UpdateUserScore: not a 32-bit number");
    DataManager::User->Score = static_cast<std::int32_t>(v);
}

// The comparison ignores case, so "True" also opens the panel; other text does nothing.
void MainMenuData::MarketStatusChecker(const std::string& data) {
    std::string lower;
    for (char c : data) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true")
        if (auto* pm = Tools::PanelManager::Instance) pm->ShowPanel("BuyCoinMarket");
}

void MainMenuData::UpdateNickName() {
    const auto& user = DataManager::User;
    if (!user) return;
    const std::string nick = user->NickName.value_or("");
    for (auto* t : nickNames) {
        if (!t) continue;
        // Only texts that do not report Rtl get the name converted by ToDisplay.
        t->SetText(t->Rtl() ? nick : engine::Rtl::ToDisplay(nick));
    }
}

void MainMenuData::UpdateCounters() {
    const auto& user = DataManager::User;
    if (!user) return;
    Set(coinText, std::to_string(user->Coin));
    Set(penText, std::to_string(user->Pen));
}

void MainMenuData::UpdateUserValue() {
    UpdateNickName();
    UpdateCounters();
    const auto& user = DataManager::User;
    if (!user) return;
    const auto& speed = user->GameResultSpeedMode;
    const auto& classic = user->GameResultNostalojiMode;
    ShowMode(esmFamil, speed, classic.GamesRank + speed.GamesRank);
    ShowMode(vozoroz, classic, 2 * classic.GamesRank);
    // Copies the text ShowMode has just written, so it has to come after that call.
    if (vozorozScores && vozoroz.score) vozorozScores->SetText(vozoroz.score->GetText());
    Set(esmfamilScores, std::to_string(classic.GamesScore + speed.GamesScore));
}

void MainMenuData::Update() {
    if (!engine::Input::BackPressed()) return;
    // An open overlay (a sheet, the sign-up, a message) closes first.
    if (UI::BackCloses::CloseTopmost()) return;
    auto* box = Tools::ExitMessageBox::Instance;
    if (!box) return;
    // A back press while the exit question is showing closes it rather than asking again.
    if (!box->isHiding) {
        box->CloseMessage();
        return;
    }
    // Cleared so that the next press takes the closing branch above.
    box->isHiding = false;
    box->ShowMessage("باور نکردنیه!! جدی جدی می خوای بری؟", true);
    const auto& user = DataManager::User;
    if (!user) return;
    // Only the first selected keyboard plays a sound; an Id of 4 requests "KeyInputUp_4".
    for (const auto& c : user->Currencies)
        if (c->Selected && c->Type == Currencies::CurrencyType::Keyboard) {
            PlaySfx("KeyInputUp_" + std::to_string(c->Id));
            break;
        }
}

}  // namespace Data
