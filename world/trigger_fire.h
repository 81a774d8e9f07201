// Firing trigger kinds over the map: a whole group of target tiles, or the one kind on a tile.
// Events: 1 a critter entered the tile, 3 a timed re-fire, 4 a group fired, 5 a death.
#pragma once

struct Critter;

void fireTriggerGroup(int group, Critter* critter, int event);
void fireTriggerAt(int x, int y, Critter* critter, int event);

// Redirects for tests: while one is set, the matching fire function hands its arguments to it
// and does nothing else. Every implementation of the two functions above must honour them.
using FireTriggerGroupHook = void (*)(int group, Critter* critter, int event);
using FireTriggerAtHook = void (*)(int x, int y, Critter* critter, int event);
extern FireTriggerGroupHook gFireTriggerGroupHook;
extern FireTriggerAtHook gFireTriggerAtHook;
