// Stand-ins until the trigger registry exists: no kind has a label.
#include "world/world_renderer_seams.h"

const char* triggerKindLabel(uint16_t) { return nullptr; }

bool triggerKindColour(uint16_t, uint32_t*) { return false; }
