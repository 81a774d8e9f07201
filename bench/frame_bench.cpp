// Whole frames of the real game in play on the first sample level, reached from the start screen
// through "new game" with posted keys: as the level stands and with 200 monsters around the avatar,
// the present included (glFinish waits for the picture); the same frames with every draw call left
// out, which is the frame's logic alone; and beside them a frame that only clears and presents,
// the floor any frame stands on. The window's scale is ZELQORIN_BENCH_SCALE (3 unless set):
//   ZELQORIN_BENCH_SCALE=1 build/bench/frame_bench
// The clock moves 20 ms a pass, so game time runs as it would at 50 frames a second, and half a
// minute of it is played before the frames are measured. CPU time is the whole process's, the
// rasteriser's threads included.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <cstdint>
#include <cstdlib>

#include "bench/support/play_session.h"
#include "game/frame_services.h"
#include "engine/overlay.h"
#include "engine/sprite_batch.h"
#include "game/main_loop.h"
#include "platform/gl_frame.h"

namespace {

constexpr int kTopUpEvery = 50;  // passes between restoring the monster count
// Played before the measured frames: right after a top-up the monsters of a kind show the same
// frame of the same animation and their sprites share textures; after half a minute of play their
// phases have parted, as in long play, and the frames measured are play's steady ones.
constexpr int kWarmUpPasses = 1500;

void playWithTopUps(int32_t monsters, int passes) {
    for (int i = 1; i <= passes; ++i) {
        if (i % kTopUpEvery == 0) topUpMonsters(monsters);
        playPass();
    }
}

// The game's frame without a single GL call: what remains is the frame's logic.
struct LogicOnlyServices : GameFrameServices {
    void clearFrame() override {}
    void setSceneFilled(bool) override {}
    void enableBackFaceCulling() override {}
    void setGameProjection() override {}
    void cameraLookAt(const Vec3&, int) override {}
    void buildLightList(World*, int32_t, bool) override {}
    void computeLightGrid(World*, const Vec3&, bool) override {}
    bool drawWorldStep(World*, const Vec3&, bool, bool) override { return true; }
    void drawWater(World*, const Vec3&, bool) override {}
    void drawCeilings(World*, const Vec3&, bool) override {}
    void drawText(int, int, const char*, int) override {}
    void drawTriggerLabels(World*) override {}
    void drawUI() override {}
    void drawCritterShadow(Critter*, const Vec3&) override {}
    void placeCritterSprites(Critter*) override {}
};
LogicOnlyServices gLogicOnly;

void runFrames(benchmark::State& state, bool drawing) {
    enterPlayOnFirstLevel();
    const auto monsters = static_cast<int32_t>(state.range(0));
    topUpMonsters(monsters);
    checkInPlay(monsters, monsters);
    playWithTopUps(monsters, kWarmUpPasses);
    topUpMonsters(monsters);
    checkInPlay(monsters, monsters);
    // Monsters that have walked a few tiles off the window since the last top-up are not drawn.
    const int32_t mostlyDrawn = monsters - monsters / 10;
    setFrameServices(drawing ? nullptr : &gLogicOnly);
    int64_t frames = 0;
    takeSpriteBatchDrawCount();
    for (auto _ : state) {
        if (++frames % kTopUpEvery == 0) {
            state.PauseTiming();
            topUpMonsters(monsters);
            state.ResumeTiming();
        }
        playPass();
        if (drawing) glFinish();
    }
    setFrameServices(nullptr);
    state.counters["critters"] = static_cast<double>(liveCritterCount());
    // GL draws of sprites and shadows a frame, after batching.
    state.counters["sprite_draws"] = static_cast<double>(takeSpriteBatchDrawCount()) / static_cast<double>(frames);
    // Still in play, the monsters still there and drawn: the figure is of the frame it names. Up to
    // 49 passes after the last top-up, more than a tenth may have walked out of the window.
    topUpMonsters(monsters);
    checkInPlay(monsters, mostlyDrawn);
}

void BM_WholeFrame(benchmark::State& state) { runFrames(state, true); }
void BM_FrameLogicOnly(benchmark::State& state) { runFrames(state, false); }

// The game frame cleared and presented at the window's scale, nothing drawn. The colour changes
// every frame: a frame the same as the one on screen is not sent again.
void BM_ClearAndPresent(benchmark::State& state) {
    startGameOnStartScreen();
    int64_t frame = 0;
    for (auto _ : state) {
        bindGameFrame();
        glClearColor(0.0f, (++frame & 1) ? 0.25f : 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        presentFrame();
        glFinish();
    }
}

BENCHMARK(BM_ClearAndPresent)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeFrame)->MeasureProcessCPUTime()->ArgName("monsters")->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameLogicOnly)->ArgName("monsters")->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

// Peak memory in play (bench/peak_memory.sh, ZELQORIN_BENCH_PEAK=1): 10,000 passes with 200 monsters.
void BM_PlayTenThousandFrames(benchmark::State& state) {
    enterPlayOnFirstLevel();
    for (auto _ : state) {
        if (state.iterations() % kTopUpEvery == 0) topUpMonsters(200);
        playPass();
    }
    checkInPlay(200, 180);
}
// Registered only when asked for: it takes a minute.
const bool gPeakRunRegistered = [] {
    if (std::getenv("ZELQORIN_BENCH_PEAK"))
        benchmark::RegisterBenchmark("BM_PlayTenThousandFrames", BM_PlayTenThousandFrames)
            ->Iterations(10000)
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
