// Window, renderer and event loop of the desktop backend, and the drawing of one
// draw list: letterboxed design space, clip rectangles, geometry per item.
#include "engine/backend/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "engine/Log.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlDamage.h"
#include "engine/backend/sdl/SdlGeometry.h"
#include "engine/backend/sdl/SdlPictures.h"
#include "engine/backend/sdl/SdlText.h"

namespace engine {

namespace {

// SDL, SDL_ttf and SDL_image start once per process and are never shut down: shutting
// down unloads the GL driver, which abandons what it allocated (leak checkers see it),
// and a later window would pay the start-up again.
bool StartLibraries(std::string& why) {
    static bool started = false;
    if (started) return true;
#ifdef __GLIBC__
    // Decoded pictures, surfaces and textures are large: each gets its own mapping, so
    // freeing one gives the memory back. Otherwise glibc raises this bound after the
    // first large free and later ones stay in the heap as holes.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // SetKeepAwake decides; SDL alone would keep the screen on whenever a window is open.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        return false;
    }
    if (TTF_Init() != 0) {
        why = std::string("SDL_ttf: ") + TTF_GetError();
        return false;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // A window surface is the window's own pixels, not a GPU texture standing in for
    // them: only the software renderer asks for one, to draw without the GPU.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    started = true;
    return true;
}

// The GL driver is held loaded from the first GPU renderer on, for the same reason.
void HoldGlDriver() {
    static bool held = false;
    if (!held) SDL_GL_LoadLibrary(nullptr);
    held = true;
}

bool HasGpuDevice() {
#ifdef __linux__
    if (const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE"); soft && *soft && *soft != '0')
        return false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    }
    return false;
#else
    return true;
#endif
}

Uint8 ToByte(float v) {
    if (!(v > 0)) return 0;  // also catches NaN
    if (v >= 1) return 255;
    return static_cast<Uint8>(std::lround(v * 255));
}

SDL_Color ToColor(const Color& c, float alphaScale = 1) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a * alphaScale)};
}

InputEvent Event(InputKind kind) {
    InputEvent e{kind, 0, 0, {}, false};
    return e;
}

// A float to a whole number within [lo, hi]; NaN and infinities included.
int ToPixels(float v, int lo, int hi) {
    if (!(v > static_cast<float>(lo))) return lo;
    if (v >= static_cast<float>(hi)) return hi;
    return static_cast<int>(std::lround(v));
}

void DefaultWindowSize(int& w, int& h) {
    w = 540;
    h = 960;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
        const int fit = usable.h * 9 / 10;
        if (fit < h) {
            h = std::max(240, fit);
            w = h * 9 / 16;
        }
    }
}

}  // namespace

SdlRenderer ResolveRenderer(SdlRenderer wanted) {
    if (wanted != SdlRenderer::Auto) return wanted;
    static const SdlRenderer found = HasGpuDevice() ? SdlRenderer::Gpu : SdlRenderer::Software;
    return found;
}

struct SdlBackend::Composed {
    SDL_Texture* texture = nullptr;
    // Drawn straight into the window's pixels, which keep the frame between presents.
    bool direct = false;
    // What was drawn since the window last showed it: all of it, or these rectangles.
    bool showAll = true;
    std::vector<SDL_Rect> unshown;
    bool unsupported = false;  // the renderer has no target textures: draw it all each time
    SdlView view;
    std::vector<SDL_Rect> boxes;  // footprint of every item of last_
    bool redrawAll = true;        // the texture does not hold last_ (new, lost, caches dropped)
    bool reshow = false;          // the window lost its pixels: show the frame again
    std::uint64_t skipped = 0;
    long long drawnPixels = 0;
    std::vector<SDL_Rect> damage;
    // ESMFAMIL_VERIFY_REDRAW=1: every partial redraw is checked against a whole one.
    bool verify = false;
    std::uint64_t mismatches = 0;
    bool drawWhole = false;

