#include "world/world.h"

#include <algorithm>
#include <cstring>

#include "engine/definition_registry.h"
#include "platform/random.h"
#include "world/level_services.h"
#include "world/world_renderer.h"

World* gWorld = nullptr;
uint8_t gFloorHeightCopy[kMapTileCount];
uint8_t gWallHeightCopy[kMapTileCount];

namespace {

// What every read outside the grid sees: a solid wall on the ground floor, so nothing walks, looks
// or builds past the edge.
constexpr MapTile kOutsideTile = [] {
    MapTile t{};
    t.wallHeight = 255;
    return t;
}();

constexpr int kCraterRegrowBaseMs = 2500;
constexpr int kCraterRegrowSpreadMs = 5000;
constexpr int kCraterRegrowStepMs = 100;
constexpr int kCraterRadius = 2;

// Floor division for the crater's tenths, which go below zero for deep craters.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

void constructWorld(World& world) {
    for (auto& column : world.lightGrid) std::fill(std::begin(column), std::end(column), fixedZero);
    for (auto& column : world.occlusionGrid) std::fill(std::begin(column), std::end(column), fixedZero);
    for (auto& slot : world.staticObjects) slot = StaticObjectSlot{};
    world.bInitialised = 0;
}

void initWorld(World& world) {
    world.bInitialised = 1;
    loadWorldCommonAssets();
    if (!world.tileStorage) {
        // Zeroed, so fields that neither a map load nor the default map set (normals, item
        // facing) start defined.
        world.tileStorage = std::make_unique<MapTile[]>(kMapTileCount);
        world.tiles = world.tileStorage.get();
    }
    for (int x = 0; x < kMapSize; ++x) world.rows[x] = world.tiles + x * kMapSize;
    for (int q = 0; q < kFloorQuadCount; ++q) {
        const uint16_t base = static_cast<uint16_t>(4 * q);
        const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 3),
                                  static_cast<uint16_t>(base + 3), static_cast<uint16_t>(base + 2), base};
        std::memcpy(&world.quadIndices[6 * q], quad, sizeof quad);
    }
    for (auto& column : world.lightGrid) std::fill(std::begin(column), std::end(column), fixedOne);
    initWorldRenderer(world);
}

void loadWorldCommonAssets() { worldServices().loadWorldCommonAssets(); }

const MapTile& tileAt(const World& world, int x, int y) {
    if (!world.tiles || !isInsideMap(x, y)) return kOutsideTile;
    return world.tiles[mapTileIndex(x, y)];
}

bool prepareTile(World& world, int x, int y) {
    if (!world.tiles || !isInsideMap(x, y)) return false;
    const int index = mapTileIndex(x, y);
    MapTile& t = world.tiles[index];
    gFloorHeightCopy[index] = t.floorHeight;
    if (gEditorLayer != kEditorLayerPlay) gWallHeightCopy[index] = t.wallHeight;
    // A tile is prepared again because it changed (a crater, a trap, a switch): the drawn window
    // keeps the floor as it was last built, so the next frame builds it again.
    gWorldRebuildRequest = 1;

    if (t.triggerId == kKindPlayerStart) gPlayerStart = {fixedFromInt(x) - 0.5_fx, fixedFromInt(y) - 0.5_fx, fixedZero};
    if (gCheckpointActive) gPlayerStart = gCheckpointPos;

    WorldServices& services = worldServices();
    bool didWork = false;

    // Item numbers of 1000 and above name no slot: the tile shows nothing.
    if (t.item != 0 && t.item < kStaticObjectCount) {
        StaticObjectSlot& slot = world.staticObjects[t.item];
        if (slot.bLoadTried) {
            if (slot.def && !slot.bPrecached) {
                services.precacheCritterDefTree(slot.def, 1, 0);
                slot.bPrecached = 1;
                didWork = true;
            }
        } else {
            services.loadStaticObject(slot, t.item);
            slot.bLoadTried = 1;
            if (slot.def) {
                services.precacheCritterDefTree(slot.def, 0, 0);
                slot.bPrecached = 1;
                didWork = true;
            }
        }
    }

    // Set numbers index 255-entry tables and variants 20-entry sets: a byte past either loads nothing.
    if (t.floorSet < kTileSetCount) {
        if (services.ensureTileSetLoaded(TileSetKind::Floor, t.floorSet)) didWork = true;
        if (t.floorVariant < kTileSetEntryCount) services.useTileSetEntry(TileSetKind::Floor, t.floorSet, t.floorVariant);
    }
    if (t.ceilingSet < kTileSetCount) {
        // Set 0 is scanned too, but a ceiling set of 0 means no roof texture.
        if (services.ensureTileSetLoaded(TileSetKind::Floor, t.ceilingSet)) didWork = true;
        if (t.ceilingSet != 0) services.useTileSetEntry(TileSetKind::Floor, t.ceilingSet, 0);
    }
    for (int i = 0; i < 3; ++i) {
        if (t.wallSet[i] >= kTileSetCount) continue;
        if (services.ensureTileSetLoaded(TileSetKind::Wall, t.wallSet[i])) didWork = true;
        if (t.wallVariant[i] < kTileSetEntryCount) services.useTileSetEntry(TileSetKind::Wall, t.wallSet[i], t.wallVariant[i]);
    }
    return didWork;
}

