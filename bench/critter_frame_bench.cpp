// One frame of critters on the first sample level: every critter moves (steering, wall probes,
// ground height, the position setter) and then collides through the CritterMap, as the frame
// function runs them. The figure is the time per critter at 100, 500 and 2,000 critters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "engine/critter_def.h"
#include "engine/file_layer.h"
#include "engine/random.h"
#include "platform/exit_hook.h"
#include "world/map_file.h"
#include "world/world.h"
#include "world/world_queries.h"
#include "world/world_services.h"
#include "tests/support/world_fixture.h"

namespace {

const std::string kDataRoot = std::string(ZELQORIN_SAMPLE_CARD) + "/QLVR583716/";
const char* const kMap = "data/maps/1_1_SS.rux";
constexpr Fixed kFrameMs = 25_fx;

struct Level {
    std::unique_ptr<World> world;
    std::vector<std::pair<int, int>> floorTiles;  // tiles a critter can stand on
    std::string error;
};

Level& sampleLevel() {
    static Level level = [] {
        Level l;
        std::strncpy(gDataRoot, kDataRoot.c_str(), sizeof gDataRoot - 1);
        l.world = std::make_unique<World>();
        constructWorld(*l.world);
        initWorld(*l.world);
        const MapReadResult r = readMapFile(*l.world, kMap);
        if (!r.ok()) {
            l.error = r.message;
            return l;
        }
        for (int x = 1; x < 255; ++x)
            for (int y = 1; y < 255; ++y)
                if (!hasWall(l.world->rows[x][y]) && l.world->rows[x][y].triggerId == 0) l.floorTiles.push_back({x, y});
        return l;
    }();
    return level;
}

CritterDef& walkerDef() {
    static CritterDef def = [] {
        CritterDef d;
        setCritterDefDefaults(&d);
        d.name = const_cast<char*>("data/dynamic/bench_walker.txt");
        d.mass = fixedOne;
        d.collisionradius = 0.3875_fx;  // half a tile across, already x 0.775 as the parser keeps it
        d.movespeed = fixedOne;
        d.friction = 0.5_fx;
        d.elasticity = 0.5_fx;
        d.gravityoverride = fixedOne;
        d.ai_move = 2;
        return d;
    }();
    return def;
}

// N walkers spread over the given floor tiles, each steering its own way.
void populate(int count, const std::vector<std::pair<int, int>>& floorTiles) {
    removeAllCritters();
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int i = 0; i < count; ++i) {
        const auto [tx, ty] = floorTiles[next() % floorTiles.size()];
        Critter* cr = spawnCritterFromDef(&walkerDef());
        // Tile (tx, ty) covers tx - 1..tx: somewhere inside it.
        const Fixed x = fixedFromInt(tx - 1) + Fixed::fromRaw(static_cast<int32_t>(next() * 2));
        const Fixed y = fixedFromInt(ty - 1) + Fixed::fromRaw(static_cast<int32_t>(next() * 2));
        placeCritterXY(cr, x, y);
        cr->bActing = 0;
        const Fixed dx = Fixed::fromRaw(static_cast<int32_t>(next() * 4) - 0x10000);
        const Fixed dy = Fixed::fromRaw(static_cast<int32_t>(next() * 4) - 0x10000);
        steerCritter(cr, dx, dy);
    }
}

// The movement and collision passes of one frame.
void moveAndCollideAll() {
    for (Critter* cr = gLiveCritterList; cr; cr = cr->next) moveCritter(cr, kFrameMs);
    for (Critter* cr = gLiveCritterList; cr; cr = cr->next) collideCritter(cr);
}

// Populates gWorld's floor, lets the crowd settle, then times whole frames.
void runFrames(benchmark::State& state, const std::vector<std::pair<int, int>>& floorTiles) {
    setExitThrowsForTests(true);
    gEditorLayer = kEditorLayerPlay;
    const int count = static_cast<int>(state.range(0));
    populate(count, floorTiles);
    // A few frames first, so that the crowd has spread and bounced into its usual state.
    for (int i = 0; i < 20; ++i) moveAndCollideAll();
    for (auto _ : state) {
        moveAndCollideAll();
        benchmark::ClobberMemory();
    }
    state.counters["per_critter"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["critters_per_floor_tile"] = static_cast<double>(count) / static_cast<double>(floorTiles.size());
    removeAllCritters();
}

void BM_CritterFrameMoveAndCollide(benchmark::State& state) {
    Level& level = sampleLevel();
    if (!level.error.empty()) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    gWorld = level.world.get();
    runFrames(state, level.floorTiles);
}
BENCHMARK(BM_CritterFrameMoveAndCollide)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same crowds at the density 100 critters have on the sample level (one to 5.6 floor tiles),
// on a flat walled square that grows with the crowd: what the broad phase costs per critter when
// every critter has as many neighbours as in the small crowd.
void BM_CritterFrameMoveAndCollideSameDensity(benchmark::State& state) {
    Level& level = sampleLevel();
    if (!level.error.empty()) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    const int count = static_cast<int>(state.range(0));
    const double tilesPerCritter = static_cast<double>(level.floorTiles.size()) / 100.0;
    const int side = std::min(250, static_cast<int>(std::ceil(std::sqrt(count * tilesPerCritter))));
    TestWorld flat;
    std::vector<std::pair<int, int>> floorTiles;
    for (int x = 2; x < 4 + side; ++x) {
        for (int y = 2; y < 4 + side; ++y) {
            if (x == 2 || y == 2 || x == 3 + side || y == 3 + side)
                flat.tile(x, y).wallHeight = 20;
            else
                floorTiles.push_back({x, y});
        }
    }
    runFrames(state, floorTiles);
}
BENCHMARK(BM_CritterFrameMoveAndCollideSameDensity)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
