// One-off scripts written for particular levels: the gatekeeper's gate, the spirit coaches, the
// force-field generators, the toy soldiers, Billy Bob's key, Jerry; and the camera pull.
#include "world/unique_kinds.h"

#include <cstring>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/damage.h"
#include "engine/sound.h"
#include "engine/globals.h"
#include "world/level_services.h"
#include "world/spawn_kinds.h"
#include "engine/timed_events.h"
#include "world/trap_kinds.h"
#include "world/trigger_fire.h"
#include "world/trigger_kind_services.h"
#include "world/trigger_kinds.h"
#include "world/world.h"
#include "engine/camera.h"

namespace {

constexpr int32_t kCameraPullHoldMs = 1500;
constexpr int32_t kFadeStepMs = 100;
constexpr Fixed kFadeStep = 0.25_fx;
constexpr int32_t kCoachKeysNeeded = 4;
constexpr int32_t kGatekeeperKeysNeeded = 4;
constexpr uint8_t kGateGroup = 100;
constexpr uint8_t kCollectibleAutoKey = 4;
constexpr uint8_t kBossGroup = 200;
constexpr uint8_t kCyberReindeerGroup = 203;
constexpr uint8_t kPlanetXGateGroup = 29;
constexpr uint8_t kBillyBobGroup = 51;
constexpr uint16_t kKindGatekeeperCheck = 904;

// Points at the live count, so a caller can change it in place; null while there is no player.
int32_t* avatarKeys() { return gPlayer ? &gPlayer->keysHeld : nullptr; }

void playGeneratorsDown() {
    if (gPlayer) playSoundVariant(gPlayer->myPos, kGeneratorsDownSound);
}

void spawnOnGroupFired(int32_t event, uint8_t group, int32_t x, int32_t y, const char* file,
                       DeathHandler onDeath = nullptr) {
    // Entering, re-fire and death events spawn nothing. The critter's deathHandler is replaced
    // only when the spawn succeeded and the kind supplies one.
    if (event != kTriggerGroupFired) return;
    Critter* cr = spawnCritterAtTile(group, x, y, file);
    if (cr && onDeath) cr->deathHandler = onDeath;
}

// The rule of the key checks 909 and 912-918: no key held fires the group with event 7, enough
// keys with event 6; true when it fired on completion.
bool checkKeys(Critter* who, uint8_t fireGroup, int32_t needed) {
    // The null test matters while gPlayer is null too, because a null who would then compare equal
    // to it.
    if (!who || who != gPlayer) return false;
    const int32_t keys = who->keysHeld;
    if (keys <= 0) {
        fireScriptGroup(0, fireGroup, gPlayer, kTriggerKeyCountZero);
        return false;
    }
    // A partial count fires nothing. With needed at 4, zero keys send event 7, one to three send
    // nothing, and four or more send event 6. The keys are not used up here, so a caller that
    // wants a fresh count must reset it.
    if (keys < needed) return false;
    fireScriptGroup(0, fireGroup, gPlayer, kTriggerKeyCheckDone);
    return true;
}

// A generator check completed: it goes for good, so it cannot lock the force field again.
void generatorCheck(uint16_t id, uint8_t group, Critter* who, int32_t needed) {
    if (!checkKeys(who, group, needed)) return;
    playGeneratorsDown();
    clearTriggerTiles(id, group);
    // Resets the count for the next check. Were this check's tile still in place, a further call
    // with zero keys would send event 7 to the group.
    if (gPlayer) gPlayer->keysHeld = 0;
}

// The static-object death kinds act on the events that a death, a group or a re-fire bring.
bool isStaticDeathEvent(int32_t event) {
    // Leaves out entering and both key check results, so walking over the tile or a check firing
    // the same group does not count as a death.
    return event == kTriggerRoomCount || event == kTriggerRefire || event == kTriggerGroupFired ||
           event == kTriggerDeath;
}

// The lock kinds act on the door that was spawned on their tile.
void setLock(int32_t x, int32_t y, int32_t event, int32_t whenDone, int32_t whenNone) {
    if (event == kTriggerDeath) return;
    Critter* door = firstCritterSpawnedOn(x, y);
    if (!door) return;
    if (event == kTriggerKeyCheckDone) door->doorState = whenDone;
    else if (event == kTriggerKeyCountZero) door->doorState = whenNone;
}

}  // namespace

