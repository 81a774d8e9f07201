// The game's light-list services: the trigger registry's lights and the conversation state.
#include "world/light_list_services.h"

#include "ui/conversations.h"
#include "world/trigger_registry.h"

namespace {
// Answers the light list's two questions, a trigger's light and whether a conversation is running,
// from the trigger registry and the UI, through a replaceable object.
struct RegistryLightListServices : LightListServices {
    bool getTriggerLight(uint16_t triggerId, RgbaColor& colour, Fixed& param1) override {
        return ::getTriggerLight(triggerId, colour, param1);
    }
    bool isConversationActive() override { return ::isConversationActive(); }
};
RegistryLightListServices gGameLightListServices;
LightListServices* gLightListServices = &gGameLightListServices;
}  // namespace

LightListServices& lightListServices() { return *gLightListServices; }

void setLightListServices(LightListServices* services) {
    // Null brings back the game's object, so the pointer always has a target.
    gLightListServices = services ? services : &gGameLightListServices;
}
