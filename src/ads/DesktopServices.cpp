/*
 * Installs the desktop versions of the ad, billing, analytics and notification services and
 * connects them to the game. ClientLink carries their messages over the game's own client
 * connection, and two hooks lend them the UI's pictures and back-key handling. Install them before
 * the components start: AdManager and AnalyticsStart look their service up once and do nothing
 * when it is null.
 */
#include "ads/DesktopServices.h"

#include <filesystem>

#include "engine/Log.h"
#include "net/Client.h"
#include "platform/Services.h"
#include "platform/desktop/DesktopAds.h"
#include "platform/desktop/DesktopAnalytics.h"
#include "platform/desktop/DesktopBilling.h"
#include "platform/desktop/DesktopNotifications.h"
#include "platform/desktop/Host.h"
#include "ui/BackKey.h"
#include "ui/Kit.h"

namespace Ads {
namespace {

// The game connection as the desktop services' link. Their handlers belong to no screen.
class ClientLink : public platform::ServiceLink {
  public:
    // Being offline and a throwing send both come back as false, so callers need no exception
    // handling of their own.
    bool Send(const std::string& name, const std::string& payload) override {
        using TcpClientKit::Client;
        if (Client::ConnectingStat() != TcpClientKit::ConnectingStatus::Connected) return false;
        try {
            Client::Send(name, payload);
            return true;
        } catch (const std::exception& e) {
            engine::Log::Info(name + " not sent: " + e.what());
            return false;
        }
    }
    void On(const std::string& name, std::function<void(const std::string&)> handler) override {
        TcpClientKit::Client::On(name, std::move(handler), false);
    }
};

}  // namespace

void InstallDesktopServices(const std::string& dataDir) {
    // Static, because the services built below are given this link and outlive the call.
    static ClientLink link;
    using namespace platform;
    desktop::PictureResolver = [](const std::string& name) { return UI::Sprite(name); };
    desktop::CloseOnBack = [](engine::Object* overlay, engine::Button* close) {
        UI::CloseOnBack(overlay, close);
    };
    // Both ad networks share this one inventory client, and shared ownership keeps it alive while
    // either still holds it.
    auto inventory = std::make_shared<desktop::AdInventoryClient>(link);
    Services::Install(std::unique_ptr<IAdNetworkA>(new desktop::DesktopAdNetworkA(inventory)));
    Services::Install(std::unique_ptr<IAdNetworkB>(new desktop::DesktopAdNetworkB(inventory)));
    Services::Install(std::unique_ptr<IBilling>(new desktop::DesktopBilling(link)));
    Services::Install(std::unique_ptr<IAnalytics>(new desktop::DesktopAnalytics(
        link, (std::filesystem::path(dataDir) / "analytics.jsonl").string())));
    Services::Install(std::unique_ptr<ILocalNotifications>(new desktop::DesktopNotifications()));
}

}  // namespace Ads
