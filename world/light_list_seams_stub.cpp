// The stand-in until the conversations are bound: the trigger registry's lights, no conversation.
#include "world/light_list_seams.h"

#include "world/trigger_registry.h"

namespace {
struct RegistryLightListServices : LightListServices {
    bool getTriggerLight(uint16_t triggerId, RgbaColor& colour, Fixed& param1) override {
        return ::getTriggerLight(triggerId, colour, param1);
    }
};
RegistryLightListServices gStandInLightListServices;
LightListServices* gLightListServices = &gStandInLightListServices;
}  // namespace

LightListServices& lightListServices() { return *gLightListServices; }

void setLightListServices(LightListServices* services) {
    gLightListServices = services ? services : &gStandInLightListServices;
}
