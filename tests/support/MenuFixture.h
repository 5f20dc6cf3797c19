#pragma once
// The real start, loading and menu scenes on a headless engine with a manual clock,
// signed in by a scripted server; helpers to reply as the server, to read what the
// client sent and to work the menu.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "../net/ScriptedPeer.h"
#include "../ui/UiFixture.h"
#include "account/Account.h"
#include "account/CheckAndroidPermissions.h"
#include "account/CurrenciesManager.h"
#include "account/DataManager.h"
#include "account/UserScoreDataManager.h"
#include "engine/Graphic.h"
#include "net/Client.h"
#include "platform/Device.h"
#include "scenes/Scenes.h"
#include "social/LeaderboardManager.h"
#include "ui/MessageBox.h"
#include "ui/SpriteManager.h"
#include "ui/VelExtensions.h"
#include "ui/VelTabMenu.h"

// What the server's sign-in says of the player, and the replies that follow it.
struct Profile {
    int coin = 300;
    int pen = 4;
    std::string wheelTime = "01:00:00";
    std::string nextPenTime = "00:05:00";
    // Owned avatars and keyboards: the default ones in use.
    std::string owned =
        "{\"type\":2,\"id\":0,\"price\":0,\"level\":0,\"discount\":0,\"PurchaseType\":1,"
        "\"selected\":true,\"owned\":true},"
        "{\"type\":3,\"id\":30,\"price\":0,\"level\":0,\"discount\":0,\"PurchaseType\":1,"
        "\"selected\":true,\"owned\":true}";
    std::string catalog;  // empty: the fixture's catalog
    std::string hints = "{\"NMPC\":2,\"SMPC\":1,\"NMA\":true,\"SMA\":true,\"CUVFW\":false}";
    std::string scores = "{\"S\":{},\"N\":{}}";
};

inline std::string CatalogItem(int type, int id, int price, int purchaseType, int value = 0,
                               const std::string& purchaseId = "") {
    std::string s = "{\"type\":" + std::to_string(type) + ",\"id\":" + std::to_string(id) +
                    ",\"price\":" + std::to_string(price) +
                    ",\"level\":0,\"discount\":0,\"PurchaseType\":" + std::to_string(purchaseType);
    if (type <= 1) s += ",\"value\":" + std::to_string(value);
    if (type == 1) s += ",\"PurchaseId\":\"" + purchaseId + "\"";
    if (type >= 2) s += ",\"selected\":false,\"owned\":false";
    return s + "}";
}

// Pen packs 100, 101, 104; a real-money coin pack 110 and the video pack 115; avatars
// 0-2; keyboards 30-31.
inline std::string SmallCatalog() {
    return "{\"list\":[" + CatalogItem(2, 0, 0, 1) + "," + CatalogItem(2, 1, 100, 1) + "," +
           CatalogItem(2, 2, 150, 1) + "," + CatalogItem(3, 30, 0, 1) + "," +
           CatalogItem(3, 31, 200, 1) + "," + CatalogItem(0, 100, 30, 1, 1) + "," +
           CatalogItem(0, 101, 80, 1, 3) + "," + CatalogItem(0, 104, 500, 1, 24) + "," +
           CatalogItem(1, 110, 20000, 4, 500, "coin_pack_1") + "," + CatalogItem(1, 115, 0, 6, 20) +
           "]}";
}

// A player with nothing owned, facing an empty catalog.
inline Profile EmptyProfile() {
    Profile p;
    p.coin = 1250;
    p.owned.clear();
    p.catalog = "{\"list\":[]}";
    p.hints = "{\"NMPC\":2,\"SMPC\":1,\"NMA\":true,\"SMA\":true}";
    p.scores = "{\"S\":{\"WC\":1},\"N\":{}}";
    return p;
}

// The sign-in and the three replies after it, as one write of the server.
inline std::string SignInWire(const Profile& p) {
    return "SignIn:{\"result\":\"ok\",\"nickName\":\"پرستو\",\"coin\":" + std::to_string(p.coin) +
           ",\"pen\":" + std::to_string(p.pen) + ",\"score\":9,\"wheelTime\":\"" + p.wheelTime +
           "\",\"guest\":true,\"nextPenTime\":\"" + p.nextPenTime +
           "\",\"chargePenTime\":\"00:30:00\",\"currencies\":{\"list\":[" + p.owned +
           "]}}<eof>"
           "HintData:" +
           p.hints + "<eof>GetCurrencies:" + (p.catalog.empty() ? SmallCatalog() : p.catalog) +
           "<eof>GetUserScores:" + p.scores + "<eof>";
}

struct MenuFixture : UiFixture {
    testing_support::ScriptedPeer peer;
    std::filesystem::path dir;
    std::size_t sentMark = 0;

