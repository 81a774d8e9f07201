// Traps, portals, doors and switches. Moving walls animate by re-firing their own tile every
// 100 ms until they reach their end height, and the 3 x 3 square around the tile is prepared again
// after every step so the wall and its neighbours' faces follow.
#include "world/trap_kinds.h"

#include <algorithm>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/damage.h"
#include "critters/projectiles.h"
#include "engine/sound.h"
#include "critters/movement.h"
#include "engine/globals.h"
#include "world/level_services.h"
#include "engine/timed_events.h"
#include "world/trigger_fire.h"
#include "world/trigger_kinds.h"
#include "world/world.h"

namespace {

constexpr uint8_t kWallTrapFastStep = 3;
constexpr uint16_t kKindPortalSideB = 255;
constexpr uint16_t kKindWallSwitchUp = 256;
constexpr uint16_t kKindWallSwitchDown = 257;
constexpr int32_t kPortalDepartDelayMs = 100;
constexpr int32_t kPortalTravelMs = 1500;
constexpr int32_t kPortalFadeSteps = 4;
constexpr int32_t kPortalFadeStepMs = 100;
constexpr Fixed kPortalFadeStep = 0.25_fx;
constexpr const char* kDustEffect = "data/dynamic/blood_dust.txt";
constexpr const char* kTeleportEffect = "data/dynamic/teleport2.txt";

void playDoorSound() { playSoundVariant(gCameraFocus, kDoorSound); }

void rebuildAround(int32_t x, int32_t y) {
    if (gWorld) rebuildTileArea(*gWorld, x, y, 1);
}

void refireLater(int32_t x, int32_t y) { scheduleTileTrigger(x, y, kTrapWallStepMs); }

// One step of a wall trap going up by step; the wall never climbs past the top by this step, and a
// wall already above it stays where it is.
void raiseTrapWall(int32_t x, int32_t y, uint8_t step) {
    MapTile* t = kindTile(x, y);
    if (!t) return;
    if (t->wallHeight == 0) playDoorSound();
    if (t->wallHeight < kTrapWallTop) {
        t->wallHeight = static_cast<uint8_t>(std::min<int>(t->wallHeight + step, kTrapWallTop));
    } else if (step == 1 && t->wallHeight < 255) {
        // The slow trap keeps adding one to a wall above the top; a byte at 255 stays there.
        t->wallHeight += 1;
    }
    rebuildAround(x, y);
    if (t->wallHeight < kTrapWallTop) refireLater(x, y);
}

void lowerTrapWall(int32_t x, int32_t y, uint8_t step) {
    MapTile* t = kindTile(x, y);
    if (!t) return;
    if (t->wallHeight == kTrapWallTop) playDoorSound();
    t->wallHeight = static_cast<uint8_t>(std::max<int>(t->wallHeight - step, 0));
    rebuildAround(x, y);
    if (t->wallHeight > 0) refireLater(x, y);
}

void addToBothLayers(Critter* cr, Fixed delta) {
    for (SpriteLayer* layer : {&cr->lowerLayer, &cr->upperLayer}) {
        layer->alpha += delta;
        layer->tint += delta;
    }
}

void setBothLayers(Critter* cr, Fixed value) {
    for (SpriteLayer* layer : {&cr->lowerLayer, &cr->upperLayer}) {
        layer->alpha = value;
        layer->tint = value;
    }
}

void teleportEffectAt(Critter* cr) {
    const Fixed radius = cr->def ? cr->def->diameter * 2_fx : fixedZero;
    explodeAtCritter(cr, radius, fixedZero, fixedZero, kTeleportEffect);
}

// Timed: stepsLeft more quarter steps of the fade; after the last the layers are fully out.
void portalFadeOutStep(void* object, uint32_t stepsLeft, uint32_t) {
    auto* cr = static_cast<Critter*>(object);
    if (!cr) return;
    addToBothLayers(cr, -kPortalFadeStep);
    if (stepsLeft <= 1) {
        setBothLayers(cr, fixedZero);
        return;
    }
    scheduleCallback(portalFadeOutStep, cr, stepsLeft - 1, 0, kPortalFadeStepMs);
}

// Timed: the same fade back in; the avatar can be touched again once it is whole.
void portalFadeInStep(void* object, uint32_t stepsLeft, uint32_t) {
    auto* cr = static_cast<Critter*>(object);
    if (!cr) return;
    addToBothLayers(cr, kPortalFadeStep);
    if (stepsLeft <= 1) {
        setBothLayers(cr, fixedOne);
        cr->bEthereal = 0;
        cr->bInvulnerable = 0;
        return;
    }
    scheduleCallback(portalFadeInStep, cr, stepsLeft - 1, 0, kPortalFadeStepMs);
}

}  // namespace

MapTile* kindTile(int32_t tileX, int32_t tileY) {
    if (!gWorld || !gWorld->tiles || !isInsideMap(tileX, tileY)) return nullptr;
    return &gWorld->rows[tileX][tileY];
}

bool fireScriptGroup(uint16_t sourceId, uint8_t group, Critter* who, int32_t event) {
    static int depth = 0;
    if (depth >= kMaxScriptFiringDepth) return false;
    struct Nested {
        Nested() { ++depth; }
        ~Nested() { --depth; }
    } nested;
    fireTriggerGroupAndConsume(sourceId, group, who, event);
    return true;
}

