#pragma once
// The fortune wheel page: a free spin per period and a video spin after it. A turn
// asks the server for a spin; the server draws the sector, credits its prize and names
// it in its answer, and the wheel then turns onto that sector. Nothing is drawn or
// credited here.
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
    // How long a turn waits for the server's sector before it gives the turn back.
    static constexpr double kAnswerSeconds = 10;
    // The page that is awake, for the server's answers.
    static inline FortuneWheelManager* instance = nullptr;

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
    // A turn was asked for and the server has not named its sector yet.
    bool _awaitingSector = false;

    // The sector id that a resting angle shows, or -1 for an angle off the table.
    static int SectorOf(float restingAngle);
    // The drawn angle (one of _sectorsAngles) that comes to rest on a sector id 0-7.
    static float AngleOf(int sector);
    // The wheel's rotation (counter-clockwise degrees) at clock `t` of a spin.
    static float Lerp(float start, float final, float t);

    void useTurnWheel();
    // Asks the server for a spin; its answer starts the spin (SpinTo).
    void TurnWheel();
    // The server's "UseWheel" answer: a sector id, or "NotAvailable".
    void OnUseWheel(const std::string& answer);
    // Turns the wheel onto a sector id 0-7.
    void SpinTo(int sector);
    void RewardPens(int awardPens);
    void GiveAwardByAngle();
    void SpriteSeter();

  protected:
    void Awake() override;
    void FixedUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return _isStarted; }
    double UpdateDueIn() const override { return _isStarted ? 0 : kOnOtherFrames; }

  private:
    void SetButtons(bool on);
    void ShowRotation(float z);
    // Gives the turn back when no spin came of it: buttons, and the right it used.
    void GiveTurnBack();
    engine::Routine VideoRetry();
    engine::Routine VideoClosed();
    engine::Routine VideoWheelLater();
    engine::Routine AnswerDeadline();
    bool _turnWasFree = false;  // the turn awaiting its sector used the free spin
    int _turnId = 0;            // which turn the deadline belongs to
    // Pens before the prize: the server's new balance comes right after its answer.
    int _pensAtTurn = -1;
};

}  // namespace Shop
