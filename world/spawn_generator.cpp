/*
 * Runs a spawn generator over the level's trigger tiles and holds the small handlers that pass a
 * trigger on to its group. When the avatar sets a generator off, the map is scanned for spawn
 * tiles of its group, a first batch is fired at random, and the rest wait in gGeneratorCandidates.
 * Each call of refillSpawnGenerator then draws one more and schedules fireGeneratorTile for it.
 * All of this shares the one gSpawnGenerator, so starting another generator replaces the run
 * before it.
 */
#include "world/spawn_generator.h"

#include <algorithm>
#include <cstring>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "engine/critter_def.h"
#include "engine/globals.h"
#include "engine/random.h"
#include "engine/timed_events.h"
#include "world/trigger_fire.h"
#include "world/trigger_registry.h"
#include "world/world.h"

SpawnGenerator gSpawnGenerator{};

namespace {

MapTile* mapTile(int32_t x, int32_t y) {
    // Callers have to test for null, which stands both for a point off the map and for a level
    // that is not loaded.
    if (!gWorld || !gWorld->tiles || x < 0 || y < 0 || x >= kMapSize || y >= kMapSize) return nullptr;
    return &gWorld->rows[x][y];
}

void clearTile(MapTile& tile) {
    tile.triggerId = 0;
    tile.triggerGroup = 0;
}

bool isAvatar(const Critter* who) { return who && who == gPlayer; }

// Any critter but the avatar that can fight: a harmless one (no attack of either kind) never sets
// off an NPC trigger.
bool isFightingNpc(const Critter* who) {
    return who && who != gPlayer && who->closeAttackAi != kAiNoAttack && who->rangeAttackAi != kAiNoAttack;
}

// The static death handlers below ignore events other than these four.
bool reactsToStaticDeath(int32_t event) {
    return event == kTriggerRoomCount || event == kTriggerRefire || event == kTriggerGroupFired ||
           event == kTriggerDeath;
}

void addKeyToAvatar() {
    if (gPlayer) gPlayer->keysHeld += 1;
}

// Fires the spawn tile for the generator when it still holds a target kind of its group, and
// uses the tile up.
void fireCandidateTile(int32_t x, int32_t y, Critter* player) {
    MapTile* tile = mapTile(x, y);
    if (!tile || tile->triggerGroup != gSpawnGenerator.group) return;
    const TriggerDef* def = getTriggerDef(tile->triggerId);
    // Source kinds are left alone: their handler is not called and their tile is not used up.
    if (!def || def->bSource) return;
    if (def->handler)
        def->handler(def->id, std::min(gSpawnGenerator.group, def->maxGroup), x, y, player, kTriggerGroupFired);
    // Read again: the handler works on the map and may have moved on.
    if (MapTile* after = mapTile(x, y)) clearTile(*after);
}

// Squared distance in tiles, in 64 bits so that far points cannot wrap.
bool isWithin(const Vec3& a, const Vec3& b, int32_t tiles) {
    const int64_t dx = int64_t{a.x.raw} - b.x.raw;
    const int64_t dy = int64_t{a.y.raw} - b.y.raw;
    // Squared raw values carry 32 fraction bits, so the tile limit is shifted to match: 3 tiles
    // become 9 << 32. Height is left out, and a point at exactly the limit is not within it.
    const int64_t limit = int64_t{tiles} * tiles << 32;
    return dx * dx + dy * dy < limit;
}

// The generator has used its last candidate: its doors open for good.
void endGeneratorRun() {
    // Only the flag is dropped. The group has to stay, because the last scheduled
    // fireGeneratorTile still compares its tile with it.
    gSpawnGenerator.bActive = 0;
    gWorldRebuildRequest = 1;
    for (Critter* c = gLiveCritterList; c; c = c->next)
        if (c->def && c->def->isdoor) c->doorState = 2;
}

}  // namespace

void clearSpawnGenerator() {
    gSpawnGenerator = {};
    std::fill(std::begin(gGeneratorCandidates), std::end(gGeneratorCandidates), Vec3{});
}

