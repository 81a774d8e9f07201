/*
 * Counts down a critter's spell timers by the frame's milliseconds and applies what the running
 * ones do to that critter, its host or the critters near gPlayer. A state put on a critter lives
 * twice: as a timer on the host and as the same timer on an effect critter tied to it by
 * attachedTo, each stepped in its own call of tickCritterSpellTimers. The effect's timer drives
 * its fading and its end, while the host's timer ends the state and restores the definition's
 * values. Auras are timers too, but reach out from gPlayer and start such states on others.
 */
#include "critters/status_effects.h"

#include <algorithm>
#include <cstring>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/damage.h"
#include "critters/movement.h"
#include "critters/projectiles.h"
#include "engine/globals.h"
#include "engine/lighting.h"
#include "engine/timed_events.h"

namespace {

constexpr Fixed kNearPlayer2 = 6_fx;  // squared x-y distance of the auras' reach
constexpr Fixed kFrozenSpeed = 0.2_fx;
constexpr Fixed kFrozenTurn = 0.33_fx;
constexpr Fixed kOrbitRadius = 0.33_fx;
constexpr Fixed kOrbitAngle = 2.356_fx;  // 3 pi / 4: the shield sits in front of the aim
constexpr int32_t kFlickerIntervalMs = 10;
constexpr const char* kXmasTrail = "data/dynamic/xmas.txt";
constexpr const char* kXmasTrailGreen = "data/dynamic/blood_green_impact.txt";
constexpr const char* kXmasTrailRed = "data/dynamic/blood_red_impact.txt";

bool isEffectCritter(const Critter* c) { return c->def->ispersistentaoe; }

// The time left, t ms, shows as the effect's opacity; the short buffs fade linearly.
Fixed effectAlpha(int row, int32_t t) {
    // Opacity nears 1 at about 10000 ms left. With 2500 ms left the product is about a quarter,
    // which the square root lifts to about a half.
    const Fixed a = fixedFromInt(t) * 0.0001_fx;
    return (row == kSpeedFreakRow || row == kWorldOfHurtRow || row == kLockAndLoadRow) ? a : fixedSqrt(a);
}

// Counts one timer down by dt (held at 0); an effect critter follows its host, fades with the
// time left and dies with its timer. True in the frame the timer reaches 0.
bool commonStep(Critter* c, int row, int32_t dt) {
    int16_t& timer = c->spellTimers[row];
    // A timer already at 0 gives false, so a caller sees the end of a state once and does not
    // restore speeds on later frames.
    if (timer <= 0) return false;
    const int32_t left = timer - dt > 0 ? timer - dt : 0;
    timer = static_cast<int16_t>(left);
    if (isEffectCritter(c)) {
        if (c->attachedTo) setCritterPosition(c, c->attachedTo->myPos);
        c->lowerLayer.alpha = effectAlpha(row, left);
        if (left == 0) {
            // The link is cut before the kill, so killCritter meets an effect without a host, and
            // actOnHost later in the same tick leaves the old host alone.
            c->attachedTo = nullptr;
            killCritter(c, nullptr);
        }
    }
    return left == 0;
}

// What a burning or frozen effect does to its host (never to the player).
void actOnHost(Critter* c) {
    Critter* host = c->attachedTo;
    if (!isEffectCritter(c) || !host || host == gPlayer) return;
    if (c->spellTimers[kBurningRow] > 0 && gPlayer)
        damageCritter(gPlayer, host, c->def->fireProof ? 0.05_fx : 0.1_fx);
    if (c->spellTimers[kFrozenRow] > 0) {
        // Taken from the definition, not from the current speed, so setting it every frame does
        // not compound: a movespeed of 5 stays at 1 until the host's own timer ends.
        host->moveSpeed = host->def->movespeed * kFrozenSpeed;
        host->turnRate = host->def->rate_of_turning * kFrozenTurn;
    }
}

// trailCounter runs 0 to 3 and round again, one step a call, so an ordinary trail leaves a puff on
// every fourth call. The xmas path is only compared here: it picks the green file at 0 and the red
// one at 2.
void missileTrail(Critter* c) {
    if (!c->bMissileTrail || gDetailFade != fixedZero) return;
    const char* trail = c->def->animMissileTrail;
    const char* file = nullptr;
    if (trail && std::strcmp(trail, kXmasTrail) == 0) {
        file = c->trailCounter == 0 ? kXmasTrailGreen : (c->trailCounter == 2 ? kXmasTrailRed : nullptr);
    } else if (c->trailCounter == 0) {
        file = trail;
    }
    if (file && *file) {
        const Vec3 p = vec3Sub(vec3Add(c->myPos, vec3Set(fixedZero, 0.2_fx, fixedZero)), vec3Scale(c->velocity, 0.012_fx));
        spawnExplosion(p, c->velocity, fixedZero, c->diameter * 0.5_fx, fixedZero, fixedZero, file);
    }
    c->trailCounter = (c->trailCounter + 1) % 4;
}

void orbitOwner(Critter* c) {
    if (c->spellTimers[kShieldRow] == 0 || !isEffectCritter(c) || !c->owner) return;
    const Critter* owner = c->owner;
    const Fixed a = owner == gPlayer ? owner->upperLayer.heading : owner->facing;
    const Fixed z = gPlayer ? gPlayer->myPos.z : owner->myPos.z;
    // With an angle of 0 the offset from the owner is about -0.233 in x and 0.233 in y.
    setCritterPosition(c, vec3Set(owner->myPos.x + kOrbitRadius * fixedCosRad(a + kOrbitAngle),
                                  owner->myPos.y + kOrbitRadius * fixedSinRad(a + kOrbitAngle), z));
    c->facing = a;
    c->lowerLayer.heading = a;
}

bool isNearPlayer(const Critter* o) {
    return o != gPlayer && critterDistance2XY(o, gPlayer) <= kNearPlayer2.raw;
}

// A live critter near the player that an aura works on: not one that hurts other critters, not
// ethereal, not tied to the player; with hostileOnly, one that hurts the player.
template <typename Act>
void forEachAuraTarget(bool hostileOnly, Act act) {
    if (!gPlayer) return;
    Critter* next = nullptr;
    for (Critter* o = gLiveCritterList; o && gPlayer; o = next) {
        // Read before act runs, because damage done inside act may take o out of the list.
        next = o->next;
        if (!isNearPlayer(o) || o->def->damagenpc != 0 || o->bEthereal || o->attachedTo == gPlayer) continue;
        if (hostileOnly && o->def->damagepc == 0) continue;
        act(o);
    }
}

void auraParticle(Fixed r, Fixed g, Fixed b) {
    if (gPlayer) addParticle(gPlayer->myPos, gPlayer->velocity, 3_fx, r, g, b);
}

void slowDown(Critter* o) {
    o->moveSpeed = o->def->movespeed * kFrozenSpeed;
    o->turnRate = o->def->rate_of_turning * kFrozenTurn;
}

void flashParticleStep(void* object, uint32_t sizeBits, uint32_t arg) {
    emitFlashParticles(static_cast<Critter*>(object), Fixed::fromRaw(static_cast<int32_t>(sizeBits)), arg);
}

}  // namespace

