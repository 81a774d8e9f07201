// The frame's light list (tile lights, critter lights, the avatar light and the light flashes) and
// the light grid that darkens the drawn window's corners hidden from the avatar behind high walls.
// The frame calls buildLightList, then computeLightGrid, before drawing the world.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"
#include "world/world.h"

// A count above this ends the build at once.
inline constexpr int32_t kLightListLimit = 250;

// Tile lights at the head of gLights as the last rebuilding frame built them.
extern int32_t gTileLightCount;
// 0.01..1.0; dims every light built (falloffs x 1 / gLightFade) while a conversation runs.
extern Fixed gLightFade;

// rebuild is the frame's rebuild flag: only then are the tile lights scanned; otherwise the tile
// lights of the last rebuild stay at the head of the list. centre plays no part.
void buildLightList(World& world, const Vec3* centre, bool rebuild);
// centre is the avatar's point (gSceneCentre); the grid is recomputed every frame, rebuild plays no
// part. Writes lightGrid for corners a 0..9, b 0..8 and occlusionGrid for a 0..10, b 0..9.
void computeLightGrid(World& world, const Vec3* centre, bool rebuild);

// Corner (a, b) of the drawn window, a = 0..10 along x, b = 0..9 along y; indices outside read the
// nearest corner.
Fixed lightGridAt(const World& world, int a, int b);
Fixed occlusionGridAt(const World& world, int a, int b);
