// What the frame spends on lighting: the 90 floor-corner vertices lit against lists of lights, the
// light list built with and without the tile scan, and the light grid.
#include <benchmark/benchmark.h>

#include "engine/globals.h"
#include "engine/lighting.h"
#include "engine/vertex_array.h"
#include "tests/support/world_fixture.h"
#include "world/light_list.h"
#include "world/tile_sets.h"

namespace {

// Times lighting at three stages that work through global state. fillLights writes gLights and
// gLightCount directly, spreading the lights over 10 columns and 9 rows from 16, 16, so light 37
// stands at 23, 19 and light 90 would fall on the spot of light 0 again. The list and grid
// benchmarks instead reset the globals and start from a fresh TestWorld and a fixed camera focus.
void fillLights(int n) {
    gLightCount = n;
    for (int i = 0; i < n; ++i) {
        Light& l = gLights[i];
        l = Light{};
        l.position = {fixedFromInt(16 + i % 10), fixedFromInt(16 + i / 10 % 9), 10.0_fx};
        l.colour[0] = l.colour[1] = l.colour[2] = 0.8_fx;
        l.falloff = 0.3_fx;
    }
}

void BM_LightFloorVertices(benchmark::State& state) {
    fillLights(static_cast<int>(state.range(0)));
    VertexArray va;
    initVertexArray(va, 90, true, true);
    for (uint32_t i = 0; i < 90; ++i) {
        // Ten columns of nine rows on the same patch as the lights, two units below them: vertex
        // 47 stands at 21, 18.
        setVertexPosition(va, i, fixedFromInt(static_cast<int32_t>(16 + i / 9)),
                          fixedFromInt(static_cast<int32_t>(16 + i % 9)), 8.0_fx);
    }
    for (auto _ : state) {
        for (uint32_t i = 0; i < 90; ++i) {
            // Set again before each lighting, so every pass starts from the same grey whatever the
            // last one left in the array.
            setVertexColor(va, i, {200, 200, 200, 255});
            lightMeshVertex({0_fx, 0_fx, 1_fx}, va, i, 0.9_fx);
        }
        benchmark::DoNotOptimize(va.colours);
    }
    freeVertexArray(va);
    // The count is global, so it is cleared for whatever runs next in this process.
    gLightCount = 0;
}
BENCHMARK(BM_LightFloorVertices)->Arg(1)->Arg(10)->Arg(50);

void BM_BuildLightList(benchmark::State& state) {
    resetGameGlobals();
    resetTileSets();
    TestWorld world;
    gCameraFocus = {20.0_fx, 20.0_fx, 0_fx};
    const bool rebuild = state.range(0) != 0;
    for (auto _ : state) {
        buildLightList(world.world(), &gSceneCentre, rebuild);
        benchmark::DoNotOptimize(gLightCount);
    }
}
BENCHMARK(BM_BuildLightList)->Arg(0)->Arg(1);

void BM_ComputeLightGrid(benchmark::State& state) {
    resetGameGlobals();
    resetTileSets();
    TestWorld world;
    for (int x = 10; x < 35; ++x) world.tile(x, 19).wallHeight = 20;
    gCameraFocus = {20.0_fx, 20.0_fx, 0_fx};
    const Vec3 centre = {21.5_fx, 24.5_fx, 9.0_fx};
    for (auto _ : state) {
        computeLightGrid(world.world(), &centre, false);
        benchmark::DoNotOptimize(world.world().lightGrid);
    }
}
BENCHMARK(BM_ComputeLightGrid);

}  // namespace