// Returns false once the array is full. The scan ignores that, so surplus spawn tiles simply stay
// on the map.
bool addGeneratorCandidate(Fixed x, Fixed y, Fixed z) {
    if (gSpawnGenerator.candidateCount < 0) gSpawnGenerator.candidateCount = 0;
    if (gSpawnGenerator.candidateCount >= kGeneratorCandidateCount) return false;
    gGeneratorCandidates[gSpawnGenerator.candidateCount++] = vec3Set(x, y, z);
    return true;
}

bool removeGeneratorCandidate(Vec3* out, int32_t index) {
    const int32_t count = gSpawnGenerator.candidateCount;
    if (index < 0 || index >= count) return false;
    if (out) *out = gGeneratorCandidates[index];
    // Closes the gap and keeps the order: taking index 1 of 4 moves entries 2 and 3 down by one.
    // The old last slot keeps its value but lies beyond the new count.
    std::copy(gGeneratorCandidates + index + 1, gGeneratorCandidates + count, gGeneratorCandidates + index);
    gSpawnGenerator.candidateCount = count - 1;
    return true;
}

// Restarts the shared state, then collects and fires. The generator is marked active before the
// scan, so it stays active when the scan finds no spawn tile.
void fireSpawnGenerator(uint16_t id, uint8_t group, int32_t, int32_t, Critter* who, int32_t, int32_t limit) {
    if (!isAvatar(who)) return;
    SpawnGenerator& gen = gSpawnGenerator;
    gen.candidateCount = 0;
    gen.spawned = 0;
    gen.giveKeyCount = 0;
    gen.bActive = 1;
    gWorldRebuildRequest = 1;
    gen.sourceId = id;
    gen.group = group;
    gen.limit = limit;

    if (!gWorld || !gWorld->tiles) return;
    for (int x = 0; x < kMapSize; ++x) {
        for (int y = 0; y < kMapSize; ++y) {
            MapTile& tile = gWorld->rows[x][y];
            if (tile.triggerGroup != group) continue;
            // Key tiles are only counted here and keep their trigger.
            if (tile.triggerId == kKindGiveKey) {
                gen.giveKeyCount += 1;
            } else if (getTriggerDef(tile.triggerId)) {
                if (tile.triggerId >= kFirstGeneratorSpawnKind && tile.triggerId <= kLastGeneratorSpawnKind)
                    addGeneratorCandidate(fixedFromInt(x), fixedFromInt(y), fixedZero);
                else if (tile.triggerId == id)
                    clearTile(tile);
            }
        }
    }
    if (gen.candidateCount == 0) return;

    const int32_t found = gen.candidateCount;
    // With 5 spawn tiles and a limit of 3, three fire now and two wait for refillSpawnGenerator.
    const int32_t n = std::min(found, limit);
    // The count is tested again each round because handlers run inside the loop and the modulo
    // needs it above zero.
    for (int32_t i = 0; i < n && gen.candidateCount > 0; ++i) {
        Vec3 at;
        removeGeneratorCandidate(&at, gameRand() % gen.candidateCount);
        fireCandidateTile(fixedToInt(at.x), fixedToInt(at.y), gPlayer);
    }
    // Everything found has been fired at once, so nothing is left to refill and the whole state
    // can be reset.
    if (found <= limit) gen = {};
}