    // The start scene on fresh state, connected, up to the client's first message.
    void Connect() {
        Manager::SpriteManager::Uninstall();
        TcpClientKit::Client::Reset();
        Data::DataManager::Reset();
        Social::LeaderboardManager::Reset();
        Currencies::CurrenciesManager::ClearCurrencies();
        Data::UserScoreDataManager::lastScores.reset();
        CheckAndroidPermissions::AllRequiredPermissionsGranted = false;
        platform::Device::ForceReachable(1);
        dir = std::filesystem::temp_directory_path() / ("menu-" + std::to_string(::getpid()));
        scenes::Config config;
        config.serverHost = "127.0.0.1";
        config.serverPort = peer.Port();
        config.assetsDir = SOURCE_ROOT "/assets";
        config.dataDir = dir.string();
        scenes::RegisterAll(engine, config);
        engine.LoadScene(scenes::DefaultScene());
        Frames(4);
        ASSERT_TRUE(peer.Accept());
        for (int i = 0; i < 100 && !peer.ReadUntil("<eof>", 2); ++i) Frames(1);
    }
    // Signs in with the profile and waits until the menu runs.
    void Open(const Profile& p = {}) {
        Connect();
        peer.Send(SignInWire(p));
        testing_support::WaitUntil([] { return TcpClientKit::Client::QueuedCount() >= 4; });
        RunFor(2.5);
        ASSERT_EQ(engine.ActiveSceneName(), "Menu");
        RunFor(0.5);
        sentMark = Sent().size();
    }
    void TearDown() override {
        TcpClientKit::Client::Reset();
        platform::Device::ForceReachable(-1);
        Data::DataManager::Reset();
        Social::LeaderboardManager::Reset();
        Currencies::CurrenciesManager::ClearCurrencies();
        std::filesystem::remove_all(dir);
        UiFixture::TearDown();
    }

    // A server message delivered as the pump would deliver it.
    void Reply(const std::string& name, const std::string& payload = "") {
        try {
            TcpClientKit::Client::Dispatch(name + ":" + payload);
        } catch (const std::exception& e) {
            engine::Log::Warning(std::string("handler failed: ") + e.what());  // as the pump does
        }
        Frames(1);
    }
    // Sends `wire` (whole messages) and runs frames until its `count` messages are handled.
    void Push(const std::string& wire, int count = 1) {
        const std::size_t before = TcpClientKit::Client::QueuedCount();
        peer.Send(wire);
        testing_support::WaitUntil([&] {
            return TcpClientKit::Client::QueuedCount() >= before + static_cast<std::size_t>(count);
        });
        Frames(count + 2);
    }
    // Everything the client wrote so far (after a short wait for the bytes).
    const std::string& Sent(int waitMs = 50) {
        peer.ReadUntil("\x01never", waitMs);
        return peer.received;
    }
    // True once the client wrote `needle` (running frames meanwhile).
    bool Sent(const std::string& needle) {
        for (int i = 0; i < 50; ++i) {
            if (peer.received.find(needle) != std::string::npos) return true;
            peer.ReadUntil(needle, 20);
            Frames(1);
        }
        return peer.received.find(needle) != std::string::npos;
    }
    // What the client wrote since Open (or the last Mark).
    std::string SentSince() { return Sent().substr(sentMark); }
    void Mark() { sentMark = Sent().size(); }
    int Count(const std::string& what) {
        const std::string s = SentSince();
        int n = 0;
        for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
        return n;
    }
    std::string TextAt(const std::string& path) {
        auto* o = engine.Find(path);
        auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->GetText() : "<none>";
    }
    bool Active(const std::string& path) {
        auto* o = engine.Find(path);
        return o && o->ActiveInHierarchy();
    }
    void TapObject(const std::string& path) {
        auto* o = engine.Find(path);
        ASSERT_TRUE(o) << path;
        const engine::RectF r = o->WorldRect();
        Tap(r.x + r.w / 2, r.y + r.h / 2);
    }
    void OpenTab(int tab) {
        UI::VelTabMenu::Instance->OpenTab(tab);
        RunFor(1.5);
    }
    // The text of the message box on screen (or queued first), "" for none.
    std::string Message() {
        auto* mb = Tools::MessageBox::Instance;
        if (!mb) return "";
        if (mb->messageText && mb->messageText->gameObject().ActiveInHierarchy() &&
            !mb->messageText->GetText().empty())
            return mb->messageText->GetText();
        return mb->messagesList.empty() ? "" : mb->messagesList.front().Text;
    }
};

// The menu signed in before each test as EmptyProfile; what the client wrote until then
// is dropped.
struct SignedInMenu : MenuFixture {
    void SetUp() override {
        MenuFixture::SetUp();
        Connect();
        Push(SignInWire(EmptyProfile()), 4);
        RunFor(2.5);
        ASSERT_EQ(engine.ActiveSceneName(), "Menu");
        peer.received.clear();
    }
};

// A "Chat" payload as the server writes it.
inline std::string ChatJson(std::int64_t user, const std::string& nick, const std::string& text,
                            std::int64_t chatId, bool admin = false,
                            const std::string& time = "2026-01-01T12:00:00",
                            const std::string& color = "#1E88E5") {
    return "{\"Id\":" + std::to_string(user) + ",\"N\":\"" + nick + "\",\"C\":\"" + color +
           "\",\"M\":\"" + Vel::Tools::VelExtensions::Base64Encode(text) + "\",\"A\":3,\"T\":\"" +
           time + "\",\"IA\":" + (admin ? "true" : "false") + ",\"CI\":" + std::to_string(chatId) +
           ",\"F\":41}";
}
