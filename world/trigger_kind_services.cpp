// The game's binding of the trigger kinds' services: each passes straight on to its owner.
#include "world/trigger_kind_services.h"

#include "critters/start_conversation.h"
#include "world/level_load.h"
#include "world/world.h"

void TriggerKindServices::startConversation(const char* file) { ::startConversation(file); }

void TriggerKindServices::loadLevel(const char* mapPath) {
    if (gWorld) ::loadLevel(*gWorld, mapPath);
}

namespace {
TriggerKindServices gGameTriggerKindServices;
TriggerKindServices* gTriggerKindServices = &gGameTriggerKindServices;
}  // namespace

TriggerKindServices& triggerKindServices() { return *gTriggerKindServices; }

void setTriggerKindServices(TriggerKindServices* services) {
    gTriggerKindServices = services ? services : &gGameTriggerKindServices;
}
