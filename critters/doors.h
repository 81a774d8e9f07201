// Doors and force fields: critters whose movement behaviour opens, shuts, locks or removes them.
// A hinged door swings open away from the player and blocks the map cell beside it while shut; a
// sliding door slides 1.5 tiles aside while released; a force field goes once the player holds
// enough keys. doorState (0 normal, 1 locked, 2 released) is written by the door lock triggers.
#pragma once

#include <cstdint>

#include "engine/critter_def.h"

struct Critter;

// Map trigger kinds the doors write and read.
inline constexpr uint16_t kKindHingeDoorLock = 988;  // "Hinge Door Lock (2 way)" on the door's own cell

// How often the player has pushed against locked hinged doors, and the game clock of the last
// push counted; shared by all hinged doors, so several in one round count once.
extern int32_t gDoorKnockCount;
extern uint32_t gDoorKnockTime;

// The cell beside the door's spawn cell that its sprite covers (by the signs of the current lower
// animation's centerx, else centery) gets "block all" (83, group 255) while the door is
// non-moveable, else trigger 0 and group 0. A sprite centred on the door blocks nothing.
void setDoorTiles(Critter* door);
// Shut and immovable, facing 0, its cell blocked; aiState[id] = 1.
void closeDoor(Critter* door, AiId id);

void ai_door_hinge(Critter* critter);       // 29
void ai_door_slide(Critter* critter);       // 30
void ai_forcefield_1key(Critter* critter);  // 31
void ai_forcefield_2key(Critter* critter);  // 32
void ai_forcefield_4key(Critter* critter);  // 33
