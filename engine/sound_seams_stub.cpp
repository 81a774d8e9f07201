// Stand-ins until the device settings and the critter store exist.
#include "engine/sound_seams.h"

int32_t gEffectsVolume = 13;

bool soundPlayerPosition(Vec3&) { return false; }
