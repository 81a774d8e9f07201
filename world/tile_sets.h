// Tile sets and static objects: what the set and item numbers of a tile name on the card. A tile
// set is a numbered folder of lettered textures (data/tiles/floor/07/a.dds, b.dds ... and border
// textures in its border/ sub-folder), scanned once and loaded one texture at a time on first use;
// a static object is the critter definition in data/static whose name starts with its number.
#pragma once

#include <cstdint>
#include <string>

#include "engine/fixed.h"
#include "world/map_tile.h"
#include "world/world_services.h"

struct World;
struct StaticObjectSlot;

inline constexpr int kTileSetBorderMax = 8;
inline constexpr int kTileFolderSize = 255;
inline constexpr Fixed kTileSetScale = 0.075_fx;
// Static objects whose number has a directory prefix of two digits and a blank; from here on three
// digits and anything.
inline constexpr int kStaticObjectThreeDigitFrom = 100;

struct TileTexture {
    uint8_t bLoadTried = 0;  // requested once; not again until the set is released
    uint32_t texture = 0;    // texture cache id, 0 when not loaded
    Fixed uScale{};          // 32 / width: texture coordinates are tile units, a 64-texel texture spans 2 tiles
    Fixed vScale{};
    int32_t index = 0;       // file letter 'a' + index
    uint8_t bFloor = 0;
    char folder[kTileFolderSize] = {};  // empty: the entry was never prepared and names no file
};

struct TileSet {
    uint8_t bLoaded = 0;  // the folder was scanned
    uint8_t bInUse = 0;   // a tile of this level uses it; only such sets are released
    TileTexture entries[kTileSetEntryCount];  // variants a, b, ... then borders a, b, ...
    int32_t entryCount = 0;    // variants plus borders found
    int32_t variantCount = 0;  // at least 1 once scanned; borders start here
    Fixed scale{};             // read by the floor renderer
};

// Indexed by set number 0..254 (set 255 names no set: the tile byte's one value past the table).
extern TileSet gFloorTileSets[kTileSetCount];
extern TileSet gWallTileSets[kTileSetCount];
// Highest set number scanned so far plus 1, at least 1.
extern int32_t gFloorTileSetCount;
extern int32_t gWallTileSetCount;

void initTileSet(TileSet& set);
// Every set of both tables back to its freshly constructed state, the counts to 1. Textures are
// not released (the texture cache is reset on its own).
void resetTileSets();

// "data/tiles/floor/07". Numbers from 100 on are written in full ("data/tiles/floor/123").
std::string tileSetFolder(int number, bool isFloor);

// Scans the set's folder: variants a.. up to the first missing letter, then borders a.. of
// border/ while the entries last. True when at least one entry was found.
bool loadTileSet(TileSet& set, int number, bool isFloor);
// Flags the set in use, loads entry n on first use and returns its texture (0 when n names no
// entry or its file is missing).
uint32_t getTileSetTexture(TileSet& set, int n);
// Loads the entry's texture once; a failure waits for a pulled card at most twice.
void loadTileTexture(TileTexture& entry);
void releaseTileSet(TileSet& set);
// Releases every set in use of both tables, then the textures of every sprite definition. Run on a
// change of world.
void freeTileSets(World& world);

// The content name of static object n ("data/static/07 barrel.txt"): the first match of the
// sorted listing of data/static, or "" when there is none.
std::string findStaticObjectFile(int n);
// Finds (waiting once for a pulled card) and loads the definition of static object n into slot.
bool loadStaticObject(StaticObjectSlot& slot, int n);

// The world's services for the game: these tile sets and static objects, the timed queue, and the
// level loader's services for precaching, the loading bar and the critter store.
WorldServices& gameWorldServices();