// Draws at most one candidate per call.
void refillSpawnGenerator() {
    SpawnGenerator& gen = gSpawnGenerator;
    // A generator whose group had no spawn tiles stays active with nothing to draw: only using up
    // a list ends it (below), so such a group's deaths open no door.
    if (!gen.bActive || gen.spawned >= gen.limit || gen.candidateCount <= 0) return;
    int32_t index = gameRand() % gen.candidateCount;
    // Spawns should not pop up under the avatar's nose: a near pick is drawn again, a very near
    // one once more. Only the first pick is measured.
    if (gPlayer) {
        const Vec3 first = gGeneratorCandidates[index];
        if (isWithin(first, gPlayer->myPos, 3)) {
            // Both draws advance the random sequence, but only the second one counts. The new pick
            // is not measured, so it may be near too, or even the same candidate.
            index = gameRand() % gen.candidateCount;
            index = gameRand() % gen.candidateCount;
        }
        if (isWithin(first, gPlayer->myPos, 2)) index = gameRand() % gen.candidateCount;
    }
    Vec3 at;
    // Taken off the list before it is scheduled, so a later refill cannot draw the same tile while
    // this one is waiting.
    removeGeneratorCandidate(&at, index);
    // The random delay of up to 1,999 spreads the spawns out. The tile may change in the meantime,
    // which is why fireCandidateTile checks its group and kind again.
    scheduleCallback(fireGeneratorTile, gPlayer, static_cast<uint32_t>(fixedToInt(at.x)),
                     static_cast<uint32_t>(fixedToInt(at.y)), gameRand() % 2000);
    // The run ends when the last candidate is drawn, before its delayed tile has fired.
    if (gen.candidateCount == 0) endGeneratorRun();
}

// Has the shape the scheduler calls: the pointer is the player given at scheduling, and the two
// numbers are the tile.
void fireGeneratorTile(void* player, uint32_t tileX, uint32_t tileY) {
    fireCandidateTile(static_cast<int32_t>(tileX), static_cast<int32_t>(tileY), static_cast<Critter*>(player));
}

void triggerAvatarSingleUse(uint16_t, uint8_t group, int32_t, int32_t, Critter* who, int32_t) {
    if (isAvatar(who)) fireTriggerGroupAndConsume(1, group, who, kTriggerGroupFired);
}

void triggerNpcSingleUse(uint16_t, uint8_t group, int32_t, int32_t, Critter* who, int32_t) {
    if (isFightingNpc(who)) fireTriggerGroupAndConsume(2, group, who, kTriggerGroupFired);
}

void triggerAnythingSingleUse(uint16_t, uint8_t group, int32_t, int32_t, Critter* who, int32_t) {
    if (who) fireTriggerGroupAndConsume(3, group, who, kTriggerGroupFired);
}

void triggerAvatarPersistent(uint16_t, uint8_t group, int32_t, int32_t, Critter* who, int32_t) {
    if (isAvatar(who)) fireTriggerGroup(group, who, kTriggerGroupFired);
}

void triggerNpcPersistent(uint16_t, uint8_t group, int32_t, int32_t, Critter* who, int32_t) {
    if (isFightingNpc(who)) fireTriggerGroup(group, who, kTriggerGroupFired);
}

void triggerAnythingPersistent(uint16_t, uint8_t group, int32_t, int32_t, Critter* who, int32_t) {
    if (who) fireTriggerGroup(group, who, kTriggerGroupFired);
}

// The kind number carries the limit: kind 30 allows 1 spawn and kind 33 allows 4.
void triggerSpawnGenerator(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event) {
    fireSpawnGenerator(id, group, tileX, tileY, who, event, id - 29);
}

void triggerStaticDeath(uint16_t, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event) {
    if (!reactsToStaticDeath(event)) return;
    fireTriggerGroupAndConsume(40, group, who, kTriggerGroupFired);
    // Only the trigger kind is removed, after the group has fired; the tile keeps its group
    // number, unlike with clearTile.
    if (MapTile* tile = mapTile(tileX, tileY)) tile->triggerId = 0;
}

// The key goes to the avatar whoever caused the event, and is lost if there is no player.
void triggerStaticDeathKey(uint16_t, uint8_t, int32_t, int32_t, Critter*, int32_t event) {
    if (reactsToStaticDeath(event)) addKeyToAvatar();
}

// Fires the group first and hands out the key afterwards. Its own tile is not cleared here, unlike
// in triggerStaticDeath.
void triggerStaticDeathKeyFire(uint16_t, uint8_t group, int32_t, int32_t, Critter* who, int32_t event) {
    if (!reactsToStaticDeath(event)) return;
    fireTriggerGroupAndConsume(42, group, who, kTriggerGroupFired);
    addKeyToAvatar();
}
