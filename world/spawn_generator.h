// The source kinds: tiles that fire their group when a critter walks on them (1-3, 21-23), the
// spawn generators that fill a room a few spawns at a time (30-37), and the static-object death
// sources (40-42). All are TriggerHandlers.
#pragma once

#include <cstdint>

#include "engine/vec.h"

struct Critter;

// The running spawn generator (one instance; all zero while none runs).
struct SpawnGenerator {
    int32_t candidateCount;  // valid entries of gGeneratorCandidates
    uint8_t bActive;
    uint16_t sourceId;       // kind of the generator tile that started it
    uint8_t group;
    int32_t spawned;         // live critters it spawned
    int32_t limit;           // at most this many of its spawns alive at once
    int32_t giveKeyCount;    // give-key tiles of its group still to hand out
};
extern SpawnGenerator gSpawnGenerator;

inline constexpr uint16_t kKindGiveKey = 985;
// Kinds a generator takes as its spawn tiles. The tentacles and bosses lie above and never count.
inline constexpr uint16_t kFirstGeneratorSpawnKind = 95;
inline constexpr uint16_t kLastGeneratorSpawnKind = 160;

// Level load: no generator runs and no candidate is left.
void clearSpawnGenerator();

// Appends a candidate; false (and nothing kept) once the list of gGeneratorCandidates is full.
bool addGeneratorCandidate(Fixed x, Fixed y, Fixed z);
// Copies entry index to out (when not null), moves the later entries down and lowers the count.
// False, with nothing changed, for an index outside the list.
bool removeGeneratorCandidate(Vec3* out, int32_t index);

// Starts the generator of kind id on its group: only the avatar starts one, and a second one
// starts over. Fires up to `limit` spawn tiles at once; the rest wait for the deaths.
void fireSpawnGenerator(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event,
                        int32_t limit);
// Critter death calls this after a generator spawn of its group died (its spawned count already
// lowered): schedules one more spawn tile, or ends the generator and opens every door when the
// list runs dry.
void refillSpawnGenerator();
// Timed: fires the spawn tile (tileX, tileY) for the player when it still holds a target kind of
// the generator's group, then clears the tile.
void fireGeneratorTile(void* player, uint32_t tileX, uint32_t tileY);

void triggerAvatarSingleUse(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event);
void triggerNpcSingleUse(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event);
void triggerAnythingSingleUse(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event);
void triggerAvatarPersistent(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event);
void triggerNpcPersistent(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event);
void triggerAnythingPersistent(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event);
// Kinds 30-37: a generator of limit id - 29.
void triggerSpawnGenerator(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event);
void triggerStaticDeath(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event);
void triggerStaticDeathKey(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event);
void triggerStaticDeathKeyFire(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event);
