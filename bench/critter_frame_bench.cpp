// One frame of critters in the real game: the game is played into the first sample level (its own
// bindings, so every wall probe asks the real critter store about immovable critters), then a crowd
// of walkers joins the level's own critters; each moves (steering, wall probes, ground height, the
// position setter) and then collides through the CritterMap, as the frame function runs them. The
// figure is the time per critter, on the level itself and at a fixed density on a flat walled square
// that grows with the crowd.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/support/play_session.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "engine/critter_def.h"
#include "world/tile_sets.h"
#include "world/world.h"
#include "world/world_queries.h"
#include "world/world_services.h"
#include "tests/support/world_fixture.h"

namespace {

constexpr Fixed kFrameMs = 25_fx;

std::vector<Critter*> gCrowd;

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

std::vector<std::pair<int, int>> floorTilesOf(const World& world) {
    std::vector<std::pair<int, int>> tiles;
    for (int x = 1; x < 255; ++x)
        for (int y = 1; y < 255; ++y)
            if (!hasWall(world.rows[x][y]) && world.rows[x][y].triggerId == 0) tiles.push_back({x, y});
    return tiles;
}

void removeCrowd() {
    for (Critter* c : gCrowd) destroyCritter(c);
    runCritterReleasePass();
    gCrowd.clear();
}

// N walkers spread over the given floor tiles, each steering its own way.
void populate(int count, const std::vector<std::pair<int, int>>& floorTiles) {
    removeCrowd();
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
        gCrowd.push_back(cr);
    }
}

// The movement and collision passes of one frame.
void moveAndCollideAll() {
    for (Critter* cr = gLiveCritterList; cr; cr = cr->next) moveCritter(cr, kFrameMs);
    for (Critter* cr = gLiveCritterList; cr; cr = cr->next) collideCritter(cr);
}

// The wall probes must reach the real critter store: an immovable critter on a free floor tile
// blocks a move into it.
void checkProbesSeeImmovableCritters(const std::vector<std::pair<int, int>>& floorTiles) {
    CritterDef& def = walkerDef();
    def.isnonmoveable = 1;
    Critter* post = spawnCritterFromDef(&def);
    def.isnonmoveable = 0;
    const auto [tx, ty] = floorTiles[floorTiles.size() / 2];
    placeCritterXY(post, fixedFromInt(tx) - 0.5_fx, fixedFromInt(ty) - 0.5_fx);
    const Fixed x = fixedFromInt(tx) - 1.5_fx, y = fixedFromInt(ty) - 1.5_fx;  // the tile before, diagonally
    const bool free = isMoveFree(*gWorld, x, y, 0.6_fx, 0.6_fx);
    destroyCritter(post);
    runCritterReleasePass();
    if (free) benchFail("the wall probes do not see an immovable critter: not the game's binding");
}

// Populates gWorld's floor, lets the crowd settle, then times whole frames.
void runFrames(benchmark::State& state, const std::vector<std::pair<int, int>>& floorTiles) {
    checkProbesSeeImmovableCritters(floorTiles);
    const int count = static_cast<int>(state.range(0));
    populate(count, floorTiles);
    // A few frames first, so that the crowd has spread and bounced into its usual state.
    for (int i = 0; i < 20; ++i) moveAndCollideAll();
    std::vector<Vec3> before;
    for (Critter* c : gCrowd) before.push_back(c->myPos);
    for (auto _ : state) {
        moveAndCollideAll();
        benchmark::ClobberMemory();
    }
    int moved = 0;
    for (size_t i = 0; i < gCrowd.size(); ++i) moved += !(gCrowd[i]->myPos == before[i]);
    if (moved * 2 < count) benchFail("only %d of %d walkers moved", moved, count);
    state.counters["per_critter"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["critters_per_floor_tile"] = static_cast<double>(count) / static_cast<double>(floorTiles.size());
    removeCrowd();
}

void BM_CritterFrameMoveAndCollide(benchmark::State& state) {
    enterPlayOnFirstLevel();
    runFrames(state, floorTilesOf(*gWorld));
}
BENCHMARK(BM_CritterFrameMoveAndCollide)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same crowds at the density 100 critters have on the first level (one to about 5.6 floor
// tiles), on a flat walled square that grows with the crowd: what the broad phase and the probes
// cost per critter when every critter has as many neighbours as in the small crowd.
void BM_CritterFrameMoveAndCollideSameDensity(benchmark::State& state) {
    enterPlayOnFirstLevel();
    World* level = gWorld;
    const int count = static_cast<int>(state.range(0));
    const double tilesPerCritter = static_cast<double>(floorTilesOf(*level).size()) / 100.0;
    const int side = std::min(250, static_cast<int>(std::ceil(std::sqrt(count * tilesPerCritter))));
    {
        TestWorld flat;
        setWorldServices(&gameWorldServices());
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
    // Back to the level and the game's binding.
    gWorld = level;
    setWorldServices(&gameWorldServices());
}
BENCHMARK(BM_CritterFrameMoveAndCollideSameDensity)
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
