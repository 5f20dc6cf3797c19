#pragma once
// The backend with no window: deterministic, for tests, bots and the driver.
// Input is injected; drawn frames and played audio are recorded.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/Backend.h"

namespace engine {

class HeadlessBackend : public Backend {
  public:
    std::vector<InputEvent> Poll(double timeoutSeconds) override;
    void Present(const DrawList& list) override;
    bool Screenshot(const std::string& path) override;
    void MeasureText(const std::string& text, bool rtl, float fontSize, bool bold, float& width,
                     float& height) override;
    void MeasureWrappedText(const std::string& text, bool rtl, float fontSize, bool bold,
                            float wrapWidth, float& width, float& height) override;
    void PlayClip(const std::string& clip, float volume) override;
    void PlayMusic(const std::string& clip, bool loop, float volume) override;
    void StopMusic() override;
    void SetKeepAwake(bool on) override { keepAwake = on; }
    bool Headless() const override { return true; }

    void Inject(InputEvent e) { queue_.push_back(std::move(e)); }
    const DrawList& LastFrame() const { return last_; }
    int presentCount = 0;
    bool keepAwake = false;
    // What played, in order: "clip:FILE", "music:FILE" (+" loop"), "stop".
    std::vector<std::string> audioLog;
    std::string currentMusic;
    // Draws a list to a PNG when a real renderer is at hand (the app sets it).
    std::function<bool(const DrawList&, const std::string&)> screenshotter;

  private:
    std::deque<InputEvent> queue_;
    DrawList last_;
};

}  // namespace engine
