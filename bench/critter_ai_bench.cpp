// The thinking part of a frame in the real game: played into the first sample level with its own
// bindings, then 100, 500 and 2,000 critters with a mix of movement behaviours run the AI tick
// around the avatar, beside the level's own critters. The figure is the time per critter
// (per_critter); thinking is meant to cost the same per critter at every size.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/play_session.h"
#include "critters/ai_tick.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "engine/critter_def.h"
#include "engine/globals.h"
#include "engine/random.h"

namespace {

// Intercept, wander, patrol, erratic, defend, keep distance, strafe, turret.
constexpr AiId kBehaviourMix[] = {11, 17, 13, 12, 15, 21, 22, 9};
constexpr int kMixSize = sizeof kBehaviourMix / sizeof kBehaviourMix[0];

struct Crowd {
    std::vector<std::unique_ptr<CritterDef>> defs;
    std::vector<Critter*> thinkers;

    ~Crowd() {
        for (Critter* c : thinkers)
            if (c->bAreWeInTheCritterList) destroyCritter(c);
        runCritterReleasePass();
    }
};

CritterDef* makeDef(Crowd& crowd, AiId moveAi) {
    crowd.defs.push_back(std::make_unique<CritterDef>());
    CritterDef* def = crowd.defs.back().get();
    setCritterDefDefaults(def);
    def->ai_move = moveAi;
    def->movespeed = fixedOne;
    def->defendrange = 6_fx;
    def->moveWhenClose = 2_fx;
    def->moveWhenFar = 6_fx;
    def->isTrackingAvatar = 1;
    return def;
}

// n critters scattered over the 64 x 64 tiles around the avatar, inside the map.
void gather(Crowd& crowd, int n) {
    CritterDef* defs[kMixSize];
    for (int k = 0; k < kMixSize; ++k) defs[k] = makeDef(crowd, kBehaviourMix[k]);
    const int cx = fixedToInt(gPlayer->myPos.x), cy = fixedToInt(gPlayer->myPos.y);
    auto corner = [](int c) { return c < 33 ? 1 : (c > 222 ? 190 : c - 32); };
    for (int i = 0; i < n; ++i) {
        Critter* c = spawnCritterFromDef(defs[i % kMixSize]);
        const Fixed x = fixedFromInt(corner(cx) + gameRand() % 64) + Fixed::fromRaw(gameRand());
        const Fixed y = fixedFromInt(corner(cy) + gameRand() % 64) + Fixed::fromRaw(gameRand());
        placeCritterXY(c, x, y);
        c->bActing = 0;
        crowd.thinkers.push_back(c);
    }
}

void thinkFrames(benchmark::State& state, int32_t frameMs) {
    enterPlayOnFirstLevel();
    const int n = static_cast<int>(state.range(0));
    Crowd crowd;
    gather(crowd, n);
    std::vector<Vec3> targets;
    for (Critter* c : crowd.thinkers) targets.push_back(c->moveTarget);
    for (auto _ : state) {
        gGameClock = wrapAdd(gGameClock, frameMs);
        for (Critter* c : crowd.thinkers) runCritterAI(c, frameMs);
        benchmark::ClobberMemory();
    }
    // Thinking that decides nothing measures nothing.
    int decided = 0;
    for (size_t i = 0; i < crowd.thinkers.size(); ++i) decided += !(crowd.thinkers[i]->moveTarget == targets[i]);
    if (decided * 4 < n) benchFail("only %d of %d thinkers chose a move target", decided, n);
    state.counters["per_critter"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// A frame at 60 Hz: each critter decides in about one frame in fifteen.
void BM_ThinkOneFrame(benchmark::State& state) { thinkFrames(state, 16); }
BENCHMARK(BM_ThinkOneFrame)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The worst frame: every critter decides.
void BM_ThinkEveryCritterDecides(benchmark::State& state) { thinkFrames(state, kAiDecisionMs); }
BENCHMARK(BM_ThinkEveryCritterDecides)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