Critter* firstCritterSpawnedOn(int32_t tileX, int32_t tileY) {
    for (Critter* cr = gLiveCritterList; cr; cr = cr->next)
        if (cr->spawnTileX == tileX && cr->spawnTileY == tileY) return cr;
    return nullptr;
}

void portalDepart(void* avatar, uint32_t group, uint32_t sideATile) {
    auto* cr = static_cast<Critter*>(avatar);
    if (!cr) return;
    portalFadeOutStep(cr, kPortalFadeSteps, 0);
    cr->steerVelocity = vec3Zero();
    teleportEffectAt(cr);
    scheduleCallback(portalArrive, cr, group, sideATile, kPortalTravelMs);
}

void portalArrive(void* avatar, uint32_t group, uint32_t sideATile) {
    auto* cr = static_cast<Critter*>(avatar);
    if (!cr) return;
    // Without a Side-B tile in the group the avatar comes back out where it went in.
    int32_t x = static_cast<int32_t>(sideATile / kMapSize);
    int32_t y = static_cast<int32_t>(sideATile % kMapSize);
    findTriggerTile(kKindPortalSideB, static_cast<uint8_t>(group), cr, &x, &y);
    const Fixed cx = fixedFromInt(x) - 0.5_fx;
    const Fixed cy = fixedFromInt(y) - 0.5_fx;
    setCritterPositionXY(cr, cx, cy);
    portalFadeInStep(cr, kPortalFadeSteps, 0);
    teleportEffectAt(cr);
    if (cr->companion) setCritterPositionXY(cr->companion, cx, cy);
}

ZQ_KIND_HANDLER(triggerTeleportDestination) {
    if (who && who == gPlayer) setCritterPositionXY(who, fixedFromInt(tileX), fixedFromInt(tileY));
}

ZQ_KIND_HANDLER(triggerPitTrap) {
    if (MapTile* t = kindTile(tileX, tileY)) {
        t->floorHeight = 0;
        rebuildAround(tileX, tileY);
    }
}

ZQ_KIND_HANDLER(triggerWallTrapUp) { raiseTrapWall(tileX, tileY, 1); }
ZQ_KIND_HANDLER(triggerWallTrapDown) { lowerTrapWall(tileX, tileY, 1); }
ZQ_KIND_HANDLER(triggerFastWallTrapUp) { raiseTrapWall(tileX, tileY, kWallTrapFastStep); }
ZQ_KIND_HANDLER(triggerFastWallTrapDown) { lowerTrapWall(tileX, tileY, kWallTrapFastStep); }

ZQ_KIND_HANDLER(triggerDestroyItem) {
    if (event == kTriggerDeath) return;
    if (Critter* item = firstCritterSpawnedOn(tileX, tileY)) {
        const Fixed radius = item->def ? item->def->diameter : fixedZero;
        explodeAtCritter(item, radius, fixedZero, fixedZero, kDustEffect);
        killCritter(item, nullptr);
    } else if (MapTile* t = kindTile(tileX, tileY)) {
        t->item = 0;  // not spawned yet: it never will be
    }
}

ZQ_KIND_HANDLER(triggerLockDoor) {
    if (event == kTriggerDeath) return;
    if (Critter* door = firstCritterSpawnedOn(tileX, tileY)) door->doorState = std::min(door->doorState + 1, 2);
}

ZQ_KIND_HANDLER(triggerPortalSideA) {
    if (!who || who != gPlayer) return;
    MapTile* t = kindTile(tileX, tileY);
    if (!t) return;
    who->bEthereal = 1;
    who->bInvulnerable = 1;
    t->triggerId = 0;
    scheduleCallback(portalDepart, who, group, static_cast<uint32_t>(mapTileIndex(tileX, tileY)),
                     kPortalDepartDelayMs);
}

// Side B is only the place Side A sends the avatar to.
ZQ_KIND_HANDLER(triggerPortalSideB) {}

ZQ_KIND_HANDLER(triggerWallSwitchUp) {
    MapTile* t = kindTile(tileX, tileY);
    if (!t) return;
    if (t->wallHeight == 0) {
        playDoorSound();
        gWorldRebuildRequest = 1;
    }
    if (t->ceilingSet == 0) t->ceilingSet = t->floorSet;
    if (t->wallHeight < 255) t->wallHeight += 1;
    rebuildAround(tileX, tileY);
    if (t->wallHeight >= kTrapWallTop) {
        t->triggerId = kKindWallSwitchDown;
        return;
    }
    refireLater(tileX, tileY);
}

ZQ_KIND_HANDLER(triggerWallSwitchDown) {
    MapTile* t = kindTile(tileX, tileY);
    if (!t) return;
    if (t->wallHeight == kTrapWallTop) playDoorSound();
    if (t->wallHeight > 0) t->wallHeight -= 1;
    if (t->wallHeight == 0) gWorldRebuildRequest = 1;
    rebuildAround(tileX, tileY);
    if (t->wallHeight == 0) {
        t->triggerId = kKindWallSwitchUp;
        return;
    }
    refireLater(tileX, tileY);
}
