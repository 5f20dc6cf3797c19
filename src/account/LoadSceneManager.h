#pragma once
// The menu's scene loader: the mode gates (open flag, pen cost), the pen
// shortage message and the overlays opened from the menu.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace Server {

class LoadSceneManager : public engine::Component {
  public:
    engine::Object* fortuneWheel = nullptr;
    engine::Object* signup = nullptr;
    // Opens the pen shop; set while a shop screen exists.
    static inline std::function<void()> openPenShop;

    // Drops the screens' handlers and loads the scene; a scene that does not
    // exist is logged and the menu stays, handlers included.
    static bool LoadScene(const std::string& sceneName);
    void EsmFamil_Load();
    void EsmFamil32_Load();
    void SorAti_Load();
    static void NoEnoughCoin();
    void LoadBMode();
    void LoadFuckingBMod();
    void A_Load();
    void B_Load() {}
    void Jadid_Load();
    void Menu_Load();
    void ExitRoom();
    void Wheel_Load();
    void Wheel_Close();
    void signup_Load();
    void signup_Close();

  protected:
    void Awake() override;
    bool WantsUpdate() const override { return false; }

  private:
    void Gate(bool open, int penCost, const std::string& closedMessage, const std::string& scene);
    void Overlay(engine::Object* o, bool show);
    engine::Routine BModeLater();
};

class VelSceneManager : public engine::Component {
  public:
    void LoadScene(const std::string& sceneName);

  protected:
    void Awake() override;
    bool WantsUpdate() const override { return false; }
};

}  // namespace Server
