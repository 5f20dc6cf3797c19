#pragma once
// The speed mode: two seats, one round of speed-format data, fields that check
// themselves, a dial, hints, and the scoreboard that carries the match result.
#include <string>

#include "game/SpeedFormatModeManager.h"

namespace Manager::Game {

class SpeedModeManager : public SpeedFormatModeManager {
  public:
    static inline SpeedModeManager* Instance = nullptr;
    int hintUsed = 0;

    static constexpr const char* kHintsUsedUp = "متاسفانه تمام راهنمایی هات رو استفاده کردی";
    static constexpr const char* kWon = "دمت گرررم، ترکوندی";
    static constexpr const char* kLost = "دفعه بعدی حتما میبری";

    std::string TypeName() const override { return "SpeedModeManager"; }
    void UseHint() override;
    void Scoreboard(const std::string& s) override;
    void StartTimer(const std::string& s);

  protected:
    void Awake() override;
    void Start() override;
    void StartGame(const std::string& data) override;
    void OnDestroy() override;
};

// The speed screen's leave button: straight to the menu.
class ExitFromSorAti : public engine::Component {
  public:
    std::string TypeName() const override { return "ExitFromSorAti"; }
    bool WantsUpdate() const override { return false; }
    void ExitRequest();

  protected:
    void Awake() override;
};

}  // namespace Manager::Game
