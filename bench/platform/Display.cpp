// The SDL display back end on SDL's offscreen driver, each side beside its
// floor in this binary:
//   BM_PresentDirectly, the floor of a poll: SDL_UpdateTexture of the whole
//     window surface, SDL_RenderCopy and SDL_RenderPresent called directly on
//     a 1256 x 603 window made the back end's way;
//   BM_NextEventPresentingAFullyDirtyWindow: nextEvent on the back end's
//     1256 x 603 window marked dirty whole before each call (goal: at most
//     1.1 times the floor's time);
//   BM_FillTheCells, the floor of text: one fill of the cells of 28
//     characters (169 x 8 pixels);
//   BM_DrawText: drawText of 28 characters (goal: at most 4 times the
//     floor's time).

#include "platform/display/SDLLibrary.h"
#include "platform/display/SDLVisualisation.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace display_bench {

constexpr int kWidth = 1256;
constexpr int kHeight = 603;
char const kText[] = "Instr / sec: 1234567890 MIPS";
static_assert(sizeof kText - 1 == 28, "28 characters");

/// SDL's offscreen driver for every back end of this process.
void useOffscreenDriver()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

/// The back end's window with one render region over all of it.
class Window
{
public:
    explicit Window(benchmark::State& state)
    {
        useOffscreenDriver();
        back_.reset(createSDLVisualisation("Ferrow mid", "Display benchmark"));
        if (!back_->isOpen()) {
            state.SkipWithError("the display back end did not open");
            return;
        }
        back_->openWindow(kWidth, kHeight, 24);
        region_.reset(back_->newRenderRegion());
        region_->show(true);
        region_->place(0, 0, kWidth, kHeight);
        VisEvent event;
        while (back_->nextEvent(&event)) {
        }
    }
    ~Window() { region_.reset(); }
    Window(Window const&) = delete;
    Window& operator=(Window const&) = delete;

    bool open() const { return region_ != nullptr; }
    SDLVisualisation& back() { return *back_; }
    VisRenderRegion& region() { return *region_; }

private:
    std::unique_ptr<SDLVisualisation> back_;
    std::unique_ptr<VisRenderRegion> region_;
};

void BM_PresentDirectly(benchmark::State& state)
{
    useOffscreenDriver();
    SDLLibrary library;
    SDLFunctions const& fn = library.functions;
    if (fn.SDL_Init == nullptr || fn.SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("SDL did not start");
        return;
    }
    SDL_Window* window = fn.SDL_CreateWindow("Display floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                                             kHeight, SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window != nullptr ? fn.SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture* texture = renderer != nullptr ? fn.SDL_CreateTexture(renderer, fn.SDL_GetWindowPixelFormat(window),
                                                                      SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                                               : nullptr;
    SDL_Surface* surface = texture != nullptr ? fn.SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr) {
        state.SkipWithError("no window on the offscreen driver");
    } else {
        SDL_Rect const all = {0, 0, kWidth, kHeight};
        for (auto _ : state) {
            fn.SDL_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch);
            fn.SDL_RenderCopy(renderer, texture, &all, &all);
            fn.SDL_RenderPresent(renderer);
        }
    }
    if (texture != nullptr)
        fn.SDL_DestroyTexture(texture);
    if (renderer != nullptr)
        fn.SDL_DestroyRenderer(renderer);
    if (window != nullptr)
        fn.SDL_DestroyWindow(window);
    fn.SDL_Quit();
}
BENCHMARK(BM_PresentDirectly)->Unit(benchmark::kMicrosecond);

void BM_NextEventPresentingAFullyDirtyWindow(benchmark::State& state)
{
    Window window(state);
    if (!window.open())
        return;
    VisEvent event;
    for (auto _ : state) {
        window.region().markDirty(0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(window.back().nextEvent(&event));
    }
}
BENCHMARK(BM_NextEventPresentingAFullyDirtyWindow)->Unit(benchmark::kMicrosecond);

void BM_FillTheCells(benchmark::State& state)
{
    Window window(state);
    if (!window.open())
        return;
    std::uint32_t const paper = window.region().colour(0, 0, 0);
    for (auto _ : state)
        window.region().fill(paper, 10, 10, 28 * 6 + 1, 8);
}
BENCHMARK(BM_FillTheCells);

void BM_DrawText(benchmark::State& state)
{
    Window window(state);
    if (!window.open())
        return;
    std::uint32_t const ink = window.region().colour(192, 192, 192);
    std::uint32_t const paper = window.region().colour(0, 0, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(window.region().drawText(ink, paper, kText, 10, 10));
}
BENCHMARK(BM_DrawText);

}  // namespace display_bench
