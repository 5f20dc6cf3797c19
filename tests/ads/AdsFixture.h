/*
 * Brings up a headless screen on which the advertising and purchase code runs against fakes and a
 * real socket connection. SetUp resets the static state, installs the fake services, connects the
 * client to the scripted server and only then builds the two message boxes; TearDown clears the
 * same state again. Tests steer the fakes through raw pointers, push server messages with Deliver,
 * and read results back through Sent, BoxText and Told.
 */
#pragma once
// A headless screen with the message boxes, a scripted server the client is connected
// to, and scripted phone services.
#include <gtest/gtest.h>

#include "../net/ScriptedPeer.h"
#include "../ui/UiFixture.h"
#include "FakeServices.h"
#include "ads/AdManager.h"
#include "ads/AdSettings.h"
#include "ads/IAP.h"
#include "ads/VideoAds.h"
#include "engine/Engine.h"
#include "net/Client.h"
#include "net/ClientListener.h"
#include "ui/Kit.h"
#include "ui/MessageBox.h"
#include "ui/PopupMessageBox.h"

struct AdsFixture : UiFixture {
    testing_support::ScriptedPeer peer;
    fakes::AdNetworkA* a = nullptr;
    fakes::AdNetworkB* b = nullptr;
    fakes::Billing* billing = nullptr;
    fakes::Analytics* analytics = nullptr;
    // A reference to the shared settings object. SetUp assigns defaults into that object, so the
    // reference stays valid and shows later changes.
    const Ads::AdSettings& settings = Ads::AdSettings::Current();

    void SetUp() override {
        UiFixture::SetUp();
        TcpClientKit::Client::Reset();
        Ads::AdSettings::Current() = Ads::AdSettings{};
        Ads::AdManager::AdProvider = Ads::AdService::B;
        Ads::VideoAds::rewarded.reset();
        Ads::ExtraCoin::rewardedExtra.reset();
        Ads::ExtraCoin::CanWatchVideo = true;
        Ads::WheelVideo::rewardedWheel.reset();
        Ads::IAP::Reset();
        auto fa = std::make_unique<fakes::AdNetworkA>();
        auto fb = std::make_unique<fakes::AdNetworkB>();
        auto fbill = std::make_unique<fakes::Billing>();
        auto fan = std::make_unique<fakes::Analytics>();
        // The raw pointers are taken before ownership moves to Services, and they are valid only
        // until Services::Reset in TearDown.
        a = fa.get();
        b = fb.get();
        billing = fbill.get();
        analytics = fan.get();
        // The conversion to the interface pointer selects the matching Install overload.
        platform::Services::Install(std::unique_ptr<platform::IAdNetworkA>(std::move(fa)));
        platform::Services::Install(std::unique_ptr<platform::IAdNetworkB>(std::move(fb)));
        platform::Services::Install(std::unique_ptr<platform::IBilling>(std::move(fbill)));
        platform::Services::Install(std::unique_ptr<platform::IAnalytics>(std::move(fan)));
        auto* l =
            engine.CreateObject("ClientListener")->AddComponent<TcpClientKit::ClientListener>();
        l->port = peer.Port();
        Frames(1);
        TcpClientKit::Client::InitServer();
        ASSERT_TRUE(peer.Accept());
        // Accepting on the peer's side does not mean the client has noticed yet, so its own status
        // is awaited too.
        ASSERT_TRUE(testing_support::WaitUntil([] {
            return TcpClientKit::Client::ConnectingStat() ==
                   TcpClientKit::ConnectingStatus::Connected;
        }));
        Frames(2);
        UI::BuildMessageBox(engine.CreateObject("Message Box"));
        UI::BuildPopupMessageBox(engine.CreateObject("Popup Message Box"));
        Frames(1);
    }
    void TearDown() override {
        TcpClientKit::Client::Reset();
        platform::Services::Reset();
        Ads::IAP::Reset();
        Ads::VideoAds::rewarded.reset();
        Ads::ExtraCoin::rewardedExtra.reset();
        Ads::WheelVideo::rewardedWheel.reset();
        UiFixture::TearDown();
    }
    // What the client wrote since the last call.
    std::string Sent(int waitMs = 30) {
        peer.ReadUntil("\x01", waitMs);  // never there: reads what arrives in the time
        std::string s = peer.received;
        peer.received.clear();
        return s;
    }
    // A server message, delivered by the pump.
    void Deliver(const std::string& message) {
        peer.Send(message);
        // Waits for a single queued message, so pass one message per call, with its terminator.
        testing_support::WaitUntil([] { return TcpClientKit::Client::QueuedCount() > 0; });
        Frames(3);
    }
    std::string BoxText() {
        auto* m = Tools::MessageBox::Instance;
        // A hidden box gives an empty string here, whereas Told also matches text left in a closed
        // box.
        return m && m->messageText && m->messageText->gameObject().ActiveInHierarchy()
                   ? m->messageText->GetText()
                   : "";
    }
    // Every text the two boxes showed or hold.
    bool Told(const std::string& text) {
        // A generic lambda, because the two boxes are different types that share only the member
        // names. It compares whole texts, not parts.
        auto has = [&](const auto* box) {
            if (!box) return false;
            if (box->messageText && box->messageText->GetText() == text) return true;
            for (const auto& m : box->messagesList)
                if (m.Text == text) return true;
            return false;
        };
        return has(Tools::MessageBox::Instance) || has(Tools::PopupMessageBox::Instance);
    }
};
