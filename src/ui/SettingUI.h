#pragma once
// The menu's settings card: the music and sound switches, the help screen's tabs
// (contact, tutorial, credits), and the turn of the card over to more help.
#include <functional>
#include <string>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Object.h"

class SettingUI : public engine::Component {
  public:
    static inline SettingUI* Instance = nullptr;

    engine::Object* PanelSetting = nullptr;
    engine::Object* panelMoreHelp = nullptr;
    engine::Object* backdrop = nullptr;  // the dim layer behind either card
    std::string switchOn, switchOff;     // pictures of the two switch faces
    engine::Image* sound = nullptr;
    engine::Image* music = nullptr;
    float swithSpeed = 14;  // degrees per frame
    engine::Animator* animator = nullptr;
    // Opens a tab of the scene's help screen; the scene that has one sets it.
    std::function<void(int)> openHelpTab;

    void OpenSetting();
    void CLoseSetting();
    void CheckSettings();
    void DisableEnableSound();
    void DisableEnableMusic();
    void ShowHelp();
    void HideHelp();
    void ContantUs();
    void Tutorial();
    void Creators();
    void OpenTab(int index);
    void OpenTutorial(const std::string& url);
    void FreeCoin() {}

    // Turn about the vertical axis, in degrees, of each card (0 facing the player).
    float SettingAngle() const { return settingAngle; }
    float MoreHelpAngle() const { return moreHelpAngle; }
    bool Flipping() const { return flip.Running(); }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

  private:
    engine::Routine Flip();
    void Turn(engine::Object* card, float angle, float mirror);
    void Play(const std::string& state);
    void OpenHelpTab(int index);
    float settingAngle = 0, moreHelpAngle = 0, moreHelpMirror = 1;
    engine::RoutineHandle flip;
};

// A button on other screens that goes back to the menu.
class SettingBtn : public engine::Component {
  public:
    engine::Object* btnOpen = nullptr;  // layout references only
    engine::Object* musicOn = nullptr;

    void SettingBtnTap();
    void ExitBtnTap();
    void MusicBtnTap() {}

  protected:
    void Awake() override;
    bool WantsUpdate() const override { return false; }
};