void rebuildTileArea(World& world, int x, int y, int r) {
    // Clipped to the grid: traps and switches near the edge touch only real tiles.
    const int x0 = std::max(x - r, 0), x1 = std::min(x + r, kMapSize - 1);
    const int y0 = std::max(y - r, 0), y1 = std::min(y + r, kMapSize - 1);
    for (int i = x0; i <= x1; ++i)
        for (int j = y0; j <= y1; ++j) prepareTile(world, i, j);
}

void prepareAllTiles(World& world, int /*flag*/) {
    int percent = gPrecachedWorld == 1 ? 25 : 50;
    for (int x = 1; x < kMapSize - 1; ++x) {
        for (int y = 1; y < kMapSize - 1; ++y) {
            gWallHeightCopy[mapTileIndex(x, y)] = tileAt(world, x, y).wallHeight;
            if (prepareTile(world, x, y)) worldServices().drawLoadingProgress(percent++);
        }
    }
}

uint16_t getTileTriggerId(const World& world, Fixed px, Fixed py) {
    return tileAt(world, fixedToInt(px), fixedToInt(py)).triggerId;
}

uint8_t getTileTriggerGroup(const World& world, Fixed px, Fixed py) {
    return tileAt(world, fixedToInt(px), fixedToInt(py)).triggerGroup;
}

void makeCrater(World& world, int tileX, int tileY, uint8_t depth) {
    if (!world.tiles || !isInsideMap(tileX, tileY)) return;
    MapTile& t = world.tiles[mapTileIndex(tileX, tileY)];
    // In exact tenths: 0.1 in 16.16 is a hair above a tenth, which would make every whole-step
    // depth dig one step too deep (30 tenths from 20 must give 17, not 16).
    const int newHeight = floorDiv(gFloorHeightCopy[mapTileIndex(tileX, tileY)] * 10 - depth, 10);
    if (newHeight >= t.floorHeight) return;
    t.floorHeight = static_cast<uint8_t>(std::max(newHeight, 0));
    for (uint8_t& c : t.colour) c = static_cast<uint8_t>(fixedToInt(fixedMul(fixedFromInt(c), 0.85_fx)));

    // Re-prepare the neighbourhood without moving its resting heights down to the crater.
    const int x0 = std::max(tileX - kCraterRadius, 0), x1 = std::min(tileX + kCraterRadius, kMapSize - 1);
    const int y0 = std::max(tileY - kCraterRadius, 0), y1 = std::min(tileY + kCraterRadius, kMapSize - 1);
    uint8_t saved[2 * kCraterRadius + 1][2 * kCraterRadius + 1];
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) saved[x - x0][y - y0] = gFloorHeightCopy[mapTileIndex(x, y)];
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) prepareTile(world, x, y);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) gFloorHeightCopy[mapTileIndex(x, y)] = saved[x - x0][y - y0];

    const int delay = kCraterRegrowBaseMs + gameRand() % kCraterRegrowSpreadMs;
    worldServices().scheduleCallback(regrowCrater, nullptr, static_cast<uint32_t>(fixedFromInt(tileX).raw),
                                     static_cast<uint32_t>(fixedFromInt(tileY).raw), delay);
}

void regrowCrater(void*, uint32_t px, uint32_t py) {
    if (!gWorld || !gWorld->tiles) return;
    const int x = fixedToInt(Fixed::fromRaw(static_cast<int32_t>(px)));
    const int y = fixedToInt(Fixed::fromRaw(static_cast<int32_t>(py)));
    if (!isInsideMap(x, y)) return;
    MapTile& t = gWorld->tiles[mapTileIndex(x, y)];
    // The renderer reads floorHeight directly, so the tile is not prepared again; the drawn window
    // is built again for it all the same.
    if (t.floorHeight < gFloorHeightCopy[mapTileIndex(x, y)]) {
        ++t.floorHeight;
        gWorldRebuildRequest = 1;
        worldServices().scheduleCallback(regrowCrater, nullptr, px, py, kCraterRegrowStepMs);
    }
}

void onCritterTerrainContact(World&, const Vec3&, uint8_t, Critter*) {}

void levelAnimationCleanup() {
    if (gWorld)
        for (int i = 1; i < kStaticObjectCount; ++i) gWorld->staticObjects[i].bPrecached = 0;
    AnimationCleanup();
}
