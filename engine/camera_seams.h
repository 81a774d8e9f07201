// What the camera reads from the heads-up display's spell input (ui/spell_input.cpp) and the world
// map (ui/world_map.cpp).
#pragma once

#include <cstdint>

extern uint8_t gCasting;        // the cast ring is up
extern uint8_t gMapButtonHeld;  // the world-map button is held
