#include "world/item_spawning.h"

#include "critters/critter.h"
#include "critters/movement.h"
#include "critters/critter_store.h"
#include "engine/fixed.h"
#include "engine/globals.h"
#include "world/level_services.h"
#include "world/trigger_fire.h"
#include "world/world.h"
#include "world/world_queries.h"

namespace {

constexpr int kWindowColumns = 11;  // x
constexpr int kWindowRows = 10;     // y
constexpr Fixed kQuarterPi = 0.7853982_fx;
constexpr int64_t kTwoPiRaw = int64_t{(3.14159265_fx).raw} * 2;

// The item's facing: itemRotation / 255 of a whole turn, in radians.
Fixed itemFacing(uint8_t rotation) { return Fixed::fromRaw(static_cast<int32_t>(kTwoPiRaw * rotation / 255)); }

// The game's degree cosine and sine of an angle in radians.
Fixed cosOf(Fixed radians) { return fixedCos(fixedMul(radians, kDegreesPerRadian)); }
Fixed sinOf(Fixed radians) { return fixedSin(fixedMul(radians, kDegreesPerRadian)); }

// An item with a spawn distance waits until the player is within 1.0 of the line through
// P = centre - 0.2 d (cos(a - pi/4), sin(a - pi/4)) along D = -(cos(a + pi/4), sin(a + pi/4)):
// the whole line, not just the segment.
bool isPlayerAtSpawnLine(int x, int y, Fixed a, uint8_t distance) {
    const Fixed reach = fixedMul(0.2_fx, fixedFromInt(distance));
    const Fixed px = fixedFromInt(x) - 0.5_fx - fixedMul(reach, cosOf(a - kQuarterPi));
    const Fixed py = fixedFromInt(y) - 0.5_fx - fixedMul(reach, sinOf(a - kQuarterPi));
    const Fixed dx = -cosOf(a + kQuarterPi), dy = -sinOf(a + kQuarterPi);
    // The squared distance to the line is cross^2 / |D|^2; both sides in 64 bits, so a player
    // across the map never wraps into range.
    const Fixed wx = gPlayer->myPos.x - px, wy = gPlayer->myPos.y - py;
    const int64_t cross = (int64_t{wx.raw} * dy.raw - int64_t{wy.raw} * dx.raw) >> 16;
    const int64_t lengthSquared = (int64_t{dx.raw} * dx.raw + int64_t{dy.raw} * dy.raw) >> 16;
    return ((cross * cross) >> 16) <= lengthSquared;
}

}  // namespace

void itemDeathHandler(Critter* critter, int32_t) {
    if (!critter) return;
    fireTriggerAt(critter->spawnTileX, critter->spawnTileY, nullptr, 5);
}

void spawnVisibleItems(World& world) {
    if (!gPlayer || !world.tiles) return;
    const int ox = fixedToInt(gCameraFocus.x + 0.5_fx - 3.4_fx) - 1;
    const int oy = fixedToInt(gCameraFocus.y + 0.5_fx - 3.2_fx) - 1;
    for (int x = ox; x < ox + kWindowColumns; ++x) {
        for (int y = oy; y < oy + kWindowRows; ++y) {
            if (!isInsideMap(x, y)) continue;
            MapTile& tile = world.rows[x][y];
            // Numbers past the slot table are no item (a damaged map), never an index.
            if (tile.item == 0 || tile.item >= kStaticObjectCount) continue;
            if (isTileUnderRoof(world, x, y)) continue;
            CritterDef* def = world.staticObjects[tile.item].def;
            if (!def) continue;
            const Fixed a = itemFacing(tile.itemRotation);
            if (tile.itemSpawnDistance != 0 && !isPlayerAtSpawnLine(x, y, a, tile.itemSpawnDistance)) continue;

            Critter* item = spawnCritterFromDef(def);
            if (!item) continue;
            const Fixed cx = fixedFromInt(x) - 0.5_fx, cy = fixedFromInt(y) - 0.5_fx;
            placeCritterXY(item, cx, cy);
            // The item's tile kind may have loaded another level under the scan.
            if (gFramePassesAborted) return;
            item->facing = a;
            item->aim = a;
            snapCritterHeadings(item);
            if (!item->deathHandler) item->deathHandler = itemDeathHandler;
            item->mapObjectId = tile.item;
            tile.item = 0;

            if (tile.triggerId == kGiveKeyMarkerKind) {
                // The marker is this item's key, had or not: left on the tile, a spawn beside it
                // would take it later and a second key would open the door.
                tile.triggerId = 0;
                if (Critter* key = spawnCritter(kAutoKeyFile)) {
                    placeCritterXY(key, cx, cy);
                    if (gFramePassesAborted) return;
                    attachCarriedItem(item, key);
                }
            }
        }
    }
}
