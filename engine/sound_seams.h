// What the sound layer reads from parts of the game built elsewhere: the game clock of the
// per-frame function, the effects level of the device settings and the player's position.
#pragma once

#include <cstdint>

#include "engine/vec.h"

extern int32_t gGameClock;      // game ms; stands still outside play
extern int32_t gEffectsVolume;  // 0..13, 13 at start

// The player's position; false while there is no player (the camera focus stands in).
bool soundPlayerPosition(Vec3& out);
