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
#include <stdexcept>
#include <utility>

#include "engine/Log.h"
#include "engine/backend/sdl/SdlAudio.h"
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
    // The GL driver is held loaded for the same reason; without GL the software
    // renderer takes over.
    SDL_GL_LoadLibrary(nullptr);
    started = true;
    return true;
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
        const Uint32 vsync = options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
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

    text_ = std::make_unique<SdlText>(renderer_, options_.assetsDir + "/fonts");
    pictures_ = std::make_unique<SdlPictures>(renderer_, options_.assetsDir);
    if (prefetch) pictures_->Prefetched(std::move(prefetch));
    audio_ = std::make_unique<SdlAudio>(options_.assetsDir, options_.audio);
    SDL_StartTextInput();
}

SdlBackend::~SdlBackend() {
    SDL_StopTextInput();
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

bool SdlBackend::AudioOpen() const {
    return audio_->Open();
}
std::uint64_t SdlBackend::ShapingCalls() const {
    return text_->ShapingCalls();
}
std::uint64_t SdlBackend::TextCacheHits() const {
    return text_->CacheHits();
}
std::size_t SdlBackend::TextCacheSize() const {
    return text_->CachedBlocks();
}

void SdlBackend::ClearCaches() {
    text_->Clear();
    pictures_->Clear();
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

SdlBackend::View SdlBackend::CurrentView() const {
    View v;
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
    const View v = CurrentView();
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
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_EXPOSED:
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
            // Every texture is gone; the caches rebuild on the next frame.
            ClearCaches();
            out.push_back(Event(InputKind::Resize));
            break;
        default:
            break;
    }
}

void SdlBackend::Present(const DrawList& list) {
    last_ = list;
    Render(last_);
    SDL_RenderPresent(renderer_);
}

void SdlBackend::Render(const DrawList& list) {
    const View view = CurrentView();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (view.outW <= 0 || view.outH <= 0) return;
    for (const DrawItem& item : list) Draw(item, view);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlBackend::Draw(const DrawItem& item, const View& v) {
    if (!(item.color.a > 0)) return;
    // Nothing is drawn outside the design area (the letterbox bars stay black).
    SDL_Rect clip{static_cast<int>(std::lround(v.offX)), static_cast<int>(std::lround(v.offY)),
                  static_cast<int>(std::lround(kDesignWidth * v.scale)),
                  static_cast<int>(std::lround(kDesignHeight * v.scale))};
    if (item.clipped) {
        const int x0 = ToPixels(v.offX + item.clip.x * v.scale, -1 << 20, 1 << 20);
        const int y0 = ToPixels(v.offY + item.clip.y * v.scale, -1 << 20, 1 << 20);
        const int x1 = ToPixels(v.offX + (item.clip.x + item.clip.w) * v.scale, -1 << 20, 1 << 20);
        const int y1 = ToPixels(v.offY + (item.clip.y + item.clip.h) * v.scale, -1 << 20, 1 << 20);
        const SDL_Rect c{x0, y0, x1 - x0, y1 - y0};
        SDL_Rect both;
        if (!SDL_IntersectRect(&clip, &c, &both)) return;
        clip = both;
    }
    SDL_RenderSetClipRect(renderer_, &clip);

    SdlGeometry::Placement p;
    p.rect = {v.offX + item.rect.x * v.scale, v.offY + item.rect.y * v.scale, item.rect.w * v.scale,
              item.rect.h * v.scale};
    p.pivotX = p.rect.x + item.pivotX * p.rect.w;
    p.pivotY = p.rect.y + item.pivotY * p.rect.h;
    p.rotation = item.rotation;
    vertices_.clear();

    if (item.kind == DrawKind::Text) {
        if (item.text.empty()) return;
        SdlText::Key key;
        key.text = item.text;
        key.pixelSize = ToPixels(item.fontSize * v.scale, 1, 1000);
        key.bold = item.bold;
        key.rtl = item.rtl;
        key.wrapWidth = item.wrap ? ToPixels(p.rect.w, 1, 1 << 16) : 0;
        key.align = item.hAlign;
        key.lineSpacing = std::clamp(item.lineSpacing, 0.1f, 10.0f);
        const SdlText::Block& b = text_->Get(key);
        if (b.w <= 0 || b.h <= 0) return;
        float x = p.rect.x, y = p.rect.y;
        if (item.hAlign == HAlign::Center) x += (p.rect.w - b.w) / 2;
        if (item.hAlign == HAlign::Right) x += p.rect.w - b.w;
        if (item.vAlign == VAlign::Middle) y += (p.rect.h - b.h) / 2;
        if (item.vAlign == VAlign::Bottom) y += p.rect.h - b.h;
        if (item.rotation == 0) {
            // Whole pixels keep the glyphs as sharp as they were rasterised.
            x = std::round(x);
            y = std::round(y);
        }
        p.rect = {x, y, static_cast<float>(b.w), static_cast<float>(b.h)};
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

    SdlGeometry::Triangles shape = SdlGeometry::Quad();
    if (item.cornerRadius > 0 && p.rect.w > 0 && p.rect.h > 0) {
        const float r = item.cornerRadius * v.scale;
        const int segments = std::clamp(static_cast<int>(r / 2), 3, 16);
        shape = SdlGeometry::RoundedRect(r / p.rect.w, r / p.rect.h, segments);
    }
    SDL_Texture* texture = nullptr;
    if (item.kind == DrawKind::Image) {
        shape = SdlGeometry::Fill(shape, item);
        if (!item.picture.empty()) {
            texture = pictures_->Get(item.picture, v.scale, item.uvW > 0 ? p.rect.w / item.uvW : 0,
                                     item.uvH > 0 ? p.rect.h / item.uvH : 0);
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
    // The back buffer is undefined after a present, so the last frame is drawn again.
    Render(last_);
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