void coachDeath(Critter* critter, int32_t) {
    int32_t* keys = avatarKeys();
    if (!keys) return;
    *keys += 1;
    // The death is counted even when critter is null, but the conversation and the key need a
    // critter, since the key appears at the position where it died.
    if (*keys < kCoachKeysNeeded || !critter) return;
    triggerKindServices().startConversation("1_3_CH_Kahuna2.txt");
    spawnCritterAtTile(0, fixedToInt(critter->myPos.x), fixedToInt(critter->myPos.y), kAutoKeyFile);
}

void cyberReindeerTransitionDeath(Critter*, int32_t) {
    fireScriptGroup(0, kCyberReindeerGroup, gPlayer, kTriggerGroupFired);
}

void billyBobKeyDeath(Critter*, int32_t) {
    fireScriptGroup(0, kBillyBobGroup, nullptr, kTriggerGroupFired);
}

// Each call takes one step and queues the next, with the progress held in the layers themselves. A
// lower layer starting at alpha 1.0 goes 0.75, 0.5, 0.25, 0 in four calls, the first immediate and
// the others 100 ms apart.
void fadeOutGatekeeper(void* object, uint32_t, uint32_t) {
    auto* cr = static_cast<Critter*>(object);
    if (!cr) return;
    for (SpriteLayer* layer : {&cr->lowerLayer, &cr->upperLayer}) {
        layer->alpha -= kFadeStep;
        layer->tint -= kFadeStep;
    }
    // The lower layer alone decides when the fade ends.
    if (cr->lowerLayer.alpha > fixedZero) {
        scheduleCallback(fadeOutGatekeeper, cr, 0, 0, kFadeStepMs);
        return;
    }
    // A start value that is not a multiple of 0.25 ends below zero, and the upper layer may differ
    // from the lower, so both are set to exactly zero.
    for (SpriteLayer* layer : {&cr->lowerLayer, &cr->upperLayer}) layer->alpha = layer->tint = fixedZero;
    cr->bEthereal = 1;
}

// Tests neither the event nor who, so each call moves the target and restarts the 1500 ms hold.
// The target lies half a unit below the tile's coordinates: tile 10 gives 9.5.
ZQ_KIND_HANDLER(triggerCameraPull) {
    gCameraPullX = fixedFromInt(tileX) - 0.5_fx;
    gCameraPullY = fixedFromInt(tileY) - 0.5_fx;
    gCameraPullMs = kCameraPullHoldMs;
    gCameraPullState = 1;
}

ZQ_KIND_HANDLER(triggerSpawnStaticToySoldier) {
    spawnOnGroupFired(event, group, tileX, tileY, "data/dynamic/XMas/static_toysoldier.txt");
}
ZQ_KIND_HANDLER(triggerSpawnCyberReindeer) {
    spawnOnGroupFired(event, group, tileX, tileY, "data/dynamic/cyber_reindeer.txt", cyberReindeerTransitionDeath);
}
ZQ_KIND_HANDLER(triggerSpawnGatekeeperKey) {
    spawnOnGroupFired(event, group, tileX, tileY, "data/static/284 - key.txt");
}
// Both coach kinds attach coachDeath, so their deaths add to one shared count.
ZQ_KIND_HANDLER(triggerSpawnStageCoach1) {
    spawnOnGroupFired(event, group, tileX, tileY, "data/static/43 - spirit_coach1.txt", coachDeath);
}
ZQ_KIND_HANDLER(triggerSpawnStageCoach2) {
    spawnOnGroupFired(event, group, tileX, tileY, "data/static/60 - spirit_coach2.txt", coachDeath);
}
ZQ_KIND_HANDLER(triggerSpawnNonCombatRabbit) {
    spawnOnGroupFired(event, group, tileX, tileY, "data/dynamic/Wonderland/white_rabbit_NC.txt");
}
ZQ_KIND_HANDLER(triggerSpawnCaterpillarBoss) {
    spawnOnGroupFired(event, group, tileX, tileY, "data/Dynamic/Wonderland/caterpillar_boss.txt");
}
ZQ_KIND_HANDLER(triggerSpawnJerry) {
    spawnOnGroupFired(event, group, tileX, tileY, "data/Dynamic/XMas/jerry_NC.txt");
}
ZQ_KIND_HANDLER(triggerSpawnBillyBobKey) {
    spawnOnGroupFired(event, group, tileX, tileY, kAutoKeyFile, billyBobKeyDeath);
}

