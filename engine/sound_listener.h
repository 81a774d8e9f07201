// What the sound layer reads from the game above it: the player's position, for placing effects.
#pragma once

#include <cstdint>

#include "engine/vec.h"

// The player's position; false while there is no player (the camera focus stands in).
bool soundPlayerPosition(Vec3& out);