    void Drop() {
        if (texture) SDL_DestroyTexture(texture);
        texture = nullptr;
        redrawAll = true;
    }
};

SdlBackend::SdlBackend(SdlOptions options) : options_(std::move(options)) {
    std::string why;
    if (!StartLibraries(why)) {
        throw std::runtime_error("cannot open a window (" + why +
                                 "); run with --headless, or under xvfb-run");
    }

    int w = options_.windowWidth, h = options_.windowHeight;
    if (w <= 0 || h <= 0) DefaultWindowSize(w, h);
    // Opening the window and its renderer takes a good part of start-up: the first
    // screen's pictures are decoded meanwhile, at the size this window will draw them.
    std::unique_ptr<SdlPrefetch> prefetch;
    if (!options_.prefetch.empty()) {
        const float scale = std::min(w / kDesignWidth, h / kDesignHeight);
        prefetch = std::make_unique<SdlPrefetch>(options_.assetsDir, options_.prefetch,
                                                 SdlPictures::Step(scale));
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.hidden) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (window_) {
        SDL_SetWindowMinimumSize(window_, 135, 240);
        const bool gpuFirst = ResolveRenderer(options_.renderer) == SdlRenderer::Gpu;
        auto gpu = [&] {
            HoldGlDriver();
            const Uint32 vsync = options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
            return SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
        };
        auto software = [&] { return SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE); };
        // Either way the other renderer stands in when the wanted one cannot start (a
        // video driver with no window pixels of its own has no software path).
        renderer_ = gpuFirst ? gpu() : software();
        if (!renderer_) {
            Log::Warning(std::string("sdl: the ") + (gpuFirst ? "gpu" : "software") +
                         " renderer did not start (" + SDL_GetError() + "); trying the other");
            renderer_ = gpuFirst ? software() : gpu();
        }
    }
    if (!renderer_) {
        const std::string why = SDL_GetError();
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        throw std::runtime_error("cannot open a window (" + why +
                                 "); run with --headless, or under xvfb-run");
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    Log::Info("sdl: " + RendererName() + " renderer on the " + SDL_GetCurrentVideoDriver() +
              " video driver");

    composed_ = std::make_unique<Composed>();
    composed_->drawWhole = options_.drawWhole;
    composed_->direct = DrawsInSoftware();
    const char* verify = std::getenv("ESMFAMIL_VERIFY_REDRAW");
    composed_->verify = verify && *verify && std::string(verify) != "0";
    text_ = std::make_unique<SdlText>(renderer_, options_.assetsDir + "/fonts");
    pictures_ = std::make_unique<SdlPictures>(renderer_, options_.assetsDir);
    if (prefetch) pictures_->Prefetched(std::move(prefetch));
    audio_ = std::make_unique<SdlAudio>(options_.assetsDir, options_.audio);
    SDL_StartTextInput();
}

SdlBackend::~SdlBackend() {
    SDL_StopTextInput();
    composed_->Drop();
    audio_.reset();
    text_.reset();
    pictures_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

std::string SdlBackend::RendererName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0) return "unknown";
    return info.name;
}

bool SdlBackend::DrawsInSoftware() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

bool SdlBackend::AudioOpen() const {
    return audio_->Open();
}
std::uint64_t SdlBackend::ShapingCalls() const {
    return text_->ShapingCalls();
}
std::uint64_t SdlBackend::TextCacheHits() const {
    return text_->CacheHits();
}
std::size_t SdlBackend::TextCacheBytes() const {
    return text_->CachedBytes();
}

std::size_t SdlBackend::TextCacheSize() const {
    return text_->CachedBlocks();
}

void SdlBackend::ClearCaches() {
    text_->Clear();
    pictures_->Clear();
    // What is drawn next is drawn from scratch, as after losing the textures.
    composed_->redrawAll = true;
}

