/*
 * Turns tags into playback on one audio source. LoadTables fills the music and effect tables; the
 * tag calls check the mute preference before they search, so a muted call returns before an
 * unknown tag can throw. Effects go out as one-shots, while a music track becomes the source's
 * clip. Waking publishes the Instance that the static IfAny calls and the controller at the end go
 * through. The tables must be filled before Start for the automatic track to play.
 */
#include "ui/SoundManager.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "ui/AssetManifest.h"
#include "ui/Random.h"

namespace Manager {

void SoundManager::Audio::Play() const {
    if (Instance) Instance->PlaySfx(Tag);
}

void SoundManager::SfxAudio::Play() const {
    if (Instance) Instance->PlaySfx(Tag);
}

void SoundManager::LoadTables(const std::string& assetsDir) {
    auto m = AssetManifest::Load(assetsDir);
    // Clearing first makes a second load replace the tables instead of adding duplicate tags, of
    // which the lookups would find only the first.
    musicClips.clear();
    sfxClips.clear();
    for (auto& [tag, clip] : m.music) musicClips.push_back({tag, clip});
    for (auto& [tag, clips] : m.sounds) sfxClips.push_back({tag, clips});
}

void SoundManager::EnsurePrefs() {
    // Written only when absent, so a player's stored choice survives the next start.
    if (!engine::Prefs::HasKey("Music")) engine::Prefs::SetInt("Music", 1);
    if (!engine::Prefs::HasKey("SFX")) engine::Prefs::SetInt("SFX", 1);
}

void SoundManager::Awake() {
    Instance = this;
    EnsurePrefs();
    // A source set beforehand wins, then one already on the object; a new one is added only when
    // both are absent.
    if (!audioSource) audioSource = gameObject().GetComponent<engine::AudioSource>();
    if (!audioSource) audioSource = gameObject().AddComponent<engine::AudioSource>();
    audioSource->loop = loop;
    RegisterAction("PlaySfx", std::function<void(const std::string&)>(
                                  [this](const std::string& t) { PlaySfx(t); }));
    RegisterAction("PlayMusic", std::function<void(const std::string&)>(
                                    [this](const std::string& t) { PlayMusic(t); }));
    RegisterAction("StopMusic", std::function<void()>([this] { StopMusic(); }));
    RegisterAction("MuteUnmuteSfx", std::function<void(const std::string&)>(
                                        [this](const std::string& t) { MuteUnmuteSfx(t); }));
    RegisterAction("MuteUnmuteMusic", std::function<void(const std::string&)>(
                                          [this](const std::string& t) { MuteUnmuteMusic(t); }));
}

void SoundManager::Start() {
    if (autoPlayBackgroundClip) PlayMusic();
}

void SoundManager::OnDestroy() {
    // A newer manager may already have taken over Instance; only the current owner clears it.
    if (Instance == this) Instance = nullptr;
}

bool SoundManager::MuteSfx() {
    return engine::Prefs::GetInt("SFX", 1) == 0;
}
void SoundManager::SetMuteSfx(bool muted) {
    engine::Prefs::SetInt("SFX", muted ? 0 : 1);
}
bool SoundManager::MuteMusic() {
    return engine::Prefs::GetInt("Music", 1) == 0;
}
void SoundManager::SetMuteMusic(bool muted) {
    engine::Prefs::SetInt("Music", muted ? 0 : 1);
}

void SoundManager::PlaySfxIfAny(const std::string& audioTag) {
    if (!Instance) return;
    try {
        // PlaySfx throws on an unknown tag; catching it here lets a screen go on without the
        // sound.
        Instance->PlaySfx(audioTag);
    } catch (const std::exception& e) {
        engine::Log::Warning(e.what());
    }
}

void SoundManager::PlayMusicIfAny(const std::string& audioTag) {
    if (!Instance) return;
    try {
        Instance->PlayMusic(audioTag);
    } catch (const std::exception& e) {
        engine::Log::Warning(e.what());
    }
}

void SoundManager::PlaySfx(const std::string& audioTag) {
    if (MuteSfx() || audioTag.empty()) return;
    for (auto& e : sfxClips)
        if (e.Tag == audioTag) {
            // A missing file was reported when the tables were read; nothing to play.
            if (!e.Clips.empty() && audioSource) audioSource->PlayOneShot(e.Clips.front());
            return;
        }
    throw AudioClipNullError("audio clip is null " + audioTag);
}

// Index -1 draws a random clip; otherwise the index must exist. With three clips, 0 to 2 play and
// 3 throws std::out_of_range.
void SoundManager::PlaySfxWithIndex(const std::string& audioTag, int index) {
    if (MuteSfx() || audioTag.empty()) return;
    for (auto& e : sfxClips)
        if (e.Tag == audioTag) {
            // Must come before the draw, which needs at least one clip to choose from.
            if (e.Clips.empty() || !audioSource) return;
            if (index == -1) index = UI::RandomIndex(e.Clips.size());
            if (index < 0 || index >= static_cast<int>(e.Clips.size()))
                throw std::out_of_range("sound " + audioTag + " has no index " +
                                        std::to_string(index));
            audioSource->PlayOneShot(e.Clips[static_cast<std::size_t>(index)]);
            return;
        }
    throw AudioClipNullError("audio clip is null");
}

void SoundManager::Play(const Audio& a) {
    if (!audioSource || a.Clip.empty()) return;
    audioSource->clip = a.Clip;
    // Copied again for each track, so a change to loop takes effect with the next one.
    audioSource->loop = loop;
    audioSource->Play();
}

void SoundManager::PlayMusic(const std::string& audioTag) {
    if (musicClips.empty() || MuteMusic()) return;
    // The old track stops before the search, so an unknown tag leaves silence and then throws.
    if (audioSource) audioSource->Stop();
    for (auto& a : musicClips)
        if (a.Tag == audioTag) return Play(a);
    throw AudioClipNullError("audio clip " + audioTag + " is null");
}

void SoundManager::PlayMusic() {
    if (musicClips.empty() || MuteMusic()) return;
    if (audioSource) audioSource->Stop();
    Play(musicClips[UI::RandomIndex(musicClips.size())]);
}

void SoundManager::PlayMusic(int index) {
    // Unlike the tag overload, a bad index is ignored without an exception, and the current track
    // plays on.
    if (index < 0 || index >= static_cast<int>(musicClips.size()) || MuteMusic()) return;
    if (audioSource) audioSource->Stop();
    Play(musicClips[static_cast<std::size_t>(index)]);
}

void SoundManager::StopMusic() {
    if (audioSource) audioSource->Stop();
}

void SoundManager::MuteUnmuteSfx(const std::string& audioTag) {
    // The switch flips before the sound is played, so turning effects on is heard and turning them
    // off is silent.
    SetMuteSfx(!MuteSfx());
    PlaySfx(audioTag);
}

void SoundManager::MuteUnmuteMusic(const std::string& audioTag) {
    SetMuteMusic(!MuteMusic());
    // This feedback sound obeys the effects switch, not the music switch just flipped.
    PlaySfx(audioTag);
}

void GameplaySoundController::Awake() {
    RegisterAction(
        "Play", std::function<void(const std::string&)>([this](const std::string& t) { Play(t); }));
}

void GameplaySoundController::Play(const std::string& soundTag) {
    // Calls PlayMusic directly and not PlayMusicIfAny, so an unknown tag throws to the caller.
    if (SoundManager::Instance) SoundManager::Instance->PlayMusic(soundTag);
}

}  // namespace Manager
