#pragma once
// The menu's overlays built beside the menu scene, each called by one line of
// its builder, and the social listeners that live for the whole process.
#include "engine/Engine.h"

namespace scenes {

// The account button, the phone sign-up panel, the phone sign-in page and the
// nickname change of the profile sheet.
void BuildSignUpPanel(engine::Scene& s);
// The settings button, the settings card with its back side and the help screen.
void BuildSettingsCard(engine::Scene& s);
// Survivors of the start scene: the review prompt, the reminder notification and
// the comment events.
void BuildSocialSurvivors(engine::Scene& s);

// A root of the scene being built, by name (nullptr when there is none).
engine::Object* SceneRoot(engine::Scene& s, const std::string& name);

}  // namespace scenes