std::size_t SdlBackend::PicturesHeld() const {
    return pictures_->Count();
}
std::size_t SdlBackend::PictureBytes() const {
    return pictures_->Bytes();
}
std::uint64_t SdlBackend::PictureDecodes() const {
    return pictures_->Decodes();
}
bool SdlBackend::PictureDecodedSize(const std::string& picture, int& w, int& h) const {
    return pictures_->DecodedSize(picture, w, h);
}

void SdlBackend::OutputSize(int& w, int& h) const {
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) w = h = 0;
}

SdlView SdlBackend::CurrentView() const {
    SdlView v;
    OutputSize(v.outW, v.outH);
    if (v.outW <= 0 || v.outH <= 0) return v;
    v.scale = std::min(v.outW / kDesignWidth, v.outH / kDesignHeight);
    v.offX = (v.outW - kDesignWidth * v.scale) / 2;
    v.offY = (v.outH - kDesignHeight * v.scale) / 2;
    return v;
}

void SdlBackend::ToDesign(int x, int y, float& dx, float& dy) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const SdlView v = CurrentView();
    // Window coordinates are points; on a high-density display the output has more pixels.
    const float px = ww > 0 ? static_cast<float>(x) * v.outW / ww : static_cast<float>(x);
    const float py = wh > 0 ? static_cast<float>(y) * v.outH / wh : static_cast<float>(y);
    dx = (px - v.offX) / v.scale;
    dy = (py - v.offY) / v.scale;
}

std::vector<InputEvent> SdlBackend::Poll(double timeoutSeconds) {
    std::vector<InputEvent> out;
    SDL_Event e;
    // Waiting inside SDL lets the process sleep on the display connection when idle.
    const int ms = timeoutSeconds > 0
                       ? ToPixels(static_cast<float>(timeoutSeconds * 1000), 1, 24 * 3600 * 1000)
                       : 0;
    bool got = ms > 0 ? SDL_WaitEventTimeout(&e, ms) != 0 : SDL_PollEvent(&e) != 0;
    while (got) {
        Translate(e, out);
        got = SDL_PollEvent(&e) != 0;
    }
    return out;
}

void SdlBackend::Wake() {
    // SDL_PushEvent may be called from other threads; the event itself carries nothing.
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
}

void SdlBackend::Translate(const SDL_Event& e, std::vector<InputEvent>& out) {
    switch (e.type) {
        case SDL_QUIT:
            out.push_back(Event(InputKind::Quit));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches arrive here too: SDL turns the first finger into the left button.
            if (e.button.button != SDL_BUTTON_LEFT) break;
            InputEvent ev = Event(e.type == SDL_MOUSEBUTTONDOWN ? InputKind::PointerDown
                                                                : InputKind::PointerUp);
            ToDesign(e.button.x, e.button.y, ev.x, ev.y);
            out.push_back(ev);
            break;
        }
        case SDL_MOUSEMOTION: {
            InputEvent ev = Event(InputKind::PointerMove);
            ToDesign(e.motion.x, e.motion.y, ev.x, ev.y);
            ev.flag = (e.motion.state & SDL_BUTTON_LMASK) != 0;
            out.push_back(ev);
            break;
        }
        case SDL_KEYDOWN:
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_AC_BACK:
                    if (!e.key.repeat) out.push_back(Event(InputKind::Back));
                    break;
                case SDLK_BACKSPACE:
                    out.push_back(Event(InputKind::Backspace));
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    if (!e.key.repeat) out.push_back(Event(InputKind::Enter));
                    break;
                case SDLK_v:
                    // Pasting arrives as typed text.
                    if ((e.key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
                        char* clip = SDL_GetClipboardText();
                        if (clip && *clip) {
                            InputEvent ev = Event(InputKind::Text);
                            ev.text = clip;
                            out.push_back(ev);
                        }
                        SDL_free(clip);
                    }
                    break;
                default:
                    break;
            }
            break;
        case SDL_TEXTINPUT: {
            InputEvent ev = Event(InputKind::Text);
            ev.text = e.text.text;
            out.push_back(ev);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                    // The window's pixels may be gone; the composed frame is not.
                    composed_->reshow = true;
                    out.push_back(Event(InputKind::Resize));
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    out.push_back(Event(InputKind::Resize));
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_FOCUS_LOST: {
                    InputEvent ev = Event(InputKind::Focus);
                    ev.flag = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                    out.push_back(ev);
                    break;
                }
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (!minimised_) {
                        minimised_ = true;
                        InputEvent ev = Event(InputKind::Pause);
                        ev.flag = true;
                        out.push_back(ev);
                    }
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    if (minimised_) {
                        minimised_ = false;
                        InputEvent ev = Event(InputKind::Pause);
                        ev.flag = false;
                        out.push_back(ev);
                    }
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERFOREGROUND: {
            InputEvent ev = Event(InputKind::Pause);
            ev.flag = e.type == SDL_APP_WILLENTERBACKGROUND;
            out.push_back(ev);
            break;
        }
        case SDL_RENDER_DEVICE_RESET:
            // Every texture is gone, the composed frame too; the caches rebuild on the
            // next frame.
            ClearCaches();
            composed_->Drop();
            out.push_back(Event(InputKind::Resize));
            break;
        case SDL_RENDER_TARGETS_RESET:
            composed_->redrawAll = true;
            out.push_back(Event(InputKind::Resize));
            break;
        default:
            break;
    }
}

