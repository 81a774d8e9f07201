// What the camera reads from the heads-up display's spell input and the world map. The stand-ins
// in camera_seams_stub.cpp are weak, so the owners' definitions replace them at link time.
#pragma once

#include <cstdint>

extern uint8_t gCasting;        // the cast ring is up
extern uint8_t gMapButtonHeld;  // the world-map button is held
