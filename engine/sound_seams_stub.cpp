// Stand-in until the device settings exist.
#include "engine/sound_seams.h"

int32_t gEffectsVolume = 13;
