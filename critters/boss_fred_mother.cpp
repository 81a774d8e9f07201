/*
 * Runs two bosses through behaviours that add up time in attackTimer and, past the definition's
 * reload time, start an action whose cue frame calls an attack here. Fred's blow and volley go
 * through one helper, fredAction, each with its own state byte (79 and 80) marking an action under
 * way. His volley fires at the cue and leaves follow-up shots to timed callbacks, which carry the
 * muzzle offsets as raw Fixed bits. The plant draws between spit and leaves. The beacon behaviour
 * looks for her in the live list, keeps her as owner and heals her at each reload.
 */
#include "critters/boss_fred_mother.h"

#include "critters/animation.h"
#include "critters/behaviour_maths.h"
#include "critters/boss_behaviours.h"
#include "critters/boss_common.h"
#include "critters/critter.h"
#include "critters/critter_draw.h"
#include "critters/critter_store.h"
#include "critters/damage.h"
#include "critters/movement.h"
#include "critters/movement_behaviours.h"
#include "critters/projectiles.h"
#include "engine/lighting.h"
#include "engine/random.h"
#include "engine/timed_events.h"

namespace {

constexpr Fixed kPi = 3.1415927_fx;
constexpr Fixed kQuarterPi = 0.7853982_fx;
constexpr Fixed kMuzzleReach = 0.88_fx;
constexpr Fixed kMeleeReach2 = 2.25_fx;
constexpr int32_t kFollowUpMs[3] = {75, 150, 225};
constexpr AiId kAiBigMotherAttack = 81;
constexpr const char* kSpitSound = "data/Sounds/SoundEffects/creeperplant_attack";
constexpr const char* kLeafSound = "data/Sounds/SoundEffects/mother_leafthrow";

void fredShotLater(void* object, uint32_t mx, uint32_t my) {
    if (object) fredShot(static_cast<Critter*>(object), argFixed(mx), argFixed(my));
}
void spitTrailLater(void* object, uint32_t heading, uint32_t) {
    if (object) motherSpitTrail(static_cast<Critter*>(object), argFixed(heading));
}

void fredFire(Critter* fred, Fixed heading, Fixed mx, Fixed my) {
    fireProjectile(fred, fred->def->missile, heading, fred->bulletSpeed, fred->def->bulletlife, mx, my,
                   fixedZero, fixedZero);
}

// The blow or volley starts when reloaded and stands Fred still; he walks on once it is over.
void fredAction(Critter* c, int32_t step, int stateByte, const char* animation, AnimEventCallback callback,
                bool inReach, bool withSound) {
    if (c->bTrackingAvatar) aimAtPredictedPlayer(c);
    // Time keeps adding up during the action and is cleared when it ends, so the reload is counted
    // from the end of one action to the start of the next.
    c->attackTimer += step;
    if (c->attackTimer > c->def->reloadtime && inReach && c->aiState[stateByte] == 0) {
        startBossAction(c, animation, 10, callback);
        playLowerAnimation(c, animation, false, 10);
        // The lock holds while the body plays the action; the body's reset at its end lifts it. A
        // lock without the body's animation would never be lifted and Fred would stand for good.
        c->bActing = c->lowerAnim && c->lowerAnim == findSpriteDef(c->def, animation) ? 1 : 0;
        c->moveSpeed = fixedZero;
        c->aiState[stateByte] = 1;
        if (withSound) playBossSound(c, c->def->shootSound);
    } else if (!c->bBusy && c->aiState[stateByte] == 1) {
        c->moveSpeed = c->def->movespeed;
        c->aiState[stateByte] = 0;
        c->attackTimer = 0;
    }
}

void spit(Critter* mother, Fixed heading, Fixed speed, int32_t lifeMs) {
    fireProjectile(mother, kMotherSpitFile, heading, speed, lifeMs, 0.02_fx, fixedZero, fixedZero,
                   fixedZero);
}

}  // namespace

void fredMeleeHit(Critter* fred) {
    // Tested again at the cue, since the player may have moved since the blow began. The reach is
    // squared: 2.25 means 1.5 units.
    if (!gPlayer || distance2XY(fred->myPos, gPlayer->myPos) > wide(kMeleeReach2)) return;
    const Vec3 u = unitVectorXY(gPlayer->myPos.x - fred->myPos.x, gPlayer->myPos.y - fred->myPos.y);
    const Fixed push = 50_fx * fred->def->effectForce;
    addImpulse(gPlayer, u.x * push, u.y * push, fixedZero);
    damageCritter(fred, gPlayer, 10_fx);
}

