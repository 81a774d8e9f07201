#include "world/world_seams.h"

// Read and written by the checkpoint kind, the editor overlay and the level loader.
uint8_t gCheckpointActive = 0;
int32_t gEditorLayer = 0;

namespace {
WorldServices gNullWorldServices;
WorldServices* gWorldServices = &gNullWorldServices;
}  // namespace

WorldServices& worldServices() { return *gWorldServices; }

void setWorldServices(WorldServices* services) { gWorldServices = services ? services : &gNullWorldServices; }
