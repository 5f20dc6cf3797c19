/*
 * Starts the client through its real scenes, answers its sign-in from a peer inside the test, and
 * hands over a running menu. The peer and the client's network side work apart from the engine,
 * while handlers run in frames, so the helpers alternate between waiting for bytes and running
 * frames. Push takes messages from the peer to their handlers, and Sent follows the client's
 * output back into the peer's `received` text, which starts empty for each test. The client, the
 * stores and the device settings are shared by the whole process, so they are reset before and
 * after a test.
 */
#pragma once
// The real start, loading and menu scenes on a headless engine, signed in against a
// scripted server; helpers to send server events and to read what the client wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../net/ScriptedPeer.h"
#include "../ui/UiFixture.h"
#include "account/CheckAndroidPermissions.h"
#include "account/CurrenciesManager.h"
#include "account/DataManager.h"
#include "account/UserScoreDataManager.h"
#include "engine/Graphic.h"
#include "net/Client.h"
#include "platform/Device.h"
#include "scenes/Scenes.h"
#include "social/LeaderboardManager.h"
#include "ui/SpriteManager.h"
#include "ui/VelExtensions.h"
#include "ui/VelTabMenu.h"

struct MenuFixture : UiFixture {
    testing_support::ScriptedPeer peer;
    std::filesystem::path dir;

    void SetUp() override {
        UiFixture::SetUp();
        using TcpClientKit::Client;
        // These outlive a test. Without the resets, a sign-in, scores or boards from an earlier
        // test would still be there when the start scene loads.
        Manager::SpriteManager::Uninstall();
        Client::Reset();
        Data::DataManager::Reset();
        Social::LeaderboardManager::Reset();
        Currencies::CurrenciesManager::ClearCurrencies();
        Data::UserScoreDataManager::lastScores.reset();
        CheckAndroidPermissions::AllRequiredPermissionsGranted = false;
        platform::Device::ForceReachable(1);
        // The process id keeps test programs that run at the same time out of each other's data.
        // TearDown removes the directory.
        dir =
            std::filesystem::temp_directory_path() / ("social-menu-" + std::to_string(::getpid()));
        scenes::Config config;
        config.serverHost = "127.0.0.1";
        config.serverPort = peer.Port();
        config.assetsDir = SOURCE_ROOT "/assets";
        config.dataDir = dir.string();
        scenes::RegisterAll(engine, config);
        engine.LoadScene(scenes::DefaultScene());
        // The client connects while frames run, so they come before Accept.
        Frames(4);
        ASSERT_TRUE(peer.Accept());
        // Reads a little and runs a frame in turn, up to 100 times, until the client's first
        // complete message is in. Waiting without frames could stall, as the client may need them
        // to get that far.
        for (int i = 0; i < 100 && !peer.ReadUntil("<eof>", 2); ++i) Frames(1);
        // Four messages in one write: the sign-in reply, then hints, currencies and scores. The
        // count passed to Push has to match them.
        Push(
            "SignIn:{\"result\":\"ok\",\"nickName\":\"پرستو\",\"coin\":1250,\"pen\":4,\"score\":9,"
            "\"wheelTime\":\"01:00:00\",\"guest\":true,\"nextPenTime\":\"00:05:00\","
            "\"chargePenTime\":\"00:30:00\",\"currencies\":{\"list\":[]}}<eof>"
            "HintData:{\"NMPC\":2,\"SMPC\":1,\"NMA\":true,\"SMA\":true}<eof>"
            "GetCurrencies:{\"list\":[]}<eof>"
            "GetUserScores:{\"S\":{\"WC\":1},\"N\":{}}<eof>",
            4);
        RunFor(2.5);
        ASSERT_EQ(engine.ActiveSceneName(), "Menu");
        // Drops the sign-in traffic, so that a test's counts start from zero.
        peer.received.clear();
    }
    void TearDown() override {
        // The peer is a member and still alive here, so the client is closed before the other end
        // goes away.
        TcpClientKit::Client::Reset();
        platform::Device::ForceReachable(-1);
        Data::DataManager::Reset();
        Social::LeaderboardManager::Reset();
        std::filesystem::remove_all(dir);
        UiFixture::TearDown();
    }
    // Sends `wire` (whole messages) and runs frames until its `count` messages are handled.
    void Push(const std::string& wire, int count = 1) {
        // No frame runs during the wait, so the new messages pile up behind any already queued. A
        // `count` below the real number can return before the rest has arrived.
        const std::size_t before = TcpClientKit::Client::QueuedCount();
        peer.Send(wire);
        testing_support::WaitUntil([&] {
            return TcpClientKit::Client::QueuedCount() >= before + static_cast<std::size_t>(count);
        });
        Frames(count + 2);
    }
    // True once the client wrote `needle` (running frames meanwhile).
    bool Sent(const std::string& needle) {
        // Looks through everything received since the last clear, so an earlier match also counts.
        // For a text that is not sent, all 50 rounds are used up.
        for (int i = 0; i < 50; ++i) {
            if (peer.received.find(needle) != std::string::npos) return true;
            peer.ReadUntil(needle, 20);
            Frames(1);
        }
        return peer.received.find(needle) != std::string::npos;
    }
    std::string TextAt(const std::string& path) {
        auto* o = engine.Find(path);
        auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
        // A missing object gives a readable mismatch instead of a crash.
        return t ? t->GetText() : "<none>";
    }
    bool Active(const std::string& path) {
        auto* o = engine.Find(path);
        // A path that does not exist gives false as well, so a misspelt one passes EXPECT_FALSE.
        return o && o->ActiveInHierarchy();
    }
    void TapObject(const std::string& path) {
        auto* o = engine.Find(path);
        // The assertion leaves this helper but not the test that called it.
        ASSERT_TRUE(o) << path;
        const engine::RectF r = o->WorldRect();
        Tap(r.x + r.w / 2, r.y + r.h / 2);
    }
    void OpenTab(int tab) {
        UI::VelTabMenu::Instance->OpenTab(tab);
        RunFor(1.5);
    }
};

// A "Chat" payload as the server writes it.
inline std::string ChatJson(std::int64_t user, const std::string& nick, const std::string& text,
                            std::int64_t chatId, bool admin = false,
                            const std::string& time = "2026-01-01T12:00:00",
                            const std::string& color = "#1E88E5") {
    // Nickname, colour and time go in unescaped and must be plain JSON text. The message may hold
    // anything, as it is encoded.
    return "{\"Id\":" + std::to_string(user) + ",\"N\":\"" + nick + "\",\"C\":\"" + color +
           "\",\"M\":\"" + Vel::Tools::VelExtensions::Base64Encode(text) + "\",\"A\":3,\"T\":\"" +
           time + "\",\"IA\":" + (admin ? "true" : "false") + ",\"CI\":" + std::to_string(chatId) +
           ",\"F\":41}";
}
