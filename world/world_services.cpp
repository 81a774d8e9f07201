#include "world/world_services.h"

// The checkpoint flag and the editor layer have no other owner: the world keeps them.
uint8_t gCheckpointActive = 0;
int32_t gEditorLayer = 0;

namespace {
WorldServices gNullWorldServices;
WorldServices* gWorldServices = &gNullWorldServices;
}  // namespace

WorldServices& worldServices() { return *gWorldServices; }

void setWorldServices(WorldServices* services) { gWorldServices = services ? services : &gNullWorldServices; }
