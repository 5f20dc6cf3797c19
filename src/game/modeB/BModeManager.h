#pragma once
// Mode B: one player against a three-digit clock on speed-format data; the result
// comes as score and coins, and a score of exactly 75 is a complete sheet.
#include <string>

#include "game/SpeedFormatModeManager.h"

namespace Manager::Game {

class BModeEndLevel;

class BModeManager : public SpeedFormatModeManager {
  public:
    static inline BModeManager* Instance = nullptr;
    BModeEndLevel* bModeEndLevel = nullptr;

    static constexpr const char* kCounterKey = "modeB";
    static constexpr const char* kComplete = "ایول، همش رو جواب دادی";
    static constexpr const char* kIncomplete = "حیف شد کامل جواب ندادی";
    static constexpr int kCompleteScore = 75;

    std::string TypeName() const override { return "BModeManager"; }
    void Scoreboard(const std::string& s) override;

  protected:
    void Awake() override;
    void Start() override;
    void StartGame(const std::string& data) override;
    void OnDestroy() override;

  private:
    engine::Routine MusicLater();
};

}  // namespace Manager::Game
