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
#include "critters/critter_seams.h"
#include "critters/critter_store.h"
#include "tests/critters/critter_draw_gl_state.h"
#include "engine/camera.h"
#include "engine/file_layer.h"
#include "engine/globals.h"
#include "platform/path_resolver.h"
#include "world/ceilings_water.h"
#include "world/level_load.h"
#include "world/light_list.h"
#include "world/tile_sets.h"
#include "world/world.h"
#include "world/world_queries.h"
#include "world/world_renderer.h"

namespace critter_draw_scene {

inline constexpr const char* kLevel1 = "data/maps/1_1_SS.rux";
inline constexpr Fixed kItemTurn = 0.0246399_fx;  // radians per step of a tile's item rotation (2 pi / 255)

inline void useSampleCard(const std::filesystem::path& card) {
    const std::string root = (card / "QLVR583716").string() + "/";
    std::strncpy(gDataRoot, root.c_str(), sizeof gDataRoot - 1);
    dropPathCache();
    setWorldServices(&gameWorldServices());
}

// Puts a critter exactly at (x, y) on the ground there, as its first move would stand it. The
// position setter keeps the CritterMap bucket right; the exact point is set after it, since the
// setter goes through hundredths.
inline void standAt(World& world, Critter* c, Fixed x, Fixed y) {
    const Fixed ground = getGroundHeight(world, nullptr, x, y);
    setCritterPosition(c, {x, y, ground});
    c->myPos = c->debugPos = {x, y, ground};
    c->scaledPos = vec3Scale(c->myPos, 100_fx);
    c->groundHeight = ground;
}

inline Fixed tileCentre(int tile) { return fixedFromInt(tile) - 0.5_fx; }

// The static items of the tiles around (cx, cy) made critters at their tile centres, facing as the
// tile says (what item spawning does when the tiles come into view). Returns how many.
inline int spawnItemsAround(World& world, int cx, int cy, int reach) {
    int made = 0;
    for (int x = cx - reach; x <= cx + reach; ++x) {
        for (int y = cy - reach; y <= cy + reach; ++y) {
            MapTile& t = world.rows[x][y];
            if (t.item == 0 || t.item >= kStaticObjectCount) continue;
            StaticObjectSlot& slot = world.staticObjects[t.item];
            if (!slot.def && !slot.bLoadTried) loadStaticObject(slot, t.item);
            if (!slot.def) continue;
            Critter* c = spawnCritterFromDef(slot.def);
            if (!c) continue;
            placeCritterXY(c, tileCentre(x), tileCentre(y));
            standAt(world, c, tileCentre(x), tileCentre(y));
            c->facing = c->aim = fixedMulInt(kItemTurn, t.itemRotation);
            snapCritterHeadings(c);
            c->mapObjectId = t.item;
            t.item = 0;
            ++made;
        }
    }
    return made;
}

// The scene a moment after the level started: the avatar on its start tile, every critter in its
// resting animation (a spawn animation shows a different frame with every change of timing) and
// the projection eased back from the level start's half flip.
inline void settleScene(World& world) {
    if (gPlayer) standAt(world, gPlayer, gPlayerStart.x, gPlayerStart.y);
    gScreenFlip = gScreenFlipTarget;
    for (Critter* c = gLiveCritterList; c; c = c->next) {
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

// The critters over whatever was drawn, then water and ceilings, in the frame's order.
inline void drawCritters(World& world, bool rebuild) {
    gSceneCentre = gPlayer ? gPlayer->myPos : gSceneCentre;
    drawCritterShadows(&gSceneCentre);
    drawCritterSprites();
    drawWater(world, &gSceneCentre, rebuild);
    drawCeilings(world, &gSceneCentre, rebuild);
}

inline void drawFrame(World& world, bool rebuild) {
    drawWorldOnly(world, rebuild);
    drawCritters(world, rebuild);
    glFlush();
}

}  // namespace critter_draw_scene
