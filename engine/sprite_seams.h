// What the sprite definitions read from parts of the game built elsewhere: whether a loading
// screen is up (set by the loading screens, and by the sprites around an on-demand precache).
#pragma once

#include <cstdint>

extern uint8_t gLoadingInProgress;
