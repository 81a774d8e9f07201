// One whole frame of the real game on the first sample level, headless: as the level stands and
// with 200 extra monsters around the avatar, drawing included (glFinish waits for the picture);
// and the same frames with every draw call left out, which is the frame's logic alone.
// The clock moves 20 ms a frame, so game time runs as it would at 50 frames a second.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <cstdint>
#include <cstdlib>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "engine/globals.h"
#include "game/frame.h"
#include "game/frame_seams.h"
#include "game/game_bindings.h"
#include "game/main_loop.h"
#include "platform/card_folder.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {

constexpr uint32_t kFrameMs = 20;
constexpr const char* kMonsterDef = "data/dynamic/toysoldier.txt";
constexpr int kTopUpEvery = 50;  // frames between restoring the monster count

ManualClock gBenchClock;
int32_t gLevelCritters = 0;  // live critters of the level itself, the avatar included

// The game's frame without a single GL call: what remains is the frame's logic.
struct LogicOnlyServices : GameFrameServices {
    void clearFrame() override {}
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

int32_t liveCritters() {
    int32_t n = 0;
    for (Critter* c = gLiveCritterList; c; c = c->next) ++n;
    return n;
}

void oneFrame() {
    gBenchClock.now += kFrameMs;
    runFrame();
}

void startGame() {
    static bool started = false;
    if (started) return;
    started = true;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    gBenchClock.now = 10000;
    setClockSource(&gBenchClock);
    setCardFolder(ZELQORIN_SAMPLE_CARD);
    setFrameRateHz(0);
    WindowLayer& w = windowLayer();
    w.initWindowSize(kScreenWidth, kScreenHeight);
    static const char* const argv[] = {"Zelqorin"};
    w.initWindowLayer(1, argv);
    w.initDisplayMode(kGameDisplayMode);
    w.createWindow(kWindowTitle);
    bindGameServices();
    initGame();
    // The first frame loads the level; then the avatar arrives and the items near it wake.
    for (int i = 0; i < 100; ++i) oneFrame();
    if (!gPlayer) {
        std::fprintf(stderr, "fatal: no avatar on the first sample level\n");
        std::exit(1);
    }
    gPlayer->bInvulnerable = 1;
    gLevelCritters = liveCritters();
}

// Monsters in a ring around the avatar, inside the drawn window, until `extra` of them are live.
void topUpMonsters(int32_t extra) {
    const int32_t missing = gLevelCritters + extra - liveCritters();
    for (int32_t i = 0; i < missing; ++i) {
        Critter* c = spawnCritter(kMonsterDef);
        if (!c) break;
        const Fixed dx = fixedFromInt(static_cast<int32_t>(i % 7) - 3);
        const Fixed dy = fixedFromInt(static_cast<int32_t>((i / 7) % 5) - 2);
        placeCritter(c, {gPlayer->myPos.x + dx + 0.3_fx, gPlayer->myPos.y + dy + 0.3_fx, gPlayer->myPos.z});
    }
}

void runFrames(benchmark::State& state, bool drawing) {
    startGame();
    const auto extra = static_cast<int32_t>(state.range(0));
    setFrameServices(drawing ? nullptr : &gLogicOnly);
    topUpMonsters(extra);
    int64_t frames = 0;
    for (auto _ : state) {
        if (++frames % kTopUpEvery == 0) {
            state.PauseTiming();
            topUpMonsters(extra);
            state.ResumeTiming();
        }
        oneFrame();
        if (drawing) glFinish();
    }
    state.counters["critters"] = static_cast<double>(liveCritters());
    setFrameServices(nullptr);
}

void BM_WholeFrame(benchmark::State& state) { runFrames(state, true); }
void BM_FrameLogicOnly(benchmark::State& state) { runFrames(state, false); }

BENCHMARK(BM_WholeFrame)->ArgName("monsters")->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameLogicOnly)->ArgName("monsters")->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
