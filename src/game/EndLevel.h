#pragma once
// The end-of-match panel's texts: place, points and coins won.
#include <string>

#include "engine/Component.h"
#include "engine/Graphic.h"

namespace Manager::Game {

class EndLevel : public engine::Component {
  public:
    engine::Text* rank = nullptr;
    engine::Text* score = nullptr;
    engine::Text* coin = nullptr;
    engine::Image* thumb = nullptr;

    std::string TypeName() const override { return "EndLevel"; }
    bool WantsUpdate() const override { return false; }
    // The rank text is logical Persian; its right-to-left widget shapes it.
    void SetRank(const std::string& text) {
        if (rank) rank->SetText(text);
    }
    void SetScore(int v) {
        if (score) score->SetText("+" + std::to_string(v));
    }
    void SetCoin(int v) {
        if (coin) coin->SetText("+" + std::to_string(v));
    }
};

}  // namespace Manager::Game
