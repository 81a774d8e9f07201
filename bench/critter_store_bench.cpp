// The critter store under load: making, placing and removing 10,000 and 20,000 critters, and the CritterMap
// neighbourhood walk that collision and blasts make around a point with 1,000 critters alive.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "critters/movement.h"
#include "critters/critter_store.h"
#include "engine/critter_def.h"
#include "engine/timed_events.h"

namespace {

// Eight plain definitions of different main-sprite heights, parsed once.
const std::vector<CritterDef*>& benchDefinitions() {
    static const std::vector<CritterDef*> defs = [] {
        std::vector<CritterDef*> out;
        for (int i = 0; i < 8; ++i) {
            const std::string text = "texture bench\r\nheight " + std::to_string(i % 4) + "\r\nhitpoints 5\r\n";
            out.push_back(parseCritterDef(
                new CritterDef, text, "bench.txt",
                [](const char*, const char*, SpriteDef*, CritterDef*) -> SpriteDef* { return nullptr; }));
        }
        return out;
    }();
    return defs;
}

// Somewhere on the map, or in the square of the given side at its corner.
Vec3 randomPoint(std::mt19937& rng, int32_t side = 256) {
    const int32_t top = (side << 16) - 2;
    return vec3Set(Fixed::fromRaw(1 + static_cast<int32_t>(rng() % top)),
                   Fixed::fromRaw(1 + static_cast<int32_t>(rng() % top)), fixedZero);
}

void spawnRandomCritters(int count, std::mt19937& rng, int32_t side = 256) {
    const auto& defs = benchDefinitions();
    for (int i = 0; i < count; ++i) {
        Critter* cr = spawnCritterFromDef(defs[rng() % defs.size()]);
        placeCritter(cr, randomPoint(rng, side));
    }
}

// Run each size in a process of its own (--benchmark_filter=BM_SpawnAndDestroy/20000): the pool a
// run leaves behind makes the next one cheaper.
void spawnAndDestroy(benchmark::State& state, int32_t side) {
    const int count = static_cast<int>(state.range(0));
    std::mt19937 rng(7);
    for (auto _ : state) {
        spawnRandomCritters(count, rng, side);
        int listed = 0;
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next, ++listed) cr->lifeTimer = kLifeDestroy;
        runCritterDestroyPass();
        runCritterReleasePass();
        benchmark::DoNotOptimize(gFreeCritterPool);
        // Every critter made was in play, and every one went back to the pool: the figure is of the
        // whole round trip it names.
        if (listed != count || gLiveCritterList || gLiveCritterCount != 0)
            return state.SkipWithError("the critters made were not all in play, or not all destroyed");
    }
    clearTimedEvents();
    state.SetItemsProcessed(state.iterations() * count);
}

// Over the whole map: the more critters, the more share a CritterMap bucket, and every spawn's
// effect walks the buckets around it.
void BM_SpawnAndDestroy(benchmark::State& state) { spawnAndDestroy(state, 256); }
BENCHMARK(BM_SpawnAndDestroy)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// At the density 20,000 have on the whole map, on a square that grows with the count.
void BM_SpawnAndDestroySameDensity(benchmark::State& state) {
    spawnAndDestroy(state, static_cast<int32_t>(std::lround(256.0 * std::sqrt(state.range(0) / 20000.0))));
}
BENCHMARK(BM_SpawnAndDestroySameDensity)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Critters within 2 tiles of p, found through the 2 x 2 block of buckets around it.
int countNeighbours(const Vec3& p) {
    const int32_t fx = fixedToInt(p.x), fy = fixedToInt(p.y);
    const int32_t bx0 = critterMapBucketOf(fixedFromInt(fx - 1)), bx1 = critterMapBucketOf(fixedFromInt(fx + 1));
    const int32_t by0 = critterMapBucketOf(fixedFromInt(fy - 1)), by1 = critterMapBucketOf(fixedFromInt(fy + 1));
    int n = 0;
    for (int32_t bx = bx0; bx <= bx1; ++bx) {
        for (int32_t by = by0; by <= by1; ++by) {
            for (const Critter* o = gLiveCritterMap.buckets[bx * kCritterMapSize + by]; o; o = o->nextInBucket) {
                const int64_t dx = static_cast<int64_t>(o->myPos.x.raw) - p.x.raw;
                const int64_t dy = static_cast<int64_t>(o->myPos.y.raw) - p.y.raw;
                n += ((dx * dx) >> 16) + ((dy * dy) >> 16) <= (int64_t{4} << 16);
            }
        }
    }
    return n;
}

void BM_CritterMapNeighbourhood1000(benchmark::State& state) {
    std::mt19937 rng(11);
    spawnRandomCritters(1000, rng);
    std::vector<Vec3> probes;
    for (int i = 0; i < 4096; ++i) probes.push_back(randomPoint(rng));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(countNeighbours(probes[i++ & 4095]));
    }
    removeAllCritters();
    clearTimedEvents();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CritterMapNeighbourhood1000);

// Every live critter moved once to a random point: the bucket relinks of a frame of movement.
void BM_CritterMapMove1000(benchmark::State& state) {
    std::mt19937 rng(13);
    spawnRandomCritters(1000, rng);
    std::vector<Vec3> points;
    for (int i = 0; i < 4096; ++i) points.push_back(randomPoint(rng));
    size_t i = 0;
    for (auto _ : state) {
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next) setCritterPosition(cr, points[i++ & 4095]);
    }
    removeAllCritters();
    clearTimedEvents();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CritterMapMove1000)->Unit(benchmark::kMicrosecond);

}  // namespace
