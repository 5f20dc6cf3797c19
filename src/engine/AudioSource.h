#pragma once
// An audio source: music (one at a time, looped or not) or clips played over it.
#include <string>

#include "engine/Component.h"

namespace engine {

class AudioSource : public Component {
  public:
    std::string clip;
    bool loop = false;
    float volume = 1;
    bool mute = false;

    void Play();                                // the clip as music
    void PlayOneShot(const std::string& file);  // over whatever plays
    void Stop();
    bool IsPlaying() const { return playing_; }
    bool WantsUpdate() const override { return false; }

  private:
    bool playing_ = false;
};

}  // namespace engine
