// What the camera and the light list read from parts of the game written elsewhere: the player's
// position and the spell-input and world-map buttons. The stand-ins in camera_seams_stub.cpp are
// weak, so the owners' definitions replace them at link time.
#pragma once

#include <cstdint>

#include "engine/vec.h"

// Owned by the heads-up display's spell input.
extern uint8_t gCasting;        // the cast ring is up
extern uint8_t gMapButtonHeld;  // the world-map button is held

// The avatar's position, or null when there is no player.
const Vec3* playerPosition();
