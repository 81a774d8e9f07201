// The floor under the game's memory: a process that opens the game's window and GL context (with
// its 320 x 240 frame) and presents cleared frames, nothing else. bench/peak_memory.sh sets its
// peak resident size beside the real program's.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <cstdlib>

#include "bench/support/play_session.h"
#include "game/main_loop.h"
#include "platform/window.h"

namespace {

void openWindowOnce() {
    static bool opened = false;
    if (opened) return;
    opened = true;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setWindowScale(benchWindowScale());  // the scale the game runs at in the benchmarks beside it
    setFrameRateHz(0);
    openGameWindow();
}

void BM_PresentClearedFrame(benchmark::State& state) {
    openWindowOnce();
    for (auto _ : state) {
        glClearColor(0.0f, 0.25f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFlush();
        windowLayer().swapBuffers();
    }
}
BENCHMARK(BM_PresentClearedFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
