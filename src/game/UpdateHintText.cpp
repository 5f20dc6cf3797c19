/*
 * Writes the hint button's label once, at start, with the price from the game settings; without a
 * text, settings or a mode handled here the label stays untouched.
 */
#include "game/UpdateHintText.h"

#include "account/DataManager.h"

namespace UI::Hint {

void UpdateHintText::Start() {
    const auto& settings = Data::DataManager::GameSetting();
    if (!text || !settings) return;
    int price = 0;
    if (gameMode == SerializedData::GameMode::Nostaloji)
        price = classic32 ? settings->Nostaloji32ModeHint : settings->NostalojiModeHint;
    else if (gameMode == SerializedData::GameMode::Speed)
        price = settings->SpeedModeHint;
    else
        return;
    text->SetText("راهنما  " + std::to_string(price));
}

}  // namespace UI::Hint
