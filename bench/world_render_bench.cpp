// The world window of the first sample level drawn and presented headless, beside a frame that
// only clears and presents. The figure is the ratio of the two (counter vs_clear_present): the
// whole frame's goal is 3 or less, so the world alone must stay well under it.
//
// Views: 0 the yard with the pond and a tile light, 1 the walls and the fenced pen, 2 the
// workshop under its fading roof. rebuild 1 rebuilds the floor and water every frame (the frame
// that steps onto another tile), 0 only colours and lights them (a frame on the same tile).
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/camera.h"
#include "engine/file_layer.h"
#include "engine/globals.h"
#include "engine/lighting.h"
#include "engine/sound_listener.h"
#include "game/camera_update.h"
#include "game/main_loop.h"
#include "platform/gl_frame.h"
#include "platform/path_resolver.h"
#include "platform/window.h"
#include "world/ceilings_water.h"
#include "world/level_load.h"
#include "world/light_list.h"
#include "world/tile_sets.h"
#include "world/world.h"
#include "world/world_queries.h"
#include "world/world_renderer.h"

namespace {

const std::string kDataRoot = std::string(ZELQORIN_SAMPLE_CARD) + "/QLVR583716/";

void openWindowOnce() {
    static bool opened = false;
    if (opened) return;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setFrameRateHz(0);  // unpaced: the bench measures work, not the display's period
    setWindowScale(1);
    openGameWindow();
    opened = true;
}

World& sampleLevel() {
    static std::unique_ptr<World> world;
    if (world) return *world;
    openWindowOnce();
    std::snprintf(gDataRoot, sizeof gDataRoot, "%s", kDataRoot.c_str());
    dropPathCache();
    resetGameGlobals();
    resetTileSets();
    world = std::make_unique<World>();
    constructWorld(*world);
    gWorld = world.get();
    gEditorLayer = kEditorLayerPlay;
    setWorldServices(&gameWorldServices());
    initWorld(*world);
    if (!loadLevel(*world, "data/maps/1_1_SS.rux").ok()) std::abort();
    gScreenFlip = fixedZero;
    return *world;
}

void placeView(World& world, int view) {
    static const Vec2 kViews[] = {{121_fx, 127_fx}, {142.5_fx, 132.5_fx}, {127_fx, 133_fx}};
    const Vec2 at = kViews[view];
    gCameraFocus = {at.x, at.y, getGroundHeight(world, nullptr, at.x, at.y)};
    gRoofFade = fixedOne;
    gIndoorBlend = fixedZero;
    for (int i = 0; i < 3; ++i) updateCamera(16);
    gLightCount = 0;
    Light& l = gLights[gLightCount++];
    l = Light{};
    l.position = {123.5_fx, 124.7_fx, getGroundHeight(world, nullptr, 123.5_fx, 124.5_fx) + 1.4_fx};
    l.colour[0] = fixedOne;
    l.colour[1] = 0.6_fx;
    l.colour[2] = 0.2_fx;
    l.falloff = 0.3_fx;
}

void beginFrame() {
    bindGameFrame();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void endFrame() {
    glFinish();
    windowLayer().swapBuffers();
}

void drawWorldWindow(World& world, bool rebuild) {
    setGameProjection();
    cameraLookAt(gCameraFocus, true);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    computeLightGrid(world, &gSceneCentre, rebuild);
    bool done = drawWorldStep(world, &gSceneCentre, rebuild, true);
    while (!done) done = drawWorldStep(world, &gSceneCentre, rebuild, false);
    drawWater(world, &gSceneCentre, rebuild);
    drawCeilings(world, &gSceneCentre, rebuild);
}

void BM_ClearAndPresent(benchmark::State& state) {
    sampleLevel();
    for (auto _ : state) {
        beginFrame();
        endFrame();
    }
}
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMicrosecond);

// Each iteration draws one world frame and one clear-only frame, timed apart, so that the ratio
// compares frames taken under the same load of a shared machine.
void BM_DrawWorldWindow(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    World& world = sampleLevel();
    const int view = static_cast<int>(state.range(0));
    const bool rebuild = state.range(1) != 0;
    placeView(world, view);
    beginFrame();
    drawWorldWindow(world, true);  // the first frame of a view always builds
    endFrame();
    double worldSeconds = 0, clearSeconds = 0;
    for (auto _ : state) {
        gGameClock += 16;
        const auto t0 = Clock::now();
        beginFrame();
        drawWorldWindow(world, rebuild);
        endFrame();
        const auto t1 = Clock::now();
        beginFrame();
        endFrame();
        const auto t2 = Clock::now();
        worldSeconds += std::chrono::duration<double>(t1 - t0).count();
        clearSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["world_us"] = worldSeconds / n * 1e6;
    state.counters["clear_present_us"] = clearSeconds / n * 1e6;
    state.counters["vs_clear_present"] = worldSeconds / clearSeconds;
}
BENCHMARK(BM_DrawWorldWindow)
    ->ArgNames({"view", "rebuild"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
