#include "world/world_seams.h"

// Stand-ins: each goes away when the part that owns the global defines it.
uint8_t gCheckpointActive = 0;
int32_t gEditorLayer = 0;

namespace {
WorldServices gNullWorldServices;
WorldServices* gWorldServices = &gNullWorldServices;
}  // namespace

WorldServices& worldServices() { return *gWorldServices; }

void setWorldServices(WorldServices* services) { gWorldServices = services ? services : &gNullWorldServices; }
