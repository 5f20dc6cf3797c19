#pragma once
// The letter choice of a classic round: the roulette over the seats, the offered
// letters, the chooser's countdown and the clean-up after a letter was picked.
#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "game/Seats.h"
#include "net/TimeSpan.h"

namespace Manager::Game {

class SelectLetterManager : public engine::Component {
  public:
    static inline SelectLetterManager* Instance = nullptr;
    static inline int selectedUserIndexForChooseLetter = -1;
    static inline bool letterChooses = false;

    // Roulette avatars by seat; an entry is emptied once that player has chosen.
    std::vector<IRouletteSeat*> usersAvatar;
    engine::Text* textPanelSelectLetter = nullptr;
    std::array<engine::Text*, 4> textsLetter{};
    Tools::TimeSpan timeLeft;
    bool myTurn = false;
    bool alreadyChoosLetter = false;

    static constexpr const char* kMyTurn = "نوبت تو افتاد! کدوم حرف؟";
    static constexpr const char* kMySeconds = "ثانیه فرصت داری";
    static constexpr const char* kOtherTurn = " بدشانسی اوردیم! حریف";
    static constexpr const char* kOtherSeconds = "ثانیه فرصت داره انتخاب کنه";
    static constexpr const char* kWhoIsNext = "این دفعه کی حرف رو انتخاب میکنه؟";

    std::string TypeName() const override { return "SelectLetterManager"; }
    bool WantsUpdate() const override { return false; }

    void SetLettersAndOpenPanel();
    void Chosen(bool userTurn, Tools::TimeSpan time, int selectedIndex,
                const std::u16string& letters);
    // index outside 0-3 changes nothing.
    void SelectedLetterChosen(int index);
    void SetOpponentAvatar(int id, int avatarId, const std::string& nickName);
    bool RouletteRunning() const { return roulette && roulette.Running(); }

  protected:
    void Awake() override;
    void OnDestroy() override;

  protected:
    void Start() override { allAvatars = usersAvatar; }

  private:
    // Every seat, emptied or not, so that a highlight left on a past chooser goes out.
    std::vector<IRouletteSeat*> allAvatars;
    engine::Routine Roulette();
    engine::Routine Countdown(std::string first, std::string second);
    engine::Routine CleanUp(int index, int seat);
    engine::Image* LetterPicture(int index) const;
    engine::RoutineHandle roulette, countdown;
};

}  // namespace Manager::Game