ZQ_KIND_HANDLER(triggerFireGroup203) {
    fireScriptGroup(0, kCyberReindeerGroup, gPlayer, kTriggerGroupFired);
}
ZQ_KIND_HANDLER(triggerFireGroup29) {
    fireScriptGroup(0, kPlanetXGateGroup, nullptr, kTriggerGroupFired);
}

// Does not use checkKeys: with fewer than four keys nothing happens and no event 7 is sent. The
// keys stay with the player; triggerClearGatekeeperCount is what zeroes them.
ZQ_KIND_HANDLER(triggerGatekeeperKeyCheck) {
    if (!who || who != gPlayer || who->keysHeld < kGatekeeperKeysNeeded) return;
    triggerKindServices().startConversation("1_2_CH_Gatekeeper2.txt");
    // The gate's blockers go with the check itself.
    for (uint16_t kind : {kKindBlockMovement, kKindBlockAll, kKindGatekeeperCheck}) clearTriggerTiles(kind, kGateGroup);
    for (Critter* cr = gLiveCritterList; cr;) {
        Critter* next = cr->next;  // a kill may change the list around cr
        // Matches by a part of the definition's name, so a path in front of the file name does not
        // matter. This call makes the first fade step at once.
        if (cr->def && cr->def->name && std::strstr(cr->def->name, "gatekeeper.txt")) fadeOutGatekeeper(cr, 0, 0);
        if (cr->def && cr->def->auto_key == kCollectibleAutoKey) killCritter(cr, nullptr);
        cr = next;
    }
}

// With triggerCoachKeyCheck firing this tile's group, zero keys set doorState to 1 and four set it
// to 2. The force field kind below uses 0 and 1 for the same two results.
ZQ_KIND_HANDLER(triggerKeyCheckLock) { setLock(tileX, tileY, event, 2, 1); }
ZQ_KIND_HANDLER(triggerForceFieldLock) { setLock(tileX, tileY, event, 1, 0); }

// Fires the fixed group 200 whatever group the tile has. The tile and the keys stay, so a later
// call can fire it again.
ZQ_KIND_HANDLER(triggerCoachKeyCheck) { checkKeys(who, kBossGroup, 4); }
ZQ_KIND_HANDLER(triggerOneThingKeyCheck) { checkKeys(who, kBossGroup, 1); }
ZQ_KIND_HANDLER(triggerGeneratorKeyCheck1) { generatorCheck(id, group, who, 1); }
ZQ_KIND_HANDLER(triggerGeneratorKeyCheck4) { generatorCheck(id, group, who, 4); }
ZQ_KIND_HANDLER(triggerGeneratorKeyCheck2) { generatorCheck(id, group, who, 2); }
// Unlike the two checks on group 200, this one fires the tile's own group; unlike the generator
// checks, it leaves its tile and the keys in place.
ZQ_KIND_HANDLER(triggerToySoldierKeyCheck) { checkKeys(who, group, 2); }

ZQ_KIND_HANDLER(triggerClearGatekeeperCount) {
    if (!who || who != gPlayer) return;
    who->keysHeld = 0;
    // The tile removes itself along with its kind in the group, so keys collected later are not
    // wiped by another pass.
    clearTriggerTiles(id, group);
}

ZQ_KIND_HANDLER(triggerStaticDeathSound) {
    if (!isStaticDeathEvent(event) || !gPlayer) return;
    // These deaths raise the same keysHeld that the key checks read, so a destroyed object counts
    // as a key.
    gPlayer->keysHeld += 1;
    playGeneratorsDown();
}

ZQ_KIND_HANDLER(triggerStaticDeathSoundAtFour) {
    if (!isStaticDeathEvent(event) || !gPlayer) return;
    gPlayer->keysHeld += 1;
    // Tests for equality, so the sound plays on the step from 3 to 4 and stays silent from 4 to 5.
    if (gPlayer->keysHeld == 4) playGeneratorsDown();
}

ZQ_KIND_HANDLER(triggerStaticDeathSoundFire) {
    // No player is needed here, unlike in the two kinds above: the group fires anyway, and only
    // the count and the sound are skipped.
    if (!isStaticDeathEvent(event)) return;
    if (gPlayer) gPlayer->keysHeld += 1;
    fireScriptGroup(id, group, who, kTriggerGroupFired);
    playGeneratorsDown();
}
