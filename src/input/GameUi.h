#pragma once
// What the match screens need from the presentation and shop layers: sounds,
// named panels, message boxes and the player's selected items. The scene wires
// these to the panel manager, sound manager and item catalogue; tests install
// recorders. Each call is safe when nothing is wired.
#include <functional>
#include <string>

namespace Manager::Game {

struct GameUi {
    static inline std::function<void(const std::string&)> playSfx;
    static inline std::function<void(const std::string&)> playMusic;
    static inline std::function<void()> stopMusic;
    static inline std::function<void(const std::string&, bool)> setPanel;
    // A normal message with its button, on the message box.
    static inline std::function<void(const std::string&)> queueMessage;
    // A popup alert: text, seconds shown, forced, button visible.
    static inline std::function<void(const std::string&, double, bool, bool)> queueAlert;
    // The leave-the-match box: queue its text, is it showing, close it.
    static inline std::function<void(const std::string&)> showExitBox;
    static inline std::function<bool()> exitBoxShowing;
    static inline std::function<void()> closeExitBox;
    static inline std::function<void(const std::string&)> loadScene;
    // Selected items of the player (ids of the item catalogue) and the nickname.
    static inline std::function<int()> selectedKeyboardId;
    static inline std::function<int()> selectedAvatarId;
    static inline std::function<std::string()> nickName;
    // Points of the player's speed-mode statistics, shown on the own badge.
    static inline std::function<int()> speedModeScore;

    static void PlaySfx(const std::string& clip) {
        if (playSfx) playSfx(clip);
    }
    static void PlayMusic(const std::string& clip) {
        if (playMusic) playMusic(clip);
    }
    static void StopMusic() {
        if (stopMusic) stopMusic();
    }
    static void ShowPanel(const std::string& name) {
        if (setPanel) setPanel(name, true);
    }
    static void HidePanel(const std::string& name) {
        if (setPanel) setPanel(name, false);
    }
    static void QueueMessage(const std::string& text) {
        if (queueMessage) queueMessage(text);
    }
    static void QueueAlert(const std::string& text, double seconds, bool forced,
                           bool visibleButton) {
        if (queueAlert) queueAlert(text, seconds, forced, visibleButton);
    }
    static void LoadScene(const std::string& name) {
        if (loadScene) loadScene(name);
    }
    // 30, the default keyboard every account owns, when nothing is wired.
    static int SelectedKeyboardId() { return selectedKeyboardId ? selectedKeyboardId() : 30; }
    static int SelectedAvatarId() { return selectedAvatarId ? selectedAvatarId() : 0; }
    static std::string NickName() { return nickName ? nickName() : std::string(); }
    static std::string KeyDownSound() {
        return "KeyInputDown_" + std::to_string(SelectedKeyboardId());
    }
    static std::string KeyUpSound() { return "KeyInputUp_" + std::to_string(SelectedKeyboardId()); }

    static void Reset() {
        playSfx = playMusic = nullptr;
        stopMusic = nullptr;
        setPanel = nullptr;
        queueMessage = nullptr;
        queueAlert = nullptr;
        showExitBox = nullptr;
        exitBoxShowing = nullptr;
        closeExitBox = nullptr;
        loadScene = nullptr;
        selectedKeyboardId = selectedAvatarId = nullptr;
        nickName = nullptr;
        speedModeScore = nullptr;
    }
};

}  // namespace Manager::Game
