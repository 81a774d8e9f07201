// The stand-in until the trigger registry and the conversations are bound: no kinds, no conversation.
#include "world/light_list_seams.h"

namespace {
LightListServices gStandInLightListServices;
LightListServices* gLightListServices = &gStandInLightListServices;
}  // namespace

LightListServices& lightListServices() { return *gLightListServices; }

void setLightListServices(LightListServices* services) {
    gLightListServices = services ? services : &gStandInLightListServices;
}
