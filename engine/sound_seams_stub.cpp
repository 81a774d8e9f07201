// Stand-ins until the frame function and the device settings exist.
#include "engine/sound_seams.h"

int32_t gGameClock = 0;
int32_t gEffectsVolume = 13;
