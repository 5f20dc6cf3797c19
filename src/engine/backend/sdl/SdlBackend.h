#pragma once
// The desktop backend: an SDL2 window showing the 1080×1920 portrait design scaled to
// fit with letterboxing, text through SDL_ttf + HarfBuzz + FriBidi, pictures through
// SDL_image, sound through SDL_mixer, pointer and keys through SDL events.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Backend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Rect;
union SDL_Event;
struct SDL_Vertex;

namespace engine {

class SdlText;
class SdlPictures;
class SdlAudio;
struct SdlView;

// How frames are drawn. On the GPU through SDL's accelerated renderer; in software
// straight into the window's own pixels, where a frame sends the display only the
// rectangles that changed. With no GPU a GL driver draws in software anyway, at the cost
// of its threads, its memory and a whole-window copy each frame; Auto then draws in
// software.
enum class SdlRenderer { Auto, Gpu, Software };

struct SdlOptions {
    std::string assetsDir = "assets";  // fonts/ inside it holds the Vazirmatn faces
    int windowWidth = 0;               // 0: a portrait size that fits the desktop
    int windowHeight = 0;
    std::string title;
    bool audio = true;
    bool vsync = true;
    bool hidden = false;  // no visible window (benchmarks)
    // Pictures the first screen shows, decoded on a worker thread while the window opens.
    std::vector<std::string> prefetch;
    // Every list drawn whole and presented, changed or not (SdlBackend::SetDrawWhole).
    bool drawWhole = false;
    SdlRenderer renderer = SdlRenderer::Auto;
};

// What Auto becomes on this machine: Software when it has no GPU device to render on
// (no /dev/dri render node, or Mesa told to draw in software), else Gpu.
SdlRenderer ResolveRenderer(SdlRenderer wanted);

class SdlBackend : public Backend {
  public:
    static constexpr float kDesignWidth = 1080;
    static constexpr float kDesignHeight = 1920;

    // Throws std::runtime_error when no window can be opened (no display).
    explicit SdlBackend(SdlOptions options = {});
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    std::vector<InputEvent> Poll(double timeoutSeconds) override;
    void Wake() override;
    void Present(const DrawList& list) override;
    bool Screenshot(const std::string& path) override;
    void MeasureText(const std::string& text, bool rtl, float fontSize, bool bold, float& width,
                     float& height) override;
    void MeasureWrappedText(const std::string& text, bool rtl, float fontSize, bool bold,
                            float wrapWidth, float& width, float& height) override;
    void PlayClip(const std::string& clip, float volume) override;
    void PlayMusic(const std::string& clip, bool loop, float volume) override;
    void StopMusic() override;
    void SetKeepAwake(bool on) override;
    bool Headless() const override { return false; }

    // Calls into the text shaper so far; redrawing unchanged text adds none.
    std::uint64_t ShapingCalls() const;
    std::uint64_t TextCacheHits() const;
    std::size_t TextCacheSize() const;
    std::size_t TextCacheBytes() const;
    // Cached text beyond what the screen shows is kept up to this many bytes.
    static constexpr std::size_t kShownTextBytes = std::size_t{8} << 20;
    // Drops cached text and pictures (benchmarks measure first draws with it).
    void ClearCaches();
    // Decoded pictures held, their bytes, how many decodes so far, and one picture's
    // decoded size (false when it is not held).
    std::size_t PicturesHeld() const;
    std::size_t PictureBytes() const;
    std::uint64_t PictureDecodes() const;
    bool PictureDecodedSize(const std::string& picture, int& w, int& h) const;
    std::string RendererName() const;
    // Whether frames are drawn in software into the window's pixels.
    bool DrawsInSoftware() const;
    // Whether sound plays; the device opens here or at the first sound, if sound is wanted.
    bool AudioOpen() const;
    SDL_Window* Window() const { return window_; }
    // Size of the drawable area in pixels.
    void OutputSize(int& w, int& h) const;

    // Draws every list whole and presents it even when nothing changed: what each frame
    // costs without keeping the composed frame (a baseline for benchmarks).
    void SetDrawWhole(bool on);
    // Frames so far whose list changed nothing on screen, so nothing was drawn or shown.
    std::uint64_t SkippedFrames() const;
    // Output pixels cleared and drawn over by the last frame that drew (the whole
    // output for a full redraw).
    long long LastDrawnPixels() const;
    // With ESMFAMIL_VERIFY_REDRAW=1 in the environment every partial redraw is compared
    // with a whole one (slow; for finding stale pixels): how many differed, each logged.
    std::uint64_t RedrawMismatches() const;

  private:
    struct Composed;
    SdlView CurrentView() const;
    // Brings the composed frame up to the list; false when nothing on it changed.
    bool Compose(const DrawList& list);
    void Show();
    void DropUnshownText(const DrawList& list);
    void Verify(const DrawList& list, const SdlView& view);
    // The whole list into the current target, over black.
    void Render(const DrawList& list, const SdlView& view);
    void Draw(const DrawItem& item, const SdlView& view, const SDL_Rect& area);
    SDL_Rect FootprintOf(const DrawItem& item, const SdlView& view);
    void Translate(const SDL_Event& e, std::vector<InputEvent>& out);
    void ToDesign(int x, int y, float& dx, float& dy) const;

    SdlOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlText> text_;
    // Text blocks past this are looked over for ones the screen no longer shows.
    std::size_t textCheckAt_ = kShownTextBytes;
    std::unique_ptr<SdlPictures> pictures_;
    std::unique_ptr<SdlAudio> audio_;
    DrawList last_;
    // The frame as last composed, kept in a target texture so that a new list redraws
    // only where it differs from the last.
    std::unique_ptr<Composed> composed_;
    std::vector<SDL_Vertex> vertices_;
    bool minimised_ = false;
};

}  // namespace engine
