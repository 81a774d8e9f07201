// The stand-in until the trigger registry is bound: no kinds; the conversation state is the real one.
#include "world/light_list_seams.h"

#include "ui/conversations.h"

namespace {
// The conversations exist; the trigger registry's lights do not yet.
struct StandInLightListServices : LightListServices {
    bool isConversationActive() override { return ::isConversationActive(); }
};
StandInLightListServices gStandInLightListServices;
LightListServices* gLightListServices = &gStandInLightListServices;
}  // namespace

LightListServices& lightListServices() { return *gLightListServices; }

void setLightListServices(LightListServices* services) {
    gLightListServices = services ? services : &gStandInLightListServices;
}