std::uint64_t SdlBackend::SkippedFrames() const {
    return composed_->skipped;
}

long long SdlBackend::LastDrawnPixels() const {
    return composed_->drawnPixels;
}

void SdlBackend::Present(const DrawList& list) {
    // A partial redraw may draw no picture at all, so pictures no widget names any more
    // are let go here rather than only on the next picture drawn.
    pictures_->ReleaseUnused();
    if (Compose(list) || composed_->reshow) {
        Show();
    } else {
        ++composed_->skipped;
    }
    DropUnshownText(list);
}

bool SdlBackend::Compose(const DrawList& list) {
    Composed& c = *composed_;
    const SdlView view = CurrentView();
    if (view.outW <= 0 || view.outH <= 0) {
        // Nothing to draw into (minimised); the next frame with an output draws it all.
        if (&list != &last_) last_ = list;
        c.redrawAll = true;
        return false;
    }
    if (c.texture && (c.view.outW != view.outW || c.view.outH != view.outH)) c.Drop();
    if (!c.texture && !c.unsupported && !c.direct) {
        c.texture = SDL_RenderTargetSupported(renderer_)
                        ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, view.outW, view.outH)
                        : nullptr;
        if (c.texture) {
            // Copied one to one onto the window, the frame's own alpha playing no part.
            SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeNearest);
        } else {
            c.unsupported = true;
            Log::Warning(std::string("sdl: no target textures (") + SDL_GetError() +
                         "); every frame is drawn whole");
        }
        c.redrawAll = true;
    }
    if (!(c.view == view)) c.redrawAll = true;

    std::vector<SDL_Rect> boxes;
    auto footprint = [&](std::size_t i) { return FootprintOf(list[i], view); };
    const bool kept = c.texture || c.direct;  // the last frame is still there to draw over
    bool all = c.redrawAll || !kept || c.drawWhole;
    c.damage.clear();
    if (!all) {
        SdlDamage::Result d = SdlDamage::Compare(last_, c.boxes, list, boxes, footprint);
        long long area = 0;
        for (const SDL_Rect& r : d.rects) area += static_cast<long long>(r.w) * r.h;
        // Past most of the screen one pass over everything costs less than several.
        all = d.full || area * 4 > static_cast<long long>(view.outW) * view.outH * 3;
        c.damage = std::move(d.rects);
    } else {
        boxes.resize(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) boxes[i] = footprint(i);
    }
    if (!all && c.damage.empty()) {
        if (&list != &last_) last_ = list;
        c.boxes = std::move(boxes);
        return false;
    }

    if (c.texture) SDL_SetRenderTarget(renderer_, c.texture);
    if (all) {
        Render(list, view);
        c.drawnPixels = static_cast<long long>(view.outW) * view.outH;
    } else {
        c.drawnPixels = 0;
        for (const SDL_Rect& area : c.damage) {
            // Everything under the damaged pixels is drawn again, in order, over black:
            // translucent items blend exactly as in a whole redraw.
            SDL_RenderSetClipRect(renderer_, &area);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderFillRect(renderer_, &area);
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (SDL_HasIntersection(&boxes[i], &area)) Draw(list[i], view, area);
            }
            c.drawnPixels += static_cast<long long>(area.w) * area.h;
        }
        SDL_RenderSetClipRect(renderer_, nullptr);
        if (c.verify) Verify(list, view);
    }
    if (c.texture) SDL_SetRenderTarget(renderer_, nullptr);
    if (&list != &last_) last_ = list;
    c.boxes = std::move(boxes);
    c.view = view;
    c.redrawAll = !kept;
    c.showAll = c.showAll || all;
    if (!c.showAll) c.unshown.insert(c.unshown.end(), c.damage.begin(), c.damage.end());
    return true;
}

