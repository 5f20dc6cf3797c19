#pragma once
// A headless engine with a manual clock, an in-memory preference store and a small
// sprite registry; helpers to build the boxes and to collect log lines.
#include <string>
#include <vector>

#include "../engine/EngineFixture.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "ui/MessageBox.h"
#include "ui/SpriteManager.h"

struct UiFixture : EngineFixture {
    Manager::SpriteManager sprites;
    std::vector<engine::LogLine> logs;
    engine::Log::Token logToken = 0;

    void SetUp() override {
        engine::Prefs::Open("");
        engine::Time::SetTimeScale(1);
        // Messages a box left when the last test's scene went would show in this one.
        Tools::MessageBox::carried.clear();
        sprites.notFound = "pictures/fallback.png";
        sprites.sprites = {{"pictures/avatars/01.png", 1}, {"pictures/avatars/09.png", 9}};
        sprites.named = {{"message_icon_normal", "pictures/ui/normal.png"},
                         {"message_icon_alert", "pictures/ui/alert.png"}};
        Manager::SpriteManager::Install(&sprites);
        logToken = engine::Log::Subscribe([this](const engine::LogLine& l) { logs.push_back(l); });
        StartEmptyScene();
    }
    void TearDown() override {
        engine::Log::Unsubscribe(logToken);
        Manager::SpriteManager::Uninstall();
        engine::Time::SetTimeScale(1);
        engine::Prefs::Close();
        Tools::MessageBox::carried.clear();
    }
    bool Logged(const std::string& text) const {
        for (auto& l : logs)
            if (l.message.find(text) != std::string::npos) return true;
        return false;
    }
};
