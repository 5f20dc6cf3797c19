#include "engine/backend/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <utility>

#include "engine/Log.h"

namespace engine {

namespace {

int MixVolume(float v) {
    return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME);
}

void Silent(const char*, int, const char*, int, const char*, ...) {}

// ALSA writes its own diagnostics to stderr (eight lines on a machine without a sound card)
// before SDL reports the failure that our one warning already names. SDL loads libasound at
// run time; loaded here first, it is the same instance, with its error handler replaced.
void QuietAlsa() {
    static const bool once = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!alsa) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&Silent);
        return true;  // never unloaded: SDL's drivers use it for the rest of the process
    }();
    (void)once;
}

}  // namespace

SdlAudio::SdlAudio(std::string assetsDir, bool open)
    : assetsDir_(std::move(assetsDir)), wanted_(open) {}

bool SdlAudio::Open() {
    // The device, the mixer and their libraries come with the first sound the settings let
    // play: a player with sound and music off never loads them.
    if (!wanted_ || tried_) return open_;
    tried_ = true;
    // Like video, the audio system stays up once started (its drivers are shared
    // libraries that must not be unloaded while the process lives).
    QuietAlsa();
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("audio: no audio system (") + SDL_GetError() + "); sound is off");
        return false;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Warning(std::string("audio: no output device (") + Mix_GetError() + "); sound is off");
        return false;
    }
    Mix_AllocateChannels(16);
    open_ = true;
    return true;
}

SdlAudio::~SdlAudio() {
    if (open_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    if (music_) Mix_FreeMusic(music_);
    for (auto& [name, chunk] : clips_) {
        if (chunk) Mix_FreeChunk(chunk);
    }
    if (open_) Mix_CloseAudio();
}

Mix_Chunk* SdlAudio::Clip(const std::string& clip) {
    auto it = clips_.find(clip);
    if (it != clips_.end()) return it->second;
    const std::string path = assetsDir_ + "/" + clip;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) Log::Error("sound missing or unreadable: " + path + " (" + Mix_GetError() + ")");
    clips_.emplace(clip, chunk);
    return chunk;
}

void SdlAudio::PlayClip(const std::string& clip, float volume) {
    if (!Open()) return;
    Mix_Chunk* chunk = Clip(clip);
    if (!chunk) return;
    const int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

void SdlAudio::PlayMusic(const std::string& clip, bool loop, float volume) {
    if (!Open()) return;
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    const std::string path = assetsDir_ + "/" + clip;
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
        if (!missingMusic_[clip]) {
            missingMusic_[clip] = true;
            Log::Error("music missing or unreadable: " + path + " (" + Mix_GetError() + ")");
        }
        return;
    }
    Mix_VolumeMusic(MixVolume(volume));
    Mix_PlayMusic(music_, loop ? -1 : 1);
}

void SdlAudio::StopMusic() {
    if (open_) Mix_HaltMusic();
}

}  // namespace engine
