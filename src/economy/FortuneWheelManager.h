#pragma once
// The fortune wheel page: a free spin per period and a video spin after it. The
// client draws the sector, turns the wheel onto it and tells the server, which
// credits the prize; nothing is credited here.
#include <array>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Object.h"

namespace Shop {

class FortuneWheelManager : public engine::Component {
  public:
    static constexpr const char* kNoSpinLeft =
        "اوه، یادت باشه که هر 24 ساعت فقط یک بار با دیدن ویدیو می تونی گردونه رو بگردونی";
    static constexpr const char* kNoVideo = "ترافیک شده، ویدیوها نرسیده، چند دقیقه دیگه تلاش کن";
    static constexpr const char* kVideoNotWatched = "متاسفانه ویدیو رو کامل ندیدی";
    static constexpr const char* kExtraPens = "به ازای هر مداد اضافه 40 سکه دریافت میکنی.";
    static constexpr int kMostPens = 12;
    static constexpr float kSpinClock = 8;

    engine::Object* FortunePanel = nullptr;
    // The page's attract animation, switched off once a turn is asked for; may be absent.
    engine::Component* FortunePanelAnimation = nullptr;
    engine::Object* Circle = nullptr;
    engine::Button* TurnButton = nullptr;
    engine::Button* closeButton = nullptr;
    std::string TurnSprite, TurnRepeatSprite;  // picture files of the two faces
    engine::Text* TurnCaption = nullptr;       // may be absent

    std::array<float, 8> _sectorsAngles{45, 90, 135, 180, 225, 270, 315, 360};
    bool _isStarted = false;
    float _startAngle = 0;
    float _finalAngle = 0;
    float _currentLerpRotationTime = 0;
    bool receiveReward = false;
    // Index into _sectorsAngles of the next spin; uniform at random unless replaced.
    std::function<int()> drawSector;

    // The sector id that a resting angle shows, or -1 for an angle off the table.
    static int SectorOf(float restingAngle);
    // The wheel's rotation (counter-clockwise degrees) at clock `t` of a spin.
    static float Lerp(float start, float final, float t);

    void useTurnWheel();
    void TurnWheel();
    void SendUseWheel(int id);
    void RewardPens(int awardPens);
    void GiveAwardByAngle();
    void SpriteSeter();

  protected:
    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return _isStarted; }
    double UpdateDueIn() const override { return _isStarted ? 0 : kOnOtherFrames; }

  private:
    void SetButtons(bool on);
    void ShowRotation(float z);
    engine::Routine VideoRetry();
    engine::Routine VideoClosed();
    engine::Routine VideoWheelLater();
};

}  // namespace Shop
