/*
 * Opens a real scene on the headless engine and plays the server for it, so a test drives a match
 * by messages, clicks and frames alone. Open resets the shared client and account state, hooks the
 * outgoing messages, loads the scene and then swaps the sound, message and scene-loading functions
 * for recorders. Server pushes one message through the client's dispatcher and runs a frame, after
 * which Sent, Shown, TextAt and Played tell what came of it. The hooks hold a pointer to the
 * fixture, so TearDown has to run before it is destroyed, also from fixtures that override it.
 */
#pragma once
// The real classic scene on a headless engine with a manual clock. The server is a
// script: the test hands messages to the client's dispatcher and reads what was sent.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../engine/EngineFixture.h"
#include "account/DataManager.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "game/ScoreboardManager.h"
#include "game/classic/NostalojiModeInputsManager.h"
#include "game/classic/NostalojiModeManager.h"
#include "game/classic/SelectLetterManager.h"
#include "input/GameUi.h"
#include "input/Input.h"
#include "input/KeyInput.h"
#include "input/Utf16.h"
#include "input/Wire.h"
#include "net/Client.h"
#include "scenes/Scenes.h"
#include "ui/MessageBox.h"

struct MatchFixture : EngineFixture {
    // Name and payload in the order sent. Neither this list nor the ones below are emptied by
    // Open, so a test that opens several scenes adds to them unless it clears them itself.
    std::vector<std::pair<std::string, std::string>> sent;
    std::vector<std::string> sounds, messages, alerts, scenesLoaded;

    // The five values all differ, so a test that reads the wrong setting gets a wrong number
    // instead of a lucky match.
    static SerializedData::GameSettingData Settings() {
        SerializedData::GameSettingData g;
        g.NostalojiModeHint = 5;
        g.NostalojiModeMaxHintCount = 2;
        g.Nostaloji32ModeHint = 7;
        g.Nostaloji32ModeMaxHintCount = 1;
        g.WaitForEachUserInMatchMaking = 10;
        return g;
    }

    // The order matters. Account data is in place before the scene loads, and the wire hook is set
    // before the first frame, so a join request the scene sends as it starts is already recorded.
    void Open(const std::string& scene, int coins = 100) {
        TcpClientKit::Client::Reset();
        Data::DataManager::Reset();
        Data::DataManager::SetGameSetting(Settings());
        Data::DataManager::User = std::make_shared<Types::User>();
        Data::DataManager::User->Coin = coins;
        Data::DataManager::User->NickName = "من";
        UI::Input::KeyInput::InputHistory.clear();
        Tools::MessageBox::carried.clear();  // left by the scene of the test before
        Manager::Game::Wire::hook = [this](const std::string& n, const std::string& p) {
            sent.emplace_back(n, p);
        };
        scenes::Config config;
        config.assetsDir = std::string(SOURCE_ROOT) + "/assets";
        scenes::RegisterAll(engine, config);
        engine.LoadScene(scene);
        Frames(1);
        // The scene wired the real boxes and sounds; record them instead.
        using Manager::Game::GameUi;
        auto setPanel = GameUi::setPanel;
        // Set after the first frame, since the scene installs its own functions while it loads and
        // would overwrite these. Music goes into the same list as the effects, marked by the
        // prefix "music:".
        GameUi::playSfx = [this](const std::string& s) { sounds.push_back(s); };
        GameUi::playMusic = [this](const std::string& s) { sounds.push_back("music:" + s); };
        GameUi::queueMessage = [this](const std::string& s) { messages.push_back(s); };
        GameUi::queueAlert = [this](const std::string& s, double, bool, bool) {
            alerts.push_back(s);
        };
        // Only the name is kept and the scene stays loaded, so a test can still look at it after
        // the player has left.
        GameUi::loadScene = [this](const std::string& s) { scenesLoaded.push_back(s); };
        Frames(1);
    }
    void TearDown() override {
        // The hook and the GameUi functions captured this fixture, and a call after its end would
        // reach a dead object.
        Manager::Game::Wire::hook = nullptr;
        Manager::Game::GameUi::Reset();
        TcpClientKit::Client::Reset();
        Data::DataManager::Reset();
        UI::Input::KeyInput::InputHistory.clear();
    }

