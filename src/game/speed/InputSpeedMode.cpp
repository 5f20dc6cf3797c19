#include "game/speed/InputSpeedMode.h"

#include "engine/Log.h"
#include "game/MatchRecords.h"
#include "input/Utf16.h"

namespace UI::Input {

void InputSpeedMode::SoftReset() {
    for (int i = 1; i < static_cast<int>(letters.size()); ++i) SelectOrClearLetter(i);
    Refresh();
}

void InputSpeedMode::LockLetter() {
    SelfCheckingInput::LockLetter();
    engine::Log::Info("lock input.");
}

std::string InputSpeedMode::AnswerPayload() const {
    // One character per cell: a space where a letter was taken back, NUL where none was.
    return SerializedData::AnswerData(index, ToUtf8(GetText())).ToString();
}

}  // namespace UI::Input
