/*
 * Passes music and one-shot clips to the current engine's backend, and does nothing without an
 * engine.
 */
#include "engine/AudioSource.h"

#include "engine/Engine.h"

namespace engine {

void AudioSource::Play() {
    auto* e = Engine::Current();
    if (!e || clip.empty() || mute) return;
    e->GetBackend().PlayMusic(clip, loop, volume);
    playing_ = true;
}

void AudioSource::PlayOneShot(const std::string& file) {
    auto* e = Engine::Current();
    if (!e || file.empty() || mute) return;
    e->GetBackend().PlayClip(file, volume);
}

void AudioSource::Stop() {
    auto* e = Engine::Current();
    if (!e) return;
    // The flag keeps a source that never started music from stopping another's.
    if (playing_) e->GetBackend().StopMusic();
    playing_ = false;
}

}  // namespace engine