void fredVolley(Critter* fred) {
    // The two muzzles sit a quarter turn apart around the aim: aim + pi, and aim - 3 pi / 2, which
    // is the same direction as aim + pi / 2.
    const Vec3 m1 = vec3Scale(directionOf(fred->aim + kPi), kMuzzleReach);
    const Vec3 m2 = vec3Scale(directionOf(fred->aim - fixedMulInt(kPi, 3) / 2_fx), kMuzzleReach);
    for (const Vec3& m : {m1, m2}) {
        fredFire(fred, fred->aim, m.x, m.y);
        // One shot now and three later from each muzzle make eight. The muzzle offset is fixed
        // here, but fredShot reads the aim when it fires, so the later shots follow Fred's
        // turning.
        for (int32_t delay : kFollowUpMs) scheduleCallback(fredShotLater, fred, fixedArg(m.x), fixedArg(m.y), delay);
    }
}

void fredShot(Critter* fred, Fixed mx, Fixed my) {
    if (!fred) return;
    // The draw gives -2 to 2, so a follow-up strays by up to 0.14 radians either way, in steps of
    // 0.07.
    fredFire(fred, fred->aim + fixedFromInt(gameRand() % 5 - 2) * 0.07_fx, mx, my);
}

void motherSpit(Critter* mother) {
    for (Fixed offset : {0.6_fx, 0.2_fx, -0.2_fx, -0.6_fx}) spit(mother, mother->facing + offset, 30_fx, 5000);
    // The heading is taken now, so the trail goes along this line even if she turns within the 250
    // ms. Its offsets of 0 and 0.4 either side fall in the gaps of the first four, which lie at
    // 0.2 and 0.6 either side.
    scheduleCallback(spitTrailLater, mother, fixedArg(mother->facing), 0, 250);
    playBossSound(mother, mother->def->shootSound);
}

void motherSpitTrail(Critter* mother, Fixed heading) {
    for (Fixed offset : {0_fx, 0.4_fx, -0.4_fx}) spit(mother, heading + offset, 27_fx, 6000);
}

void motherLeaves(Critter* mother) {
    // Three quarter turns and a half: the last leaf goes out at 3 pi / 2, not 7 pi / 4.
    const Fixed offsets[4] = {kQuarterPi, fixedMulInt(kQuarterPi, 3), fixedMulInt(kQuarterPi, 5),
                              fixedMulInt(kQuarterPi, 6)};
    for (Fixed offset : offsets)
        fireProjectile(mother, kMotherLeafFile, mother->facing + offset, 25_fx, 10000, fixedZero,
                       fixedZero, fixedZero, fixedZero);
    playBossSound(mother, mother->def->shootSound);
}

// ---- Behaviours ----

void ai_1_fred209(Critter* c, int32_t step) {
    const bool inReach = bossDistance2ToPlayer(c) <= wide(kMeleeReach2);
    fredAction(c, step, 79, "melee", fredMeleeHit, inReach, false);
}

void ai_2_fred209(Critter* c, int32_t step) { fredAction(c, step, 80, "fire", fredVolley, true, true); }

void ai_bigmotherattack(Critter* c, int32_t step) {
    if (c->bTrackingAvatar && gPlayer) faceCritterToward(c, predictTargetPosition(c, gPlayer));
    c->attackTimer += step;
    // Drawn on every tick, not just when she attacks; moving it below the reload test would change
    // the sequence of numbers gameRand hands out afterwards.
    const int r = gameRand();
    if (c->attackTimer <= c->def->reloadtime) return;
    // 0 to 2 spit, 3 and 4 throw leaves: three chances in five against two.
    if (r % 5 < 3) {
        startBossAction(c, "fire", 10, motherSpit);
        playBossSound(c, kSpitSound);
    } else {
        startBossAction(c, "throw", 10, motherLeaves);
        playBossSound(c, kLeafSound);
    }
    c->attackTimer = 0;
}

void ai_motherBeacon(Critter* c, int32_t step) {
    if (!c->owner) {
        for (Critter* o = gLiveCritterList; o; o = o->next) {
            if (o->def && o->def->ai_range_attack == kAiBigMotherAttack) {
                c->owner = o;
                break;
            }
        }
    }
    c->attackTimer += step;
    if (c->attackTimer <= c->def->reloadtime) return;
    addLightFlash(c->myPos, vec3Zero(), fixedOne, c->def->flash_R, c->def->flash_G, c->def->flash_B);
    Critter* mother = c->owner;
    // A dying mother is not healed: she would be killed (and leave her drops) a second time.
    if (mother && !isCritterDying(mother)) {
        mother->hitpoints += 16_fx;
        const Fixed most = fixedFromInt(mother->def->hitpoints);
        // With a maximum of 500, 490 becomes 506 and is cut back to 500.
        if (mother->hitpoints > most) mother->hitpoints = most;
        const Fixed heading = -kQuarterPi - vectorToAngle(mother->myPos.x - c->myPos.x, mother->myPos.y - c->myPos.y);
        fireProjectile(c, kHealthGenBulletFile, heading, 15_fx, 1000, fixedZero, fixedZero, fixedZero,
                       fixedZero);
    }
    c->attackTimer = 0;
}
