// The two late passes of the world, drawn after the critters: the water surface over water tiles
// (a half-transparent sheet bobbing on two waves with a drifting reflection, dark toward the
// shore) and the ceilings (flat tops of solid walls, and roofs that fade while the player is
// indoors).
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"
#include "world/world_renderer.h"

struct World;
struct VertexArray;

inline constexpr int kWaterIndexCapacity = kWindowTileCount * 6;  // 432
inline constexpr uint8_t kWaterAlpha = 128;

extern uint16_t gWaterIndices[kWaterIndexCapacity];
extern int32_t gWaterIndexCount;
// The wall height (steps) a roof over open ground last borrowed from a neighbour.
extern Fixed gLastRoofHeight;
inline constexpr Fixed kFirstRoofHeight = 20_fx;

// The two wave offsets at a point: cosines of the game clock plus half the coordinate.
void getWaveOffsets(Fixed* wx, Fixed* wy, Fixed x, Fixed y);

// The window's water quads into gWaterIndices (a rebuild frame's work).
void buildWaterIndices(const World& world, WindowOrigin origin);
// The 90 water corners of this frame: position, reflection texture point and shore colour.
void buildWaterVertices(World& world, WindowOrigin origin);
// The colour of a water corner: dark where the ground stands above the water, else lit by the grid.
RgbaColor waterCornerColour(int floorHeight, Fixed light);

// Height in steps of the ceiling drawn over tile (x, y): its own wall, else the first neighbour's
// (remembered in gLastRoofHeight), else the last one remembered.
int ceilingHeightAt(const World& world, int x, int y);
// Whether tile (x, y) gets a ceiling quad this frame.
bool hasCeiling(const World& world, int x, int y);
// Fills vertices 0..3 of va with the ceiling quad of (x, y) at h steps and returns its alpha.
uint8_t buildCeilingQuad(World& world, int x, int y, int h, bool textured, VertexArray& va);

void drawWater(World& world, const Vec3* centre, bool rebuild);
void drawCeilings(World& world, const Vec3* centre, bool rebuild);
