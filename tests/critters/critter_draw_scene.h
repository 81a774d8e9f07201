// The first sample level with its critters, drawn as the frame draws it: the world, then every
// critter's shadow, then every critter's sprites, then water and ceilings. Shared by the critter
// drawing's golden tests and its benchmark; needs a current GL context and the sample card.
#pragma once

#include <GLES/gl.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "critters/animation.h"
#include "critters/critter.h"
#include "critters/critter_draw.h"
#include "critters/movement.h"
#include "critters/critter_store.h"
#include "engine/camera.h"
#include "engine/file_layer.h"
#include "game/frame.h"
#include "engine/globals.h"
#include "game/camera_update.h"
#include "platform/path_resolver.h"
#include "tests/critters/critter_draw_gl_state.h"
#include "world/ceilings_water.h"
#include "world/level_load.h"
#include "world/level_services.h"
#include "world/light_list.h"
#include "world/tile_sets.h"
#include "world/world.h"
#include "world/world_queries.h"
#include "world/world_renderer.h"

namespace critter_draw_scene {

inline constexpr const char* kLevel1 = "data/maps/1_1_SS.rux";

inline void useSampleCard(const std::filesystem::path& card) {
    const std::string root = (card / "QLVR583716").string() + "/";
    std::strncpy(gDataRoot, root.c_str(), sizeof gDataRoot - 1);
    dropPathCache();
    setWorldServices(&gameWorldServices());
}

// Puts a critter exactly at (x, y) on the ground there, as its first move would stand it. The
// position setter keeps the CritterMap bucket right; the point is written after it, so that no
// rounding of the setter's can move a golden frame.
inline void standAt(World& world, Critter* c, Fixed x, Fixed y) {
    const Fixed ground = getGroundHeight(world, nullptr, x, y);
    setCritterPosition(c, {x, y, ground});
    c->myPos = c->debugPos = {x, y, ground};
    c->scaledPos = vec3Scale(c->myPos, 100_fx);
    c->groundHeight = ground;
}

// The scene a moment after the level started: the avatar on its start tile, every critter on the
// ground and in its resting animation (a spawn animation shows a different frame with every change
// of timing) and the projection eased back from the level start's half flip.
inline void settleScene(World& world) {
    gScreenFlip = gScreenFlipTarget;
    for (Critter* c = gLiveCritterList; c; c = c->next) {
        if (c == gPlayer) standAt(world, c, gPlayerStart.x, gPlayerStart.y);
        else standAt(world, c, c->myPos.x, c->myPos.y);
        resetLowerAnimation(c);
        resetUpperAnimation(c);
        c->bActing = 0;
    }
}

// Loads level 1 with its avatar at the start; false with the reason when it does not load.
inline bool loadLevel1(World& world, std::string* why) {
    // The game makes the avatar once before its first level; a level load re-creates it.
    if (!gPlayer) levelServices().createAvatar(kAvatarDefPath);
    const MapReadResult r = loadLevel(world, kLevel1);
    if (!r.ok()) {
        if (why) *why = r.message;
        return false;
    }
    if (!gPlayer) {
        if (why) *why = "no avatar after the level load";
        return false;
    }
    return true;
}

// The camera on the avatar, as the frame's camera update leaves it.
inline void aimCamera() {
    resetGameGlState();
    gSceneCentre = gPlayer ? gPlayer->myPos : gCameraFocus;
    setGameProjection();
    updateCamera(0);
}

// The world alone: light list, light grid and the stepped world draw, into a cleared frame.
inline void drawWorldOnly(World& world, bool rebuild) {
    // A new frame: the level load stopped the last one's passes.
    gFramePassesAborted = 0;
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    // As the start-up screens leave it before play: an upper body lies in its body's plane and
    // must pass at equal depth.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    buildLightList(world, &gSceneCentre, rebuild);
    computeLightGrid(world, &gSceneCentre, rebuild);
    drawWorldStep(world, &gSceneCentre, rebuild, true);
    while (!drawWorldStep(world, &gSceneCentre, rebuild, false)) {
    }
}

// The static items in view become critters as the world draw scans its tiles (item spawning);
// they are then stood on the ground and put at rest like the rest. Returns how many came.
inline int spawnItemsInView(World& world) {
    int before = 0, after = 0;
    for (Critter* c = gLiveCritterList; c; c = c->next) ++before;
    drawWorldOnly(world, true);
    for (Critter* c = gLiveCritterList; c; c = c->next) ++after;
    settleScene(world);
    return after - before;
}

// The critters over whatever was drawn, then water and ceilings, in the frame's order.
inline void drawCritters(World& world, bool rebuild) {
    gSceneCentre = gPlayer ? gPlayer->myPos : gSceneCentre;
    drawCritterPasses();
    drawWater(world, &gSceneCentre, rebuild);
    drawCeilings(world, &gSceneCentre, rebuild);
}

inline void drawFrame(World& world, bool rebuild) {
    drawWorldOnly(world, rebuild);
    drawCritters(world, rebuild);
    glFlush();
}

}  // namespace critter_draw_scene
