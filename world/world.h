// The level's tile grid and the one World object that holds it for the whole run: the static-object
// slots, tile preparation (what a tile loads), craters and the tile accessors of the triggers.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/vec.h"
#include "world/map_tile.h"
#include "world/world_services.h"

struct CritterDef;
struct VertexArray;

struct StaticObjectSlot {
    CritterDef* def = nullptr;  // null until loaded, or when no file has the number
    uint8_t bLoadTried = 0;     // loaded at most once, found or not
    uint32_t bPrecached = 0;
};

inline constexpr int kLightGridColumns = 11;  // x
inline constexpr int kLightGridRows = 10;     // y
inline constexpr int kFloorQuadCount = 110;
inline constexpr int kFloorBatchCount = 20;
inline constexpr int kFloorBatchIndices = 432;

struct World {
    uint8_t bInitialised = 0;
    Fixed lightGrid[kLightGridColumns][kLightGridRows];  // corners of the drawn window, 0..1
    Fixed occlusionGrid[kLightGridColumns][kLightGridRows];
    StaticObjectSlot staticObjects[kStaticObjectCount];
    MapTile* rows[kMapSize];  // rows[x][y] is tile (x, y)
    MapTile* tiles = nullptr;  // 65,536 tiles, x-major

    // Renderer storage. The vertex arrays are created by the renderer's set-up.
    VertexArray* floorVertices = nullptr;
    VertexArray* waterVertices = nullptr;
    VertexArray* decalVertices = nullptr;
    VertexArray* wallVertices = nullptr;
    uint16_t quadIndices[kFloorQuadCount * 6];
    uint16_t batchIndices[kFloorBatchCount][kFloorBatchIndices];
    uint16_t batchMinIndex[kFloorBatchCount];
    uint16_t batchMaxIndex[kFloorBatchCount];
    uint16_t batchQuadCount[kFloorBatchCount];
    uint16_t batchSet[kFloorBatchCount];
    uint16_t batchVariant[kFloorBatchCount];
    uint16_t batchCount = 0;

    std::unique_ptr<MapTile[]> tileStorage;  // owns `tiles`
};

extern World* gWorld;
extern uint8_t gFloorHeightCopy[kMapTileCount];  // resting floor heights; craters regrow to them
extern uint8_t gWallHeightCopy[kMapTileCount];   // displayed wall heights
// gPlayerStart starts in engine/globals.h.

void constructWorld(World& world);
void initWorld(World& world);
void loadWorldCommonAssets();
// At a change of level: the static objects of gWorld precache again, then AnimationCleanup releases
// every sprite texture that is not pinned.
void levelAnimationCleanup();

// The tile at (x, y), or a shared read-only solid wall at floor height 0 for any point outside the
// grid (and for every point while the world has no tiles).
const MapTile& tileAt(const World& world, int x, int y);

bool prepareTile(World& world, int x, int y);
void rebuildTileArea(World& world, int x, int y, int r);
// Copies the wall heights and prepares the inner tiles 1..254; the outer ring is left alone.
void prepareAllTiles(World& world, int flag);

uint16_t getTileTriggerId(const World& world, Fixed px, Fixed py);
uint8_t getTileTriggerGroup(const World& world, Fixed px, Fixed py);

// depth counts tenths of a step below the tile's resting height.
void makeCrater(World& world, int tileX, int tileY, uint8_t depth);
// Timed callback: px and py are the tile's coordinates as raw Fixed values.
void regrowCrater(void* ignored, uint32_t px, uint32_t py);

struct Critter;
void onCritterTerrainContact(World& world, const Vec3& position, uint8_t strength, Critter* critter);
