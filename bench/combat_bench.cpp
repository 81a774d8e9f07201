// Combat under load with 1,000 critters alive: a player's blast (the walk of the live list for its
// damage and of the four buckets around the point for its push), and the per-frame countdown of
// every critter's spell timers.
#include <benchmark/benchmark.h>

#include <random>

#include "critters/critter_store.h"
#include "critters/projectiles.h"
#include "critters/status_effects.h"
#include "engine/critter_def.h"
#include "engine/timed_events.h"

namespace {

CritterDef* parsed(const char* text) {
    return parseCritterDef(new CritterDef, text, "bench.txt",
                           [](const char*, const char*, SpriteDef*, CritterDef*) -> SpriteDef* { return nullptr; });
}

// A player in the middle of 1,000 hostiles packed around it, and the player's shot beside it.
struct Crowd {
    Critter* shot = nullptr;
    Crowd() {
        static CritterDef* player = parsed("texture avatar\r\nhitpoints 100\r\n");
        static CritterDef* hostile = parsed("texture orc\r\nhitpoints 30000\r\ndamagepc 5\r\n");
        static CritterDef* bullet = parsed("texture bolt\r\nisbullet 1\r\ndamagenpc 1\r\n");
        gPlayer = spawnCritterFromDef(player);
        placeCritter(gPlayer, vec3Set(128.5_fx, 128.5_fx, fixedZero));
        std::mt19937 rng(11);
        for (int i = 0; i < 1000; ++i) {
            Critter* cr = spawnCritterFromDef(hostile);
            const Fixed x = 118_fx + Fixed::fromRaw(static_cast<int32_t>(rng() % (20 << 16)));
            const Fixed y = 118_fx + Fixed::fromRaw(static_cast<int32_t>(rng() % (20 << 16)));
            placeCritter(cr, vec3Set(x, y, fixedZero));
        }
        shot = spawnCritterFromDef(bullet);
        placeCritter(shot, vec3Set(129_fx, 128.5_fx, fixedZero));
        shot->firedBy = gPlayer;
    }
    ~Crowd() {
        removeAllCritters();
        clearTimedEvents();
    }
};

void BM_PlayerBlastAmong1000(benchmark::State& state) {
    Crowd crowd;
    for (auto _ : state) {
        benchmark::DoNotOptimize(explodeAtCritter(crowd.shot, 4_fx, 0.001_fx, 1_fx, nullptr));
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next) cr->velocity = vec3Zero();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayerBlastAmong1000)->Unit(benchmark::kMicrosecond);

void BM_SpellTimersOfAFrameFor1000(benchmark::State& state) {
    Crowd crowd;
    for (auto _ : state) {
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next) tickCritterSpellTimers(cr, 33);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SpellTimersOfAFrameFor1000)->Unit(benchmark::kMicrosecond);

}  // namespace
