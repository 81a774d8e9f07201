// Kinds that change the level itself when their group fires: the teleport destination, pit and
// wall traps, destroy-item, the door lock, the two portal sides and the wall switches. Their
// handlers are declared with the kind table (world/trigger_kinds.h); here are the pieces the
// other scripted kinds share.
#pragma once

#include <cstdint>

struct Critter;
struct MapTile;

// The definition of a kind's TriggerHandler (world/trigger_registry.h) in the scripted kinds'
// files; most kinds use only some of the arguments.
#define ZQ_KIND_HANDLER(name)                                                                      \
    void name([[maybe_unused]] uint16_t id, [[maybe_unused]] uint8_t group, [[maybe_unused]] int32_t tileX, \
              [[maybe_unused]] int32_t tileY, [[maybe_unused]] Critter* who, [[maybe_unused]] int32_t event)

// Moving walls stop at this height; a switch turns over there.
inline constexpr uint8_t kTrapWallTop = 25;
// A moving wall takes its next step after this many game milliseconds.
inline constexpr int32_t kTrapWallStepMs = 100;
inline constexpr const char* kDoorSound = "data/Sounds/SoundEffects/door_open_close";

// Tile (x, y) of gWorld, or null while there is no world or the point lies off the map.
MapTile* kindTile(int32_t tileX, int32_t tileY);
// The first live critter whose spawn tile is (tileX, tileY): the item or door a kind acts on.
Critter* firstCritterSpawnedOn(int32_t tileX, int32_t tileY);

// fireTriggerGroupAndConsume for the scripts that fire a fixed group. A map that puts such a
// script inside the group it fires (or two scripts into each other's groups) would fire round
// for ever; past kMaxScriptFiringDepth nested script firings the innermost is dropped. False then.
inline constexpr int kMaxScriptFiringDepth = 8;
bool fireScriptGroup(uint16_t sourceId, uint8_t group, Critter* who, int32_t event);

// The portal sequence, as the timed queue runs it: the avatar vanishes, then reappears on the
// Side-B tile of the group. object is the avatar; group and the Side-A tile (x * 256 + y) ride
// along so that a group without a Side-B tile brings the avatar back where it left.
void portalDepart(void* avatar, uint32_t group, uint32_t sideATile);
void portalArrive(void* avatar, uint32_t group, uint32_t sideATile);
