// Firing trigger kinds over the map: a whole group of target tiles, or the one kind on a tile.
// Events: 1 a critter entered the tile, 3 a timed re-fire, 4 a group fired, 5 a death (see
// TriggerEvent in world/trigger_registry.h). Every walk over the grid is x-major (x outer, y inner,
// both ascending), so the order handlers run in is fixed.
#pragma once

#include <cstdint>

struct Critter;
struct World;

// Calls the kind of tile (x, y), source or target, with the tile's group. Tiles without a kind,
// with an unknown kind or outside the map do nothing.
void fireTileTrigger(World& world, int x, int y, Critter* critter, int event);
// fireTileTrigger on gWorld. A critter entering a tile (event 1) reaches only a source kind:
// targets answer to their group alone.
void fireTriggerAt(int x, int y, Critter* critter, int event);
// Calls every target kind with a handler on the tiles of the group. Reads each tile as the walk
// reaches it, so a handler that changes tiles ahead changes what the walk sees.
void fireTriggerGroup(int group, Critter* critter, int event);
// fireTriggerGroup, and each visited tile of the group whose kind is sourceId loses its kind and
// group (a single-use source removes itself and its siblings). Unknown kinds stay.
void fireTriggerGroupAndConsume(uint16_t sourceId, uint8_t group, Critter* critter, int event);

// Kind and group of every tile with this kind and group become 0.
void clearTriggerTiles(uint16_t id, uint8_t group);
// The kind of every tile with this kind and group becomes 0; the group stays.
void clearTriggerIds(uint16_t id, uint8_t group);
// The first such tile; the outputs are left alone when there is none. False then.
bool findTriggerTile(uint16_t id, uint8_t group, Critter* critter, int32_t* outX, int32_t* outY);
// Queues count re-fires of every target tile of the group at firstDelay, firstDelay + interval,
// ... milliseconds.
void scheduleGroupRefires(int32_t count, int32_t interval, int32_t firstDelay, Critter* critter, uint8_t group);

// Makes the timed event queue's due re-fires fire here: a group or a tile, with no critter, as
// event 3.
void installTimedTriggerRefires();

// Redirects for tests: while one is set, the matching fire function hands its arguments to it
// and does nothing else. Every implementation of the two functions above must honour them.
using FireTriggerGroupHook = void (*)(int group, Critter* critter, int event);
using FireTriggerAtHook = void (*)(int x, int y, Critter* critter, int event);
extern FireTriggerGroupHook gFireTriggerGroupHook;
extern FireTriggerAtHook gFireTriggerAtHook;
