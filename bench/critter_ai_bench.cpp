// The thinking part of a frame: 100, 500 and 2,000 critters on the first sample level running the
// AI tick with a mix of movement behaviours around the player. The figure is the time per critter
// (per_critter); thinking is meant to cost the same per critter at every size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "critters/ai_tick.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "engine/critter_def.h"
#include "engine/file_layer.h"
#include "engine/globals.h"
#include "engine/random.h"
#include "game/frame.h"
#include "world/map_file.h"
#include "world/timed_events.h"
#include "world/world.h"
#include "world/world_seams.h"

namespace {

const std::string kDataRoot = std::string(ZELQORIN_SAMPLE_CARD) + "/QLVR583716/";
const char* const kMap = "data/maps/1_1_SS.rux";

// Intercept, wander, patrol, erratic, defend, keep distance, strafe, turret.
constexpr AiId kBehaviourMix[] = {11, 17, 13, 12, 15, 21, 22, 9};
constexpr int kMixSize = sizeof kBehaviourMix / sizeof kBehaviourMix[0];

struct Level {
    std::unique_ptr<World> world = std::make_unique<World>();
    std::vector<std::unique_ptr<CritterDef>> defs;
    std::vector<Critter*> thinkers;
    bool ok = false;
};

CritterDef* makeDef(Level& level, AiId moveAi) {
    level.defs.push_back(std::make_unique<CritterDef>());
    CritterDef* def = level.defs.back().get();
    setCritterDefDefaults(def);
    def->ai_move = moveAi;
    def->movespeed = fixedOne;
    def->defendrange = 6_fx;
    def->moveWhenClose = 2_fx;
    def->moveWhenFar = 6_fx;
    def->isTrackingAvatar = 1;
    return def;
}

// The level's grid, the player near the middle and n critters scattered over the 64 x 64 tiles
// around it.
void buildLevel(Level& level, int n) {
    std::strncpy(gDataRoot, kDataRoot.c_str(), sizeof gDataRoot - 1);
    removeAllCritters();
    clearTimedEvents();
    gameSrand(1);
    gGameClock = 0;
    constructWorld(*level.world);
    initWorld(*level.world);
    level.ok = readMapFile(*level.world, kMap).ok();
    if (!level.ok) return;
    gWorld = level.world.get();
    gEditorLayer = kEditorLayerPlay;

    gPlayer = spawnCritterFromDef(makeDef(level, kAiNoMove));
    placeCritterXY(gPlayer, 128_fx, 128_fx);
    CritterDef* defs[kMixSize];
    for (int k = 0; k < kMixSize; ++k) defs[k] = makeDef(level, kBehaviourMix[k]);
    for (int i = 0; i < n; ++i) {
        Critter* c = spawnCritterFromDef(defs[i % kMixSize]);
        const Fixed x = fixedFromInt(96 + gameRand() % 64) + Fixed::fromRaw(gameRand());
        const Fixed y = fixedFromInt(96 + gameRand() % 64) + Fixed::fromRaw(gameRand());
        placeCritterXY(c, x, y);
        c->bActing = 0;
        level.thinkers.push_back(c);
    }
}

void tearDownLevel(Level& level) {
    removeAllCritters();
    clearTimedEvents();
    if (gWorld == level.world.get()) gWorld = nullptr;
}

void thinkFrames(benchmark::State& state, int32_t frameMs) {
    const int n = static_cast<int>(state.range(0));
    Level level;
    buildLevel(level, n);
    if (!level.ok) {
        state.SkipWithError("sample card missing: build the sample-card target");
        return;
    }
    for (auto _ : state) {
        gGameClock = wrapAdd(gGameClock, frameMs);
        for (Critter* c : level.thinkers) runCritterAI(c, frameMs);
        benchmark::ClobberMemory();
    }
    state.counters["per_critter"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    tearDownLevel(level);
}

// A frame at 60 Hz: each critter decides in about one frame in fifteen.
void BM_ThinkOneFrame(benchmark::State& state) { thinkFrames(state, 16); }
BENCHMARK(BM_ThinkOneFrame)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The worst frame: every critter decides.
void BM_ThinkEveryCritterDecides(benchmark::State& state) { thinkFrames(state, kAiDecisionMs); }
BENCHMARK(BM_ThinkEveryCritterDecides)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