namespace {

std::vector<Uint32> ReadTarget(SDL_Renderer* r, int w, int h) {
    std::vector<Uint32> px(static_cast<std::size_t>(w) * h);
    if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) != 0)
        px.clear();
    return px;
}

}  // namespace

void SdlBackend::Verify(const DrawList& list, const SdlView& view) {
    // A debugging aid, slow on purpose: the same list drawn whole into a second texture.
    Composed& c = *composed_;
    const std::vector<Uint32> partial = ReadTarget(renderer_, view.outW, view.outH);
    SDL_Texture* whole = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_TARGET, view.outW, view.outH);
    if (!whole || partial.empty()) return;
    SDL_SetRenderTarget(renderer_, whole);
    Render(list, view);
    const std::vector<Uint32> full = ReadTarget(renderer_, view.outW, view.outH);
    SDL_SetRenderTarget(renderer_, c.texture);
    SDL_DestroyTexture(whole);
    std::size_t differ = 0, first = 0;
    for (std::size_t i = 0; i < full.size() && i < partial.size(); ++i) {
        if (partial[i] == full[i]) continue;
        if (differ++ == 0) first = i;
    }
    if (differ == 0) return;
    ++c.mismatches;
    Log::Error("sdl: a partial redraw differs from a whole one at " + std::to_string(differ) +
               " pixels, the first at " + std::to_string(first % view.outW) + "," +
               std::to_string(first / view.outW));
}

void SdlBackend::SetDrawWhole(bool on) {
    composed_->drawWhole = on;
}

std::uint64_t SdlBackend::RedrawMismatches() const {
    return composed_->mismatches;
}

void SdlBackend::Show() {
    Composed& c = *composed_;
    const bool reshow = std::exchange(c.reshow, false);
    const bool partial = c.direct && !reshow && !c.showAll;
    c.showAll = false;
    if (partial) {
        // Only the changed rectangles travel to the display.
        std::vector<SDL_Rect> rects = std::move(c.unshown);
        c.unshown.clear();
        SDL_RenderFlush(renderer_);
        if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) ==
            0)
            return;
    }
    c.unshown.clear();
    if (c.texture) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderCopy(renderer_, c.texture, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer_);
}

void SdlBackend::Render(const DrawList& list, const SdlView& view) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (view.outW <= 0 || view.outH <= 0) return;
    const SDL_Rect design = SdlDamage::DesignArea(view);
    for (const DrawItem& item : list) Draw(item, view, design);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

