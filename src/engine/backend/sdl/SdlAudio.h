#pragma once
// Sound through SDL_mixer, opened at the first sound played. Without an output device
// the game carries on silently after one log line.
#include <string>
#include <unordered_map>

struct Mix_Chunk;  // SDL_mixer types, kept out of the header
struct _Mix_Music;

namespace engine {

class SdlAudio {
  public:
    SdlAudio(std::string assetsDir, bool open);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the device on the first call when sound is wanted; whether it is open.
    bool Open();
    void PlayClip(const std::string& clip, float volume);
    void PlayMusic(const std::string& clip, bool loop, float volume);
    void StopMusic();

  private:
    Mix_Chunk* Clip(const std::string& clip);

    std::string assetsDir_;
    bool wanted_ = false;
    bool tried_ = false;
    bool open_ = false;
    std::unordered_map<std::string, Mix_Chunk*> clips_;  // null: missing, already logged
    std::unordered_map<std::string, bool> missingMusic_;
    _Mix_Music* music_ = nullptr;
};

}  // namespace engine
