// Stand-ins until the trigger registry exists: no kind has a label or a colour. Weak, so the
// registry's definitions replace them at link time.
#include "world/world_renderer_seams.h"

[[gnu::weak]] const char* triggerKindLabel(uint16_t) { return nullptr; }

[[gnu::weak]] bool triggerKindColour(uint16_t, uint32_t*) { return false; }
