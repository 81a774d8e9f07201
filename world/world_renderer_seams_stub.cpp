// Stand-ins until item spawning and the trigger registry exist: nothing spawns, no kind has a label.
#include "world/world_renderer_seams.h"

void spawnVisibleItems(World&) {}

const char* triggerKindLabel(uint16_t) { return nullptr; }

bool triggerKindColour(uint16_t, uint32_t*) { return false; }