    // One server message, as the pump would deliver it.
    void Server(const std::string& name, const std::string& payload = {}) {
        // Name and payload are joined by a colon, so StartGame without a payload goes out as
        // "StartGame:". Dispatch must accept the message, but a payload that the mode then refuses
        // still counts as accepted. A failed ASSERT leaves only this helper, and the calling test
        // goes on.
        ASSERT_TRUE(TcpClientKit::Client::Dispatch(name + ":" + payload)) << name;
        Frames(1);
    }
    // For scenes that carry a ClassicModeManager on Canvas/Managers. Nothing is checked for null,
    // so Mode, Inputs and Answer are not for the other modes.
    Manager::Game::ClassicModeManager* Mode() {
        return engine.Find("Canvas/Managers")->GetComponent<Manager::Game::ClassicModeManager>();
    }
    Manager::Game::Input::InputsManager* Inputs() { return Mode()->inputsManager; }
    // A missing object counts as not shown, so a false result does not prove that the path exists.
    bool Shown(const std::string& path) {
        auto* o = engine.Find(path);
        return o && o->ActiveInHierarchy();
    }
    std::string TextAt(const std::string& path) {
        auto* o = engine.Find(path);
        auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->GetText() : "<none>";
    }
    std::vector<std::string> Sent(const std::string& name) const {
        std::vector<std::string> out;
        for (auto& [n, p] : sent)
            if (n == name) out.push_back(p);
        return out;
    }
    // The device back key, and whether the leave question is up.
    void Back() {
        backend.Inject({engine::InputKind::Back});
        Frames(3);
    }
    bool Asking() { return Shown("Exit Message Box/Box"); }
    // Compares the whole name, so music is asked for with its prefix, as in "music:choosing
    // player".
    bool Played(const std::string& s) const {
        for (auto& x : sounds)
            if (x == s) return true;
        return false;
    }
    // Builds a list of at most four, the number of names here. All fields follow from the index:
    // the second entry has I 2, A 4 and S 20.
    static std::string Opponents(int count) {
        const char* names[] = {"سارا", "علی", "نگار", "امیر"};
        std::string s = "[";
        for (int i = 0; i < count; ++i)
            s += std::string(i ? "," : "") + R"({"I":)" + std::to_string(i + 1) + R"(,"N":")" +
                 names[i] + R"(","A":)" + std::to_string(i + 3) + R"(,"S":)" +
                 std::to_string(10 * (i + 1)) + "}";
        return s + "]";
    }
    static std::string Round(const std::string& letter = "س") {
        (void)letter;
        return R"({"C":["اسم","فامیل","شهر","کشور","حیوان","میوه","غذا"],)"
               R"("W":["سارا","سعیدی","ساری","سوریه","سگ","سیب","سوپ"],)"
               R"("K":"ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی","R":"00:01:30"})";
    }
    // From the room filling up to a round whose clock runs.
    void StartRound(bool myTurn = false) {
        // The order is that of a real match: room, start, letter choice, round data, clock. The
        // words of Round() all begin with the first letter of the L list sent here, so the two
        // should change together.
        Server("NewUserJoin", Opponents(3));
        Server("StartGame");
        Server("ShowPanelSelectLetter");
        Server("ChosenUser", std::string(R"({"M":)") + (myTurn ? "true" : "false") +
                                 R"(,"T":"00:00:10","S":2,"L":"سبمت"})");
        Server("SelectedLetter", "0");
        Server("GameData", Round());
        Server("StartTimer");
    }
    // Inputs hold UTF-16, so the text is converted before it is compared with the UTF-8 literals
    // of the tests.
    std::string Answer(int f) { return UI::Input::ToUtf8(Inputs()->inputs[f]->GetText()); }
};
