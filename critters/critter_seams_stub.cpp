// Stand-ins for the calls of critters/critter_seams.h until their owners build them.
#include "critters/critter_seams.h"

#include "critters/critter.h"
#include "critters/critter_store.h"

void killCritter(Critter* critter, Critter* /*killer*/) {
    if (critter && critter->lifeTimer != kLifeExpireNext) critter->lifeTimer = kLifeExpireNext;
}

[[gnu::weak]] void damageCritter(Critter*, Critter*, Fixed) {}

Critter* explodeAtCritter(Critter*, Fixed, Fixed, Fixed, const char*) { return nullptr; }

[[gnu::weak]] Critter* spawnExplosion(Vec3, Vec3, Fixed, Fixed, Fixed, Fixed, const char*) { return nullptr; }

void tickCritterSpellTimers(Critter*, int32_t) {}