namespace {

SdlText::Key TextKey(const DrawItem& item, const SdlView& v) {
    SdlText::Key key;
    key.text = item.text;
    key.pixelSize = ToPixels(item.fontSize * v.scale, 1, 1000);
    key.bold = item.bold;
    key.rtl = item.rtl;
    key.wrapWidth = item.wrap ? ToPixels(item.rect.w * v.scale, 1, 1 << 16) : 0;
    key.align = item.hAlign;
    key.lineSpacing = std::clamp(item.lineSpacing, 0.1f, 10.0f);
    return key;
}

}  // namespace

void SdlBackend::DropUnshownText(const DrawList& list) {
    // Text that keeps changing (a chat whose views are recycled) would otherwise fill the
    // cache to its hard bound. When the screen itself shows more than the budget, the
    // next look waits until the cache has grown by half the budget again.
    if (text_->CachedBytes() <= textCheckAt_) return;
    const SdlView view = CurrentView();
    std::vector<SdlText::Key> shown;
    for (const DrawItem& item : list)
        if (item.kind == DrawKind::Text && !item.text.empty()) shown.push_back(TextKey(item, view));
    text_->DropUnshown(shown, kShownTextBytes);
    textCheckAt_ = std::max(kShownTextBytes, text_->CachedBytes() + kShownTextBytes / 2);
}

SDL_Rect SdlBackend::FootprintOf(const DrawItem& item, const SdlView& v) {
    if (item.kind != DrawKind::Text) return SdlDamage::Footprint(item, v);
    if (item.text.empty() || !(item.color.a > 0)) return SDL_Rect{0, 0, 0, 0};
    const SdlText::Block& b = text_->Get(TextKey(item, v));
    return SdlDamage::Footprint(item, v, b.w, b.h);
}

void SdlBackend::Draw(const DrawItem& item, const SdlView& v, const SDL_Rect& area) {
    if (!(item.color.a > 0)) return;
    // Nothing is drawn outside the design area (the letterbox bars stay black) nor
    // outside the pixels being redrawn.
    const SDL_Rect own = SdlDamage::ClipOf(item, v);
    SDL_Rect clip;
    if (!SDL_IntersectRect(&own, &area, &clip)) return;
    SDL_RenderSetClipRect(renderer_, &clip);

    vertices_.clear();
    if (item.kind == DrawKind::Text) {
        if (item.text.empty()) return;
        const SdlText::Block& b = text_->Get(TextKey(item, v));
        if (b.w <= 0 || b.h <= 0) return;
        SdlGeometry::Placement p = SdlDamage::Place(item, v, b.w, b.h);
        if (b.placeholder || !b.texture) {
            // No font: a translucent bar where the text would be, so the gap is visible.
            SdlGeometry::Emit(SdlGeometry::Quad(), p, ToColor(item.color, 0.4f), vertices_);
            SDL_RenderGeometry(renderer_, nullptr, vertices_.data(),
                               static_cast<int>(vertices_.size()), nullptr, 0);
            return;
        }
        p.textured = true;
        SdlGeometry::Emit(SdlGeometry::Quad(), p, ToColor(item.color), vertices_);
        SDL_RenderGeometry(renderer_, b.texture, vertices_.data(),
                           static_cast<int>(vertices_.size()), nullptr, 0);
        return;
    }

    SdlGeometry::Placement p = SdlDamage::Place(item, v);
    SdlGeometry::Triangles shape = SdlGeometry::Quad();
    if (item.cornerRadius > 0 && p.rect.w > 0 && p.rect.h > 0) {
        const float r = item.cornerRadius * v.scale;
        const int segments = std::clamp(static_cast<int>(r / 2), 3, 16);
        if (composed_->direct && item.kind == DrawKind::Rect && p.rotation == 0) {
            // SDL's software renderer blends each triangle through a scratch surface the
            // size of its bounds; a fan over the whole card costs several times its area.
            const SDL_Color c = ToColor(item.color);
            const auto parts = SdlGeometry::RoundedOnPixels(p.rect, r, segments, c);
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            if (!parts.bands.empty())
                SDL_RenderFillRects(renderer_, parts.bands.data(),
                                    static_cast<int>(parts.bands.size()));
            if (!parts.corners.empty())
                SDL_RenderGeometry(renderer_, nullptr, parts.corners.data(),
                                   static_cast<int>(parts.corners.size()), nullptr, 0);
            return;
        }
        shape = SdlGeometry::RoundedRect(r / p.rect.w, r / p.rect.h, segments);
    }
    SDL_Texture* texture = nullptr;
    if (item.kind == DrawKind::Image) {
        shape = SdlGeometry::Fill(shape, item);
        if (!item.picture.empty()) {
            bool opaque = false;
            texture = pictures_->Get(item.picture, v.scale, item.uvW > 0 ? p.rect.w / item.uvW : 0,
                                     item.uvH > 0 ? p.rect.h / item.uvH : 0, &opaque);
            // An opaque picture drawn unfaded is copied, not blended: the same pixels for
            // a fraction of the work (most of all in software).
            if (texture)
                SDL_SetTextureBlendMode(texture, opaque && item.color.a >= 1 ? SDL_BLENDMODE_NONE
                                                                             : SDL_BLENDMODE_BLEND);
        }
    }
    if (shape.empty()) return;
    p.textured = texture != nullptr;
    if (p.textured) {
        p.uvX = item.uvX;
        p.uvY = item.uvY;
        p.uvW = item.uvW;
        p.uvH = item.uvH;
    }
    SdlGeometry::Emit(shape, p, ToColor(item.color), vertices_);
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                       nullptr, 0);
}

