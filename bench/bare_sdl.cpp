// The baseline for the client's window figures: a bare SDL2 program that opens a 540x960
// window, draws one SDL_ttf line and presents, nothing else. It presents FRAMES frames
// (default 600) as fast as it can and prints the median process CPU (all threads, the
// GL workers included) and wall time per frame, in the same form as the client's
// typing benchmark. With "copy" each frame instead copies one window-sized texture to
// the window and presents: the least a frame composed off screen costs to show. With
// "hold" the line moves a pixel a frame at 60 frames a second (an animated screen held
// for FRAMES/60 seconds) and the process CPU of the whole run and of the frames is printed.
//   xvfb-run -s '-screen 0 1080x1920x24' build/bench/bench_bare_sdl [FRAMES] [copy|hold]
// With --software anywhere among the arguments it draws with SDL's software renderer into
// the window's own pixels instead of the accelerated one (the client's --renderer software).
// With --ready it presents one frame, prints "ok" and waits for a line on stdin (the
// start-up and memory baseline of bench/startup_vs_bare.sh).
// For the idle figures (bench/idle_cpu.sh) it presents once and then, for SECONDS, only
// waits for events (--idle SECONDS), or wakes 60 times a second without drawing
// (--wake60 SECONDS), as a frame loop ticking at 60 Hz with nothing to draw.
#include <SDL.h>
#include <SDL_ttf.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
double ProcessCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
double Wall() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
    bool software = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--software") != 0) continue;
        software = true;
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        break;
    }
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    enum class Mode { Frames, Ready, Idle, Wake60 } mode = Mode::Frames;
    double seconds = 0;
    if (argc > 1 && std::strcmp(argv[1], "--ready") == 0) mode = Mode::Ready;
    if (argc > 2 && std::strcmp(argv[1], "--idle") == 0) mode = Mode::Idle;
    if (argc > 2 && std::strcmp(argv[1], "--wake60") == 0) mode = Mode::Wake60;
    if (mode == Mode::Idle || mode == Mode::Wake60) seconds = std::atof(argv[2]);
    const bool frameMode = mode == Mode::Frames;
    const int frames = frameMode && argc > 1 ? std::atoi(argv[1]) : 600;
    const bool copy = frameMode && argc > 2 && std::strcmp(argv[2], "copy") == 0;
    const bool hold = frameMode && argc > 2 && std::strcmp(argv[2], "hold") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          540, 960, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1,
                                    software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED)
               : nullptr;
    TTF_Font* font = TTF_OpenFont(SOURCE_ROOT "/assets/fonts/Vazirmatn-Regular.ttf", 32);
    if (!renderer || !font) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, "bare SDL2 frame", SDL_Color{0, 0, 0, 255});
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, text);
    SDL_Rect at{40, 440, text->w, text->h};
    SDL_FreeSurface(text);
    if (mode != Mode::Frames) {
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &at);
        SDL_RenderPresent(renderer);
        if (mode == Mode::Ready) {
            std::printf("ok\n");
            std::fflush(stdout);
            // Idle like a window that waits for its player until told to stop.
            pollfd in{0, POLLIN, 0};
            while (poll(&in, 1, 100) == 0 || !(in.revents & (POLLIN | POLLHUP))) {
                SDL_Event e;
                while (SDL_PollEvent(&e)) {
                }
            }
            return 0;
        }
        const double end = Wall() + seconds;
        double next = Wall();
        for (double now = Wall(); now < end; now = Wall()) {
            double wait = end - now;
            if (mode == Mode::Wake60) {
                next += 1.0 / 60;
                wait = std::max(0.0, next - now);
            }
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, static_cast<int>(wait * 1000))) {
                if (e.type == SDL_QUIT) break;
                while (SDL_PollEvent(&e)) {
                }
            }
        }
        return 0;
    }
    SDL_Texture* frame = nullptr;
    if (copy) {
        frame = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 540,
                                  960);
        if (!frame) {
            std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
            return 1;
        }
        SDL_SetTextureBlendMode(frame, SDL_BLENDMODE_NONE);
        SDL_SetRenderTarget(renderer, frame);
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &at);
        SDL_SetRenderTarget(renderer, nullptr);
    }
    std::vector<double> cpu, wall;
    if (hold) {
        const double c0 = ProcessCpu(), w0 = Wall();
        for (int f = 0; f < frames; ++f) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            at.y = 440 + f % 40;
            SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, &at);
            SDL_RenderPresent(renderer);
            const double next = w0 + (f + 1) / 60.0, now = Wall();
            if (next > now) SDL_Delay(static_cast<Uint32>((next - now) * 1000));
        }
        std::printf("bare hold: process cpu %.1f ms over %d frames in %.2f s, whole run %.1f ms\n",
                    (ProcessCpu() - c0) * 1e3, frames, Wall() - w0, ProcessCpu() * 1e3);
        return 0;
    }
    for (int f = 0; f < frames + 30; ++f) {  // the first 30 frames warm up
        const double c0 = ProcessCpu(), w0 = Wall();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        if (frame) {
            SDL_RenderCopy(renderer, frame, nullptr, nullptr);
        } else {
            SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, &at);
        }
        SDL_RenderPresent(renderer);
        if (f >= 30) {
            cpu.push_back(ProcessCpu() - c0);
            wall.push_back(Wall() - w0);
        }
    }
    std::printf("bare frame: process cpu median %.3f ms, wall median %.3f ms (%d frames, %s)\n",
                Median(cpu) * 1e3, Median(wall) * 1e3, frames,
                SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?");
    if (frame) SDL_DestroyTexture(frame);
    SDL_DestroyTexture(texture);
    TTF_CloseFont(font);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
