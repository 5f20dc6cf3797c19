#pragma once
// Two listeners that live for the process: the player's id label, and the
// welcome panel whose address the server sends.
#include <string>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Object.h"

class ShowUserId : public engine::Component {
  public:
    static inline ShowUserId* Instance = nullptr;
    engine::Text* textUserId = nullptr;
    // Shown before the id (the loading screen has no caption of its own).
    std::string prefix;

    // Stores the id and shows it on the label of the screen that is up.
    static void OnUpdateUserId(const std::string& data);

  protected:
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

  private:
    void Show();
};

class Welcome : public engine::Component {
  public:
    static inline Welcome* Instance = nullptr;
    engine::Object* panelWelcome = nullptr;
    std::string url;

    static void WelcomeMessage(const std::string& data);
    void ShowTutorial();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
};
