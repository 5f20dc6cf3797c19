#pragma once
// Music and sound effects by tag through one audio source, and the two mute
// switches kept in the preference store ("Music" and "SFX", 0 muted, 1 audible).
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Component.h"

namespace Manager {

// A tag that no table entry has. Callers let it propagate: a missing sound is a
// fault of the screen that plays it.
class AudioClipNullError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SoundManager : public engine::Component {
  public:
    struct Audio {
        std::string Tag;
        std::string Clip;  // empty when the file is missing
        void Play() const;
    };
    struct SfxAudio {
        std::string Tag;
        std::vector<std::string> Clips;
        void Play() const;
    };

    static inline SoundManager* Instance = nullptr;

    std::vector<Audio> musicClips;
    std::vector<SfxAudio> sfxClips;
    bool loop = true;
    bool autoPlayBackgroundClip = false;
    engine::AudioSource* audioSource = nullptr;

    // Fills both tables from the manifest of the assets folder.
    void LoadTables(const std::string& assetsDir);

    void PlaySfx(const std::string& audioTag);
    void PlaySfxWithIndex(const std::string& audioTag, int index);  // -1: a random one
    void PlayMusic(const std::string& audioTag);
    void PlayMusic();  // a random entry
    void PlayMusic(int index);
    void StopMusic();
    // On the scene's sound manager when there is one; a clip that fails is logged.
    static void PlaySfxIfAny(const std::string& audioTag);
    static void PlayMusicIfAny(const std::string& audioTag);

    static bool MuteSfx();
    static void SetMuteSfx(bool muted);
    static bool MuteMusic();
    static void SetMuteMusic(bool muted);
    void MuteUnmuteSfx(const std::string& audioTag);
    void MuteUnmuteMusic(const std::string& audioTag);

    // Creates the switches as audible when absent (what waking does).
    static void EnsurePrefs();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

  private:
    void Play(const Audio& a);
};

// Lets a screen start a music tag from its layout.
class GameplaySoundController : public engine::Component {
  public:
    void Play(const std::string& soundTag);

  protected:
    void Awake() override;
    bool WantsUpdate() const override { return false; }
};

}  // namespace Manager
