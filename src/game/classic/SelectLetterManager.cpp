/*
 * Runs the choice of a letter as a chain of routines that share two static values.
 * SetLettersAndOpenPanel clears the chooser and starts Roulette, which moves a highlight from seat
 * to seat until Chosen has stored a chooser and the highlight reaches that seat. Roulette then
 * opens the letters and starts Countdown, which SelectedLetterChosen ends early through
 * letterChooses. CleanUp later empties the chooser's seat, so further spins skip it.
 */
#include "game/classic/SelectLetterManager.h"

#include "engine/Object.h"
#include "input/GameUi.h"
#include "input/Utf16.h"

namespace Manager::Game {

void SelectLetterManager::Awake() {
    Instance = this;
    selectedUserIndexForChooseLetter = -1;
    letterChooses = false;
}

void SelectLetterManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void SelectLetterManager::SetLettersAndOpenPanel() {
    GameUi::ShowPanel("Panel Select Letter");
    // Cleared before the spin starts, or Roulette would stop on the chooser of the previous round.
    selectedUserIndexForChooseLetter = -1;
    if (roulette) StopRoutine(roulette);
    roulette = StartRoutine(Roulette());
}

void SelectLetterManager::Chosen(bool userTurn, Tools::TimeSpan time, int selectedIndex,
                                 const std::u16string& letters) {
    timeLeft = time;
    myTurn = userTurn;
    // Choosers count from 1, and 1 is the player's own seat: chooser 3 is usersAvatar[2]. Zero or
    // less means that nobody is chosen yet.
    selectedUserIndexForChooseLetter = userTurn ? 1 : selectedIndex;
    for (std::size_t i = 0; i < textsLetter.size(); ++i)
        if (textsLetter[i] && i < letters.size())
            textsLetter[i]->SetText(UI::Input::ToUtf8(letters[i]));
}

engine::Routine SelectLetterManager::Roulette() {
    const int n = static_cast<int>(usersAvatar.size());
    int i = 0;
    while (n > 0) {
        const int chooser = selectedUserIndexForChooseLetter;
        // A chooser whose seat has already chosen (or a room where all have) cannot be
        // landed on: stop the spin rather than spin for ever.
        bool anyLeft = false;
        for (auto* a : usersAvatar) anyLeft |= a != nullptr;
        if (chooser > 0 && (!anyLeft || chooser > n || !usersAvatar[chooser - 1])) break;
        if (!anyLeft) {
            // With no seat left and no chooser known there is nothing to highlight; yielding a
            // frame lets the game go on until Chosen runs.
            co_await engine::NextFrame{};
            continue;
        }
        const int k = i % n;
        if (!usersAvatar[k]) {
            ++i;
            continue;
        }
        for (auto* a : allAvatars)
            if (a) a->SetSelect(false);
        usersAvatar[k]->SetSelect(true);
        co_await engine::Seconds{0.2};
        ++i;
        // Read again after the pause, because Chosen may have run in the meantime.
        if (selectedUserIndexForChooseLetter == k + 1) break;
    }
    roulette = {};
    if (selectedUserIndexForChooseLetter <= 0) co_return;
    GameUi::ShowPanel("Panel Letters");
    countdown = myTurn ? StartRoutine(Countdown(kMyTurn, kMySeconds))
                       : StartRoutine(Countdown(kOtherTurn, kOtherSeconds));
    if (selectedUserIndexForChooseLetter == 1) {
        alreadyChoosLetter = true;
        GameUi::PlaySfx("Yesss");
    } else if (!alreadyChoosLetter) {
        GameUi::PlaySfx("Nooo");
    }
}

engine::Routine SelectLetterManager::Countdown(std::string first, std::string second) {
    while (timeLeft.Ticks() > 0) {
        // One second comes off before the text is built and one is added back there: 10 seconds
        // left become 9 and show as 10, and the last text shows 1, not 0.
        timeLeft = timeLeft - Tools::TimeSpan::FromSeconds(1);
        if (timeLeft.Ticks() < 0) timeLeft = Tools::TimeSpan();
        const long long shown = static_cast<long long>(timeLeft.TotalSeconds()) + 1;
        if (textPanelSelectLetter)
            textPanelSelectLetter->SetText(first + " " + std::to_string(shown) + " " + second);
        if (letterChooses) break;
        co_await engine::Seconds{1};
    }
    letterChooses = false;
}

engine::Image* SelectLetterManager::LetterPicture(int index) const {
    auto* t = textsLetter[index];
    if (!t || !t->gameObject().Parent()) return nullptr;
    return t->gameObject().Parent()->GetComponent<engine::Image>();
}

void SelectLetterManager::SelectedLetterChosen(int index) {
    if (index < 0 || index > 3) return;
    letterChooses = true;
    if (auto* p = LetterPicture(index)) p->SetColor({1, 1, 1, 1});
    // The seat is taken now: the next round may reset the chooser within the wait.
    StartRoutine(CleanUp(index, selectedUserIndexForChooseLetter - 1));
}

engine::Routine SelectLetterManager::CleanUp(int index, int seat) {
    co_await engine::Seconds{15};
    if (auto* p = LetterPicture(index)) p->SetColor({1, 1, 1, 0});
    // With no chooser stored the seat is -2 and nothing is emptied. Otherwise only usersAvatar
    // loses the entry; allAvatars keeps it, so Roulette can still switch its highlight off.
    if (seat >= 0 && seat < static_cast<int>(usersAvatar.size()) && usersAvatar[seat]) {
        usersAvatar[seat]->SetDisable(true);
        usersAvatar[seat] = nullptr;
    }
    GameUi::HidePanel("Panel Letters");
    if (textPanelSelectLetter) textPanelSelectLetter->SetText(kWhoIsNext);
}

void SelectLetterManager::SetOpponentAvatar(int id, int avatarId, const std::string& nickName) {
    if (id < 0 || id >= static_cast<int>(usersAvatar.size()) || !usersAvatar[id]) return;
    usersAvatar[id]->SetAvatarId(avatarId);
    usersAvatar[id]->SetNickName(nickName);
}

}  // namespace Manager::Game
