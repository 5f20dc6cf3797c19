#pragma once
// One seat of the waiting screen: a slot-machine strip of avatars that spins while the
// seat is empty, then slows, stops on a cell boundary and lets the player's avatar in.
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Math.h"

namespace Avatar {

class PreMatchLoadingAvatar : public engine::Component {
  public:
    float scrollSpeed = 3;         // texture heights per second while spinning
    float scrollSlowSpeed = 0.6f;  // speed it slows down to
    float slowDownFactor = 3;
    engine::RawImage* img = nullptr;      // the strip; its texture repeats vertically
    engine::Image* finalImage = nullptr;  // the player's avatar that slides in
    float imageChangeSpeed = 900;         // layout units per second, > 0
    float cycleChange = 2;                // cell spacing ×10: one cell is 0.2 of the texture
    float cycleRec = 0;                   // distance the strip moved, in texture heights
    engine::Text* nickName = nullptr;
    std::vector<std::string> randomNames;
    float speedOfRandomNamesChanging = 0.25f;
    std::optional<std::string> selectedAvatar;
    bool stop = false;

    void Run();
    void SetAvatar(int avatarId);
    void ForceSetAvatar(int avatarId);
    void DisableAnimation();
    void SetNickName(const std::string& name);
    bool Ready() const { return ready_; }
    void SetReady(bool r) { ready_ = r; }

    // The strip's vertical texture offset (what the window into the texture shows).
    float Offset() const { return cycleRec; }

  protected:
    void Awake() override;
    void OnEnable() override;
    bool WantsUpdate() const override { return false; }

  private:
    engine::Routine IeRun();
    engine::Routine IEChangeName();
    void Advance(float distance);
    bool SlideStep(float step);  // true once the final picture is in place
    float CellSize() const { return cycleChange / 10; }

    bool ready_ = false;
    void Capture();
    bool captured_ = false;
    engine::Vec2 finalStart_{}, stripStart_{};
};

}  // namespace Avatar
