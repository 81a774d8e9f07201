// Stand-ins for the calls of critters/critter_seams.h until their owners build them.
#include "critters/critter_seams.h"

#include "critters/critter.h"
#include "critters/critter_store.h"

// movement: only what placement needs of the position setter (centre fallback, bucket relink).
void setCritterPosition(Critter* critter, const Vec3& pos) {
    setCritterPositionScaled(critter, vec3Scale(pos, fixedFromInt(100)));
}

void setCritterPositionScaled(Critter* critter, const Vec3& scaled) {
    Vec3 s = scaled;
    const Fixed edge = fixedFromInt(25600);
    if (s.x <= fixedZero || s.y <= fixedZero || s.x >= edge || s.y >= edge) {
        s.x = fixedFromInt(12800);
        s.y = fixedFromInt(12800);
    }
    critter->scaledPos = s;
    // Divided, not multiplied by 0.01 (655 raw, 0.05 % short): a critter must land exactly on
    // the point it was placed at.
    const Vec3 p = vec3DivScalar(s, 100_fx);
    const bool sameTile =
        fixedToInt(p.x) == fixedToInt(critter->myPos.x) && fixedToInt(p.y) == fixedToInt(critter->myPos.y);
    if (critter->bInCritterMap && sameTile) {
        critter->myPos = p;
        critter->debugPos = p;
        return;
    }
    const bool bucketChanges =
        critterMapBucketOf(p.x) != critter->bucketX || critterMapBucketOf(p.y) != critter->bucketY;
    if (!critter->bInCritterMap || bucketChanges) {
        if (critter->bInCritterMap) removeFromCritterMap(critter);
        critter->myPos = p;
        critter->debugPos = p;
        addToCritterMap(critter);
    }
    critter->myPos = p;
    critter->debugPos = p;
    critter->lowerLayer.tiltX = fixedZero;
    critter->lowerLayer.tiltY = fixedZero;
}

void addImpulse(Critter* critter, Fixed x, Fixed y, Fixed z) {
    if (!critter) return;
    critter->velocity = vec3Add(critter->velocity, vec3Set(x, y, z));
}

void snapCritterHeadings(Critter* critter) {
    critter->lowerLayer.heading = critter->facing;
    critter->upperLayer.heading = critter->aim;
}

void killCritter(Critter* critter, Critter* /*killer*/) {
    if (critter && critter->lifeTimer != kLifeExpireNext) critter->lifeTimer = kLifeExpireNext;
}

Critter* explodeAtCritter(Critter*, Fixed, Fixed, Fixed, const char*) { return nullptr; }

void tickCritterSpellTimers(Critter*, int32_t) {}

int32_t spellRowRemainingMs(int) { return 0; }

SpawnGenerator gSpawnGenerator{};
