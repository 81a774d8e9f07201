// Tile records of a map, as they come out of the map file's image, through the level's tile
// preparation, the world's queries and the floor and wall geometry, with the game's own tile set
// and static object services on the sample card. Every set, variant, item and trigger byte of a
// tile indexes a table: no value may lead outside one.
//
// Input: two bytes place an 8 x 8 window anywhere on the grid (edges and corners included), then
// up to 64 records of 28 bytes fill it x-major. Each 6 bytes after the window pick a point and a
// step for the queries. The rest of the grid is a level of the sample card, put back after each
// input so that one input does not change the next.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/timed_events.h"
#include "fuzz/fuzz_card.h"
#include "world/map_file.h"
#include "world/tile_sets.h"
#include "world/wall_renderer.h"
#include "world/world.h"
#include "world/world_queries.h"
#include "world/world_renderer.h"

namespace {

constexpr int kWindow = 8;
constexpr int kWindowTiles = kWindow * kWindow;
constexpr size_t kQueryBytes = 6;
// A crater re-prepares two tiles around it: that much of the grid is put back after each input.
constexpr int kRestoreMargin = 3;

World gFuzzWorld;
std::unique_ptr<MapTile[]> gLevelTiles;
std::unique_ptr<uint8_t[]> gLevelFloorCopy, gLevelWallCopy;

Fixed tileFraction(int tile, uint8_t fraction) { return Fixed::fromRaw((tile << 16) | (fraction << 8)); }

void restoreArea(int x0, int y0) {
    for (int x = std::max(x0 - kRestoreMargin, 0); x <= std::min(x0 + kWindow + kRestoreMargin, kMapSize - 1); ++x) {
        for (int y = std::max(y0 - kRestoreMargin, 0); y <= std::min(y0 + kWindow + kRestoreMargin, kMapSize - 1);
             ++y) {
            const int i = mapTileIndex(x, y);
            gFuzzWorld.tiles[i] = gLevelTiles[i];
            gFloorHeightCopy[i] = gLevelFloorCopy[i];
            gWallHeightCopy[i] = gLevelWallCopy[i];
        }
    }
}

// The wall pass of a frame over the drawn window, without the GL calls.
void buildWalls(World& world) {
    walkDrawnWalls(
        world, *world.wallVertices,
        [](const MapTile& t, int group) {
            if (group < 0 || group > 2) std::abort();
            wallTileTexture(t.wallSet[group], t.wallVariant[group]);
        },
        [](const MapTile& t, int vertexCount) {
            if (vertexCount < 0 || vertexCount % 4 != 0) std::abort();
            wallTileTexture(t.wallSet[0], t.wallVariant[0]);
        });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzCard();  // the uploader and the exceptions; the files come from the sample card
    useCardFolder(ZELQORIN_SAMPLE_CARD);
    gEditorLayer = kEditorLayerPlay;
    setWorldServices(&gameWorldServices());
    constructWorld(gFuzzWorld);
    gWorld = &gFuzzWorld;
    initWorldRenderer(gFuzzWorld);
    if (!readMapFile(gFuzzWorld, "data/maps/1_1_SS.rux").ok()) {
        std::fprintf(stderr, "map_tiles: the sample card's first level does not load\n");
        std::abort();
    }
    prepareAllTiles(gFuzzWorld, 1);
    clearTimedEvents();
    gLevelTiles.reset(new MapTile[kMapTileCount]);
    std::memcpy(gLevelTiles.get(), gFuzzWorld.tiles, kMapImageBytes);
    gLevelFloorCopy.reset(new uint8_t[kMapTileCount]);
    gLevelWallCopy.reset(new uint8_t[kMapTileCount]);
    std::memcpy(gLevelFloorCopy.get(), gFloorHeightCopy, kMapTileCount);
    std::memcpy(gLevelWallCopy.get(), gWallHeightCopy, kMapTileCount);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    World& world = gFuzzWorld;
    const int x0 = data[0], y0 = data[1];
    const uint8_t* records = data + 2;
    const size_t recordBytes = std::min(size - 2, kWindowTiles * sizeof(MapTile));
    for (int k = 0; k < kWindowTiles && (k + 1) * sizeof(MapTile) <= recordBytes; ++k) {
        const int x = x0 + k / kWindow, y = y0 + k % kWindow;
        if (isInsideMap(x, y)) std::memcpy(&world.tiles[mapTileIndex(x, y)], records + k * sizeof(MapTile), sizeof(MapTile));
    }

    try {
        // The level load's preparation over the window (inner tiles only), then a trap's
        // rebuild over it, which reaches the outer ring too.
        for (int x = std::max(x0, 1); x < std::min(x0 + kWindow, kMapSize - 1); ++x) {
            for (int y = std::max(y0, 1); y < std::min(y0 + kWindow, kMapSize - 1); ++y) {
                gWallHeightCopy[mapTileIndex(x, y)] = tileAt(world, x, y).wallHeight;
                prepareTile(world, x, y);
            }
        }
        rebuildTileArea(world, x0 + kWindow / 2, y0 + kWindow / 2, kWindow / 2);

        // The drawn window on the records: floor batches and walls as a frame builds them.
        gCameraFocus = {tileFraction(x0, 0) + 3.15_fx, tileFraction(y0, 0) + gCameraViewOffsetY - 0.25_fx, fixedZero};
        buildFloorBatches(world, true);
        buildWalls(world);

        for (size_t at = 2 + recordBytes; at + kQueryBytes <= size; at += kQueryBytes) {
            const uint8_t* q = data + at;
            const int tx = x0 - 2 + q[0] % (kWindow + 4), ty = y0 - 2 + q[1] % (kWindow + 4);
            const Fixed px = tileFraction(tx, q[2]), py = tileFraction(ty, q[3]);
            const Fixed dx = Fixed::fromRaw(static_cast<int8_t>(q[4]) << 10);
            const Fixed dy = Fixed::fromRaw(static_cast<int8_t>(q[5]) << 10);
            int32_t bx = 0, by = 0;
            Fixed out{};
            isInViewRange(world, px, py, q[4] % 3);
            isTileBlocking(world, px, py);
            isBlockMarkerAhead(world, px, py, dx, dy);
            checkMoveFree(world, px, py, dx, dy, &bx, &by);
            isMoveFree(world, px, py, dx, dy);
            getGroundHeight(world, &out, px, py);
            const Fixed light = getLightAt(world, &out, px, py);
            if (light < fixedZero || light > fixedOne) std::abort();
            hasLineOfSight(world, px, py, px + fixedMulInt(dx, 8), py + fixedMulInt(dy, 8));
            isTileUnderRoof(world, tx, ty);
            isTileUncovered(world, tx, ty);
            isFloorQuadVisible(world, tx, ty);
            getCameraWallFactor(world, &out, px, py);
            getTileTriggerId(world, px, py);
            getTileTriggerGroup(world, px, py);
            if (q[4] & 0x80) {
                // A crater, then its regrowth run to the end on the timed queue.
                makeCrater(world, tx, ty, q[5]);
                for (int tick = 0; tick < 64 && gTimedEvents; ++tick) tickTimedEvents(10000);
            }
        }
    } catch (const ExitRequested&) {
    }
    clearTimedEvents();
    restoreArea(x0, y0);
    return 0;
}
