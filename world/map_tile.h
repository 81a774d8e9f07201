// One square of the level: the 28-byte record that is both the tile in memory and the record of
// the map file, stored x-major (tile (x, y) is element x * 256 + y).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

inline constexpr int kMapSize = 256;                      // tiles along x and along y
inline constexpr int kMapTileCount = kMapSize * kMapSize;  // 65,536

// flags bits
inline constexpr uint8_t kTileQuadDiagonal = 0x01;  // floor quad split along its other diagonal
inline constexpr uint8_t kTileCeiling = 0x02;       // the tile has a roof
inline constexpr uint8_t kTileFence = 0x04;         // the wall is drawn as thin slabs; blocks only its own band
inline constexpr uint8_t kTileThinWall = 0x08;      // with fence: 0.1-thick blended slabs
inline constexpr uint8_t kTileWater = 0x10;         // water surface at the level's water height

// Trigger kinds the world itself looks at.
inline constexpr uint16_t kKindPlayerStart = 81;
inline constexpr uint16_t kKindBlockMovement = 82;  // blocks critters and sight, not bullets
inline constexpr uint16_t kKindBlockAll = 83;

// Tables a tile byte indexes; every index is checked against these before use.
inline constexpr int kTileSetCount = 255;        // gFloorTileSets / gWallTileSets entries
inline constexpr int kTileSetEntryCount = 20;    // entries of one tile set
inline constexpr int kStaticObjectCount = 1000;  // World.staticObjects slots

struct MapTile {
    uint16_t item;           // static object number 1..999, 0 none
    uint16_t triggerId;      // trigger kind, 0 none
    int8_t distortX;         // floor corner displacement, 1/120 tile
    int8_t distortY;
    uint8_t normal[3];       // x, y as (n - 127) / 128; z as n / 256
    uint8_t floorHeight;     // steps of 0.09; ground at 0.09 h - 1.0
    uint8_t wallHeight;      // steps above the floor; 0 = no wall
    uint8_t colour[3];       // r, g, b; 255 = full
    uint8_t floorSet;
    uint8_t floorVariant;
    uint8_t ceilingSet;      // floor set whose entry 0 textures the roof; 0 = none
    uint8_t wallSet[3];      // per wall face group
    uint8_t wallVariant[3];
    uint8_t itemRotation;    // value x 360 / 255 degrees
    uint8_t itemSpawnDistance;
    uint8_t triggerGroup;
    uint8_t flags;
    uint8_t reserved;        // kept as stored, never read
};

// The map file's image is inflated straight into the tile array, so the record must match the
// file byte for byte: no padding, little-endian fields.
static_assert(std::endian::native == std::endian::little, "map records are little-endian");
static_assert(sizeof(MapTile) == 28);
static_assert(alignof(MapTile) == 2);
static_assert(offsetof(MapTile, item) == 0);
static_assert(offsetof(MapTile, triggerId) == 2);
static_assert(offsetof(MapTile, distortX) == 4);
static_assert(offsetof(MapTile, distortY) == 5);
static_assert(offsetof(MapTile, normal) == 6);
static_assert(offsetof(MapTile, floorHeight) == 9);
static_assert(offsetof(MapTile, wallHeight) == 10);
static_assert(offsetof(MapTile, colour) == 11);
static_assert(offsetof(MapTile, floorSet) == 14);
static_assert(offsetof(MapTile, floorVariant) == 15);
static_assert(offsetof(MapTile, ceilingSet) == 16);
static_assert(offsetof(MapTile, wallSet) == 17);
static_assert(offsetof(MapTile, wallVariant) == 20);
static_assert(offsetof(MapTile, itemRotation) == 23);
static_assert(offsetof(MapTile, itemSpawnDistance) == 24);
static_assert(offsetof(MapTile, triggerGroup) == 25);
static_assert(offsetof(MapTile, flags) == 26);
static_assert(offsetof(MapTile, reserved) == 27);

inline constexpr size_t kMapImageBytes = sizeof(MapTile) * kMapTileCount;  // 1,835,008
static_assert(kMapImageBytes == 1835008);

constexpr int mapTileIndex(int x, int y) { return x * kMapSize + y; }
constexpr bool isInsideMap(int x, int y) { return x >= 0 && x < kMapSize && y >= 0 && y < kMapSize; }

constexpr bool hasWall(const MapTile& t) { return t.wallHeight > 0; }
constexpr bool isFence(const MapTile& t) { return t.wallHeight > 0 && (t.flags & kTileFence) != 0; }
constexpr bool isSolidWall(const MapTile& t) { return t.wallHeight > 0 && (t.flags & kTileFence) == 0; }
