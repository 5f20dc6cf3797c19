#include "engine/backend/headless/HeadlessBackend.h"

#include "engine/Log.h"

namespace engine {

std::vector<InputEvent> HeadlessBackend::Poll(double) {
    std::vector<InputEvent> out(queue_.begin(), queue_.end());
    queue_.clear();
    return out;
}

void HeadlessBackend::Present(const DrawList& list) {
    last_ = list;
    ++presentCount;
}

bool HeadlessBackend::Screenshot(const std::string& path) {
    if (screenshotter) return screenshotter(last_, path);
    Log::Error("screenshot " + path + ": the headless backend has no renderer");
    return false;
}

void HeadlessBackend::MeasureText(const std::string& text, bool, float fontSize, bool, float& width,
                                  float& height) {
    // Counts code points, not bytes, so Persian measures like Latin.
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    width = static_cast<float>(n) * fontSize * 0.5f;
    height = fontSize * 1.4f;
}

void HeadlessBackend::PlayClip(const std::string& clip, float) {
    audioLog.push_back("clip:" + clip);
}

void HeadlessBackend::PlayMusic(const std::string& clip, bool loop, float) {
    audioLog.push_back("music:" + clip + (loop ? " loop" : ""));
    currentMusic = clip;
}

void HeadlessBackend::StopMusic() {
    audioLog.push_back("stop");
    currentMusic.clear();
}

}  // namespace engine