bool SdlBackend::Screenshot(const std::string& path) {
    // The composed frame is what the window shows; it is brought up to date first (the
    // window may have changed size since).
    Compose(last_);
    const bool fromFrame = composed_->texture != nullptr;
    if (fromFrame) {
        SDL_SetRenderTarget(renderer_, composed_->texture);
    } else if (!composed_->direct) {
        // The back buffer is undefined after a present, so the last frame is drawn again.
        Render(last_, CurrentView());
    }
    int w = 0, h = 0;
    OutputSize(w, h);
    SDL_Surface* s = w > 0 && h > 0
                         ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)
                         : nullptr;
    bool ok = s != nullptr;
    if (ok) {
        ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels,
                                  s->pitch) == 0;
    }
    if (fromFrame) SDL_SetRenderTarget(renderer_, nullptr);
    if (ok) ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) Log::Error("screenshot failed: " + path + " (" + SDL_GetError() + ")");
    if (s) SDL_FreeSurface(s);
    return ok;
}

void SdlBackend::MeasureText(const std::string& text, bool rtl, float fontSize, bool bold,
                             float& width, float& height) {
    // Measured at the design size, so layout does not depend on the window.
    int w = 0, h = 0;
    text_->Measure(text, rtl, ToPixels(fontSize, 1, 1000), bold, w, h);
    width = static_cast<float>(w);
    height = static_cast<float>(h);
}

void SdlBackend::MeasureWrappedText(const std::string& text, bool rtl, float fontSize, bool bold,
                                    float wrapWidth, float& width, float& height) {
    int w = 0, h = 0;
    text_->Measure(text, rtl, ToPixels(fontSize, 1, 1000), bold, w, h,
                   ToPixels(wrapWidth, 1, 1 << 16));
    width = static_cast<float>(w);
    height = static_cast<float>(h);
}

void SdlBackend::PlayClip(const std::string& clip, float volume) {
    audio_->PlayClip(clip, volume);
}

void SdlBackend::PlayMusic(const std::string& clip, bool loop, float volume) {
    audio_->PlayMusic(clip, loop, volume);
}

void SdlBackend::StopMusic() {
    audio_->StopMusic();
}

void SdlBackend::SetKeepAwake(bool on) {
    if (on) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

}  // namespace engine
