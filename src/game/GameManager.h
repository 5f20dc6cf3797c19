#pragma once
// Match flags shared across scenes for the life of the process.
namespace Manager::Game {

struct GameManager {
    static inline int Round = 1;
    static inline bool GameStarted = false;
    static inline bool WaitForOther = false;
};

}  // namespace Manager::Game
