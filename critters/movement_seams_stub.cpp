// Stand-ins for the calls of critters/movement_seams.h until their owners build them. Each is
// weak, so the real definition replaces it at link time; delete it here when that lands.
#include "critters/movement_seams.h"

#include "critters/critter.h"

[[gnu::weak]] Critter* fireProjectile(Critter*, const char*, Fixed, Fixed, int32_t, Fixed, Fixed, Fixed, Fixed) {
    return nullptr;
}

[[gnu::weak]] void applyContactDamage(Critter*, Critter*) {}

[[gnu::weak]] void applyTouchEffects(Critter*, Critter*) {}

[[gnu::weak]] bool applyBulletHit(Critter*, Critter*) { return false; }
