// What the behaviours call in parts of the game built beside them: critter drawing's facing and
// aiming, the spell input's casting flag and conversations. Each has a
// stand-in in ai_seams_stub.cpp until its owner defines the real one.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

struct Critter;

// critter drawing: the body turns toward point (facing = -pi/4 minus the angle toward it).
Critter* faceCritterToward(Critter* critter, Vec3 point);
// The same angle as the aim of the upper layer (true), or as the facing without one (false).
bool aimCritterAt(Critter* critter, Vec3 point);

// spell input: set while the player casts.
extern uint8_t gCasting;

// conversations: opens the conversation file (a name under the language's folder).
void startConversation(const char* file);
