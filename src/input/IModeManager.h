#pragma once
// The contract of a match's mode manager, as the answer fields and keyboards see it.
#include <string>

namespace Categories {
class CategoryData;
}
namespace Manager::Game::Input {
class InputsManager;
}

namespace Manager::Game {

class IModeManager {
  public:
    virtual ~IModeManager() = default;
    virtual void UseHint() = 0;
    virtual void GameData(const std::string& s) = 0;
    virtual void RoomReady(const std::string& s) = 0;
    virtual void NewUserJoined(const std::string& s) = 0;
    virtual void ScoreResult(const std::string& s) = 0;
    virtual void Scoreboard(const std::string& s) = 0;

    // The scene's answer fields, and the current round's categories (none before the first).
    virtual Input::InputsManager* GetInputsManager() const = 0;
    virtual const Categories::CategoryData* GetCategoryData() const = 0;
};

}  // namespace Manager::Game
