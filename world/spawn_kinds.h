// The spawn kinds: target kinds that put critters into the level when their group fires (95-156,
// 190-196) and the pickup spawns (300-305). Each is a TriggerHandler that acts on a group firing
// (event 4) only.
#pragma once

#include <cstdint>

struct Critter;

// Per trigger group: the Room Count Ghost's death counter.
struct RoomCounter {
    uint32_t count;     // room ghost deaths since the counter was set
    uint32_t target;    // 8: the group fires at the fourth death (target - 4)
    uint8_t fireGroup;  // the group fired then
};
extern RoomCounter gRoomCounters[256];

// A critter from the definition file, facing a random whole degree, of the group, marked as a
// trigger spawn and standing on the corner point (tileX, tileY). Null when the file gives none.
Critter* spawnCritterAtTile(uint8_t group, int32_t tileX, int32_t tileY, const char* file);

// The handler of a plain spawn kind: spawns the file its kind names. The kinds with scripts of
// their own have handlers below.
void triggerSpawnCritter(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event);
void triggerRoomCountGhost(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event);
void triggerSpawnWhiteRabbit(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event);
void triggerSpawnCheshireCat(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event);
void triggerSpawnTweedle(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event);
void triggerSpawnRandomCard(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event);
void triggerSpawnBottomDweller(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event);
void triggerSpawnTentacle(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event);

// The file a plain spawn kind spawns (data/...), or null for ids that are not one.
const char* spawnKindFile(uint16_t id);
