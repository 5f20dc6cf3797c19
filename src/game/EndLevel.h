#pragma once
// The end-of-match panel's texts: place, points and coins won, and a look that
// follows the place (a gold star and cheers for the winner, a grey one for the last).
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
    engine::Text* title = nullptr;

    std::string TypeName() const override { return "EndLevel"; }
    bool WantsUpdate() const override { return false; }
    // The rank text is logical Persian; its right-to-left widget shapes it.
    void SetRank(const std::string& text) {
        if (rank) rank->SetText(text);
        ShowPlace(text);
    }
    void SetScore(int v) {
        if (score) score->SetText("+" + std::to_string(v));
    }
    void SetCoin(int v) {
        if (coin) coin->SetText("+" + std::to_string(v));
    }
    // 1 to 4 from the server's place word, 0 when it is none of them.
    static int Place(const std::string& rankText);

  private:
    void ShowPlace(const std::string& rankText);
};

}  // namespace Manager::Game
