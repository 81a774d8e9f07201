// What a still screen costs: the real game on the start screen, on the title menu and paused, paced at
// 60 Hz on the desktop's clock as the program runs. The figure is core_share, the process's CPU
// time (the rasteriser's threads included) over the wall time: the goal at scale 3 is at most a
// third of a core. redrawn_share is the share of the frame the presents scaled up again, a pass on
// average. ZELQORIN_BENCH_SCALE sets the scale (3 unless set).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "bench/support/play_session.h"
#include "platform/host_keys.h"
#include "platform/gl_frame.h"
#include "platform/window.h"
#include "ui/ui_state.h"

namespace {

void measureStill(benchmark::State& state, int32_t uiState) {
    if (gUIState != uiState) benchFail("UI state %d, not %d", gUIState, uiState);
    const long shownBefore = presentsShown();
    const std::clock_t cpu0 = std::clock();
    const auto wall0 = std::chrono::steady_clock::now();
    double redrawn = 0;  // share of the frame the presents drew again
    for (auto _ : state) {
        const long shown = presentsShown();
        playPass();
        if (presentsShown() == shown) continue;
        redrawn += static_cast<double>(lastPresentedFrameArea()) / (kFrameWidth * kFrameHeight);
    }
    const double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    if (gUIState != uiState) benchFail("UI state %d after the still run, not %d", gUIState, uiState);
    state.counters["core_share"] = wall > 0 ? cpu / wall : 0;
    state.counters["redrawn_share"] = redrawn / static_cast<double>(state.iterations());
    state.counters["presented_share"] =
        static_cast<double>(presentsShown() - shownBefore) / static_cast<double>(state.iterations());
}

void BM_StillStartScreen(benchmark::State& state) {
    usePacedRealTime();
    startGameOnStartScreen();
    measureStill(state, UIStateStartScreen);
}
BENCHMARK(BM_StillStartScreen)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_StillTitleMenu(benchmark::State& state) {
    usePacedRealTime();
    startGameOnStartScreen();
    // The presses right after the loading screen are swallowed.
    for (int i = 0; i < 10; ++i) playPass();
    for (int i = 0; i < 4 && gUIState != UIStateTitleMenu; ++i) pressAndRelease(hostkey::Return);
    measureStill(state, UIStateTitleMenu);
}
BENCHMARK(BM_StillTitleMenu)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);

// A paused game: Esc in play brings up the game menu over the first level.
void BM_StillPausedGame(benchmark::State& state) {
    usePacedRealTime();
    enterPlayOnFirstLevel();
    for (int i = 0; i < 4 && gUIState != UIStateGameMenu; ++i) {
        for (int k = 0; k < 8; ++k) playPass();
        pressAndRelease(hostkey::Escape);
    }
    // The page slides in before it stands still.
    for (int i = 0; i < 30; ++i) playPass();
    measureStill(state, UIStateGameMenu);
}
BENCHMARK(BM_StillPausedGame)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
