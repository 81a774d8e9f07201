// Questions critters, the camera and the renderer ask the tile map; none changes state.
// Positions are Fixed in tile units. Unless a query says otherwise the tile under p is
// (floor(p.x) + 1, floor(p.y) + 1); isTileBlocking and hasLineOfSight take (floor(p.x), floor(p.y)).
// Reads past the grid's edge see a solid wall at floor height 0.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "world/world.h"

struct Critter;

bool isInViewRange(const World& ignored, Fixed x, Fixed y, int32_t margin);
bool isTileBlocking(const World& world, Fixed x, Fixed y);
bool isBlockMarkerAhead(const World& world, Fixed x, Fixed y, Fixed dx, Fixed dy);
// False with the first blocking probe's tile in the outputs; true with 0, 0 when free. An immovable
// mover is not blocked by its own spawn tile.
bool checkMoveFree(const World& world, Fixed x, Fixed y, Fixed dx, Fixed dy, int32_t* outX, int32_t* outY,
                   const Critter* mover = nullptr);
bool isMoveFree(const World& world, Fixed x, Fixed y, Fixed dx, Fixed dy, const Critter* mover = nullptr);
// Ground height in world units above the floor origin: the ground's z is this minus 1.0.
Fixed getGroundHeight(const World& world, Fixed* out, Fixed x, Fixed y);
// 0..1 from World.lightGrid (all 1.0 until the light pass writes it); points outside the drawn
// window read its nearest corner.
Fixed getLightAt(const World& world, Fixed* out, Fixed x, Fixed y);
bool hasLineOfSight(const World& world, Fixed x1, Fixed y1, Fixed x2, Fixed y2);
// Tile coordinates.
bool isTileUnderRoof(const World& world, int x, int y);
bool isTileUncovered(const World& world, int x, int y);
bool isFloorQuadVisible(const World& world, int x, int y);
// 0.2 in front of tall walls, else 1.0; never below 0.5 in world 3.
Fixed getCameraWallFactor(const World& world, Fixed* out, Fixed x, Fixed y);
