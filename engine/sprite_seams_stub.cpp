// Stand-in until the start-up and loading screens define it.
#include "engine/sprite_seams.h"

uint8_t gLoadingInProgress = 0;
