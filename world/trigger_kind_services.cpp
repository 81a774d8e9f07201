// The game's binding of the trigger kinds' services: each passes straight on to its owner.
#include "world/trigger_kind_services.h"

#include "critters/start_conversation.h"
#include "critters/damage.h"
#include "critters/projectiles.h"
#include "engine/sound.h"
#include "world/level_load.h"
#include "world/world.h"

void TriggerKindServices::startConversation(const char* file) { ::startConversation(file); }

void TriggerKindServices::loadLevel(const char* mapPath) {
    if (gWorld) ::loadLevel(*gWorld, mapPath);
}

void TriggerKindServices::explodeAtCritter(Critter* critter, Fixed radius, Fixed damage, Fixed force,
                                           const char* file) {
    ::explodeAtCritter(critter, radius, damage, force, file);
}

void TriggerKindServices::killCritter(Critter* critter, Critter* killer) { ::killCritter(critter, killer); }

void TriggerKindServices::playSound(const Vec3& position, const char* name, int unused1, int forced) {
    ::playSound(position, name, unused1, forced);
}

void TriggerKindServices::playSoundVariant(const Vec3& position, const char* base) {
    ::playSoundVariant(position, base);
}

namespace {
TriggerKindServices gGameTriggerKindServices;
TriggerKindServices* gTriggerKindServices = &gGameTriggerKindServices;
}  // namespace

TriggerKindServices& triggerKindServices() { return *gTriggerKindServices; }

void setTriggerKindServices(TriggerKindServices* services) {
    gTriggerKindServices = services ? services : &gGameTriggerKindServices;
}
