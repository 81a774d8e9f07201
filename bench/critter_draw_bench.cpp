// Drawing the critters of a frame: 200 critters of the static objects near the first level's start
// (the four-sided lighted present and the mesh crate) with their ground shadows, against the
// world alone and against a cleared frame. Each iteration ends with glFinish, so the rasteriser's
// work (llvmpipe in a headless run) is counted too. Needs SDL_VIDEODRIVER=offscreen without a
// display, and the sample card built beside the benchmarks.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "critters/critter_store.h"
#include "game/main_loop.h"
#include "platform/gl_frame.h"
#include "platform/window.h"
#include "tests/critters/critter_draw_scene.h"
#include "world/decals.h"
#include "world/tile_sets.h"

namespace {

constexpr int kCritterCount = 200;

struct Scene {
    std::unique_ptr<World> world = std::make_unique<World>();
    bool ok = false;

    Scene() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setWindowLayer(nullptr);
        setFrameRateHz(0);
        openGameWindow();
        bindGameFrame();

        resetGameGlobals();
        resetTileSets();
        gEditorLayer = kEditorLayerPlay;
        constructWorld(*world);
        initWorld(*world);
        gWorld = world.get();
        critter_draw_scene::useSampleCard(ZELQORIN_SAMPLE_CARD);
        std::string why;
        if (!critter_draw_scene::loadLevel1(*world, &why)) {
            std::fprintf(stderr, "critter_draw_bench: %s\n", why.c_str());
            return;
        }
        critter_draw_scene::settleScene(*world);
        critter_draw_scene::aimCamera();
        const int items = critter_draw_scene::spawnItemsInView(*world);
        // More of the level's own critters, spread over the open floor in view, until there are 200.
        std::vector<CritterDef*> defs;
        for (Critter* c = gLiveCritterList; c; c = c->next)
            if (c != gPlayer && std::find(defs.begin(), defs.end(), c->def) == defs.end()) defs.push_back(c->def);
        if (items < 1 || defs.empty()) {
            std::fprintf(stderr, "critter_draw_bench: the first level shows no static object near the start\n");
            return;
        }
        for (int i = gLiveCritterCount; i < kCritterCount; ++i) {
            Critter* c = spawnCritterFromDef(defs[static_cast<size_t>(i) % defs.size()]);
            const Fixed x = 109.6_fx + fixedFromInt(i * 37 % 70) * 0.1_fx;
            const Fixed y = 120.6_fx + fixedFromInt(i * 53 % 38) * 0.1_fx;
            placeCritterXY(c, x, y);
            critter_draw_scene::standAt(*world, c, x, y);
            c->facing = c->aim = fixedFromInt(i * 29 % 360) * kRadiansPerDegree;
            snapCritterHeadings(c);
        }
        critter_draw_scene::settleScene(*world);
        critter_draw_scene::aimCamera();
        // A first frame marks every critter seen, so that all of them cast shadows from now on.
        critter_draw_scene::drawFrame(*world, true);
        // Every one of them must have been drawn, or the figures measure fewer than they say.
        int unseen = 0;
        for (const Critter* c = gLiveCritterList; c; c = c->next) unseen += c != gPlayer && !c->bSeen;
        if (unseen != 0) std::fprintf(stderr, "critter_draw_bench: %d critters were not drawn\n", unseen);
        ok = gLiveCritterCount >= kCritterCount && unseen == 0;
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_WorldAlone(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) return state.SkipWithError("no scene");
    for (auto _ : state) {
        critter_draw_scene::drawWorldOnly(*s.world, false);
        glFinish();
    }
}
BENCHMARK(BM_WorldAlone)->Unit(benchmark::kMicrosecond);

void BM_WorldWith200CrittersAndShadows(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) return state.SkipWithError("no scene");
    for (auto _ : state) {
        critter_draw_scene::drawFrame(*s.world, false);
        glFinish();
    }
    state.counters["critters"] = gLiveCritterCount;
}
BENCHMARK(BM_WorldWith200CrittersAndShadows)->Unit(benchmark::kMicrosecond);

void BM_ClearOnly(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) return state.SkipWithError("no scene");
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
    }
}
BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMicrosecond);

void BM_200CrittersAndShadowsOverAClearedFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) return state.SkipWithError("no scene");
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        critter_draw_scene::drawCritters(*s.world, false);
        glFinish();
    }
}
BENCHMARK(BM_200CrittersAndShadowsOverAClearedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