void clearSpellTimers(Critter* c) { std::memset(c->spellTimers, 0, sizeof c->spellTimers); }

// The host's timer is set first and stays set when no effect critter could be made, so on null the
// host still counts the state down.
Critter* attachTimedEffect(Critter* host, int row, int16_t ms, Fixed size, const char* file) {
    host->spellTimers[row] = ms;
    Critter* e = explodeAtCritter(host, size, fixedZero, fixedZero, file);
    if (!e) return nullptr;
    e->attachedTo = host;
    e->spellTimers[row] = ms;
    return e;
}

// Each call schedules the next one through flashParticleStep. The size travels as raw bits and is
// passed on unchanged, so every flash draws its random fraction from the same full size.
void emitFlashParticles(Critter* c, Fixed size, uint32_t arg) {
    if (!c) return;
    const CritterDef* def = c->def;
    addParticle(c->myPos, c->velocity, randomFractionSquared(size), def->flash_R, def->flash_G, def->flash_B);
    scheduleCallback(flashParticleStep, c, static_cast<uint32_t>(size.raw), arg, kFlickerIntervalMs);
}

void tickCritterSpellTimers(Critter* c, int32_t dt) {
    if (!c) return;
    int16_t* t = c->spellTimers;

    for (int row : {kWorldOfHurtRow, kLockAndLoadRow, kSpeedFreakRow}) commonStep(c, row, dt);
    orbitOwner(c);
    missileTrail(c);

    for (int row = kBurningRow; row <= kMetalRow; ++row) {
        if (!commonStep(c, row, dt)) continue;
        if (row == kFrozenRow || row == kElectrifiedRow) {
            c->moveSpeed = c->def->movespeed;
            c->turnRate = c->def->rate_of_turning;
        } else if (row == kWetRow) {
            c->friction = c->def->friction;
        }
    }
    actOnHost(c);

    const int32_t dtMs = dt;
    // The guard is read before the count, so an aura still acts in the frame its timer reaches 0.
    // The same holds for the other auras below.
    if (t[kFireAuraRow] > 0) {
        commonStep(c, kFireAuraRow, dt);
        // Thins the particles out: with 16 ms frames the time left goes 1000, 984, 968, 952, 936,
        // 920, and only every fifth value divides by 5.
        if (t[kFireAuraRow] % 5 == 0) auraParticle(255_fx, 255_fx, fixedZero);
        forEachAuraTarget(true, [&](Critter* o) {
            // Scaled by the frame time: 16 ms gives about 0.08, or 0.04 for a fireproof target.
            const Fixed hurt = fixedFromInt(dtMs) * (o->def->fireProof ? 0.0025_fx : 0.005_fx);
            damageCritter(gPlayer, o, hurt);
            if (o->spellTimers[kBurningRow] <= 0) attachTimedEffect(o, kBurningRow, 3000, o->diameter, kOnFireEffect);
        });
    }
    if (t[kIceAuraRow] > 0) {
        commonStep(c, kIceAuraRow, dt);
        if (t[kIceAuraRow] % 5 == 0) auraParticle(fixedZero, 255_fx, 255_fx);
        forEachAuraTarget(true, [&](Critter* o) {
            slowDown(o);
            if (o->spellTimers[kFrozenRow] <= 0) attachTimedEffect(o, kFrozenRow, 7500, o->diameter, kOnIceEffect);
        });
    }
    if (t[kRepulseAuraRow] > 0) {
        commonStep(c, kRepulseAuraRow, dt);
        forEachAuraTarget(false, [&](Critter* o) {
            // The push grows with the offset from the player: 2 tiles away in x gives 1000, the
            // same spot gives none.
            addImpulse(o, 500_fx * (o->myPos.x - gPlayer->myPos.x), 500_fx * (o->myPos.y - gPlayer->myPos.y), fixedZero);
        });
    }
    if (t[kLightningAuraRow] > 0) {
        commonStep(c, kLightningAuraRow, dt);
        forEachAuraTarget(true, [&](Critter* o) {
            o->moveSpeed = fixedZero;
            o->turnRate = 0.1_fx;
            if (o->spellTimers[kElectrifiedRow] <= 0)
                attachTimedEffect(o, kElectrifiedRow, 3000, o->diameter, kOnLightningEffect);
        });
    }
    commonStep(c, kSlowMotionRow, dt);
    commonStep(c, 17, dt);
    if (t[kRegenerationRow] > 0) {
        commonStep(c, kRegenerationRow, dt);
        if (gPlayer) {
            const Fixed maxHp = fixedFromInt(c->def->hitpoints), maxMana = fixedFromInt(c->def->mana);
            // The inner max keeps a value that is already above the definition's limit: with a
            // limit of 100, 99.9 becomes 100 but 120 stays 120.
            c->hitpoints = std::min(c->hitpoints + 0.2_fx, std::max(maxHp, c->hitpoints));
            c->mana = std::min(c->mana + 0.2_fx, std::max(maxMana, c->mana));
        }
    }
    if (t[kMondoManaRow] > 0) {
        commonStep(c, kMondoManaRow, dt);
        actOnHost(c);
    }
    commonStep(c, 22, dt);
}
