// SPDX-License-Identifier: MIT
// The floor beside the game's window figures: an SDL window of the same size and kind (GL, or
// the CPU's framebuffer path), cleared and presented once, then left still. It prints its first
// frame's time as the game does (MK_REPORT_FIRST_FRAME), so the window scripts can pair the two.
// Usage: bench_empty_window --renderer gl|cpu [--seconds S]
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    std::string renderer = "gl";
    double seconds = 0.2;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--renderer") == 0)
            renderer = argv[i + 1];
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[i + 1]);
    }
    const bool cpu = renderer == "cpu";
    // The game's CPU path: frames straight into the window's shared-memory framebuffer.
    if (cpu)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "empty window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 576, 1024,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r =
        window
            ? SDL_CreateRenderer(window, -1, cpu ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED)
            : nullptr;
    if (!r) {
        std::fprintf(stderr, "empty window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    if (std::getenv("MK_REPORT_FIRST_FRAME"))
        std::fprintf(stderr, "first frame at %lld ms\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::system_clock::now().time_since_epoch())
                                                .count()));
    const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(seconds * 1000);
    bool open = true;
    while (open && SDL_GetTicks64() < end) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT)
                open = false;
        SDL_Delay(22);  // the game's 1/45 s frame
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
