#include "critters/named_monsters.h"

#include "critters/ai_tick.h"
#include "critters/animation.h"
#include "critters/attack_behaviours.h"
#include "critters/behaviour_maths.h"
#include "critters/critter.h"
#include "critters/critter_draw.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/movement_behaviours.h"
#include "critters/projectiles.h"
#include "engine/random.h"
#include "engine/timed_events.h"

namespace {

constexpr AiId kReindeer = 75;
constexpr AiId kAdolf = 77;
constexpr AiId kStationary = 9;
constexpr AiId kIntercept = 11;

constexpr int32_t kVolleysBeforeCharge = 4;
constexpr Fixed kLeapMinDistance2 = 16_fx;      // winds up only when farther than 4 from the player
constexpr Fixed kLeapBeyondPlayer = 4_fx;       // lands this far beyond where the player stood
constexpr Fixed kLandedReach2 = 1_fx;
constexpr Fixed kJumpReach2 = 0.5_fx;           // leaping this close to the player, it jumps
constexpr int32_t kLeapSpeedScale = 2;
constexpr Fixed kDipStep = 0.075_fx;            // height per 5 ms
constexpr Fixed kLiftHeight = 3.5_fx;           // above the ground
constexpr Fixed kAdolfDipSpeed = -100_fx;       // z velocity
constexpr Fixed kAdolfLiftSpeed = 50_fx;
constexpr int32_t kHeightStepMs = 5;
constexpr int32_t kLiftDelayMs = 100;
constexpr int32_t kLeapResetMs = 500;

constexpr Fixed kJackMuzzleAngle = 2.5132741_fx;  // 0.8 pi
constexpr Fixed kJackMuzzleDistance = 0.92_fx;
constexpr Fixed kJackMuzzleRaise = 0.3_fx;        // added to each muzzle's y
constexpr Fixed kJackJitter = 0.03_fx;
constexpr int32_t kJackFirstShotMs = 100;
constexpr int32_t kJackSecondShotMs = 200;
constexpr int32_t kJackRecoverMs = 230;

Critter* critterOf(void* object) { return static_cast<Critter*>(object); }

void aimAtPlayer(Critter* c) {
    if (c->bTrackingAvatar && gPlayer) aimCritterAt(c, predictTargetPosition(c, gPlayer));
}

void setHeight(Critter* c, Fixed z) { setCritterPositionXYZ(c, c->myPos.x, c->myPos.y, z); }

// The leap start, shared by the reindeer and Adolf: off toward the landing point at twice its
// speed, at a run.
void startLeap(Critter* c, AiId id) {
    c->aiState[id] = kLeapLeaping;
    c->moveSpeed = fixedMulInt(c->def->movespeed, kLeapSpeedScale);
    setMoveTarget(c, c->storedPoint.x, c->storedPoint.y);
    playLowerAnimation(c, "charge", true, 90);
}

// ai_reindeer and ai_adolf: wind up far from the player, leap for a point beyond the player, jump
// near the player, land, and after half a second be ready again.
void leapingCharger(Critter* c, int32_t step, AiId id, AnimEventCallback leap, TimedCallback lift,
                    TimedCallback reset) {
    uint8_t& state = c->aiState[id];
    aimAtPlayer(c);
    c->attackTimer = wrapAdd(c->attackTimer, step);
    if (!gPlayer) return;
    const Vec3 player = gPlayer->myPos;
    const int64_t d2 = distance2XY(c->myPos, player);
    if (c->attackTimer > c->def->reloadtime && d2 > wide(kLeapMinDistance2) && state == kLeapReady) {
        c->moveSpeed = fixedZero;
        const Vec3 u = unitVectorXY(player.x - c->myPos.x, player.y - c->myPos.y);
        c->storedPoint = {player.x + kLeapBeyondPlayer * u.x, player.y + kLeapBeyondPlayer * u.y, fixedZero};
        state = kLeapWindingUp;
        c->attackTimer = 0;
        // The leap goes off at the wind-up's cue; without a wind-up to play it goes off now, or
        // the critter would wait for a cue that never comes.
        if (!playAnimationWithCallback(c, leap, "fire", false, 10)) leap(c);
    } else if (state == kLeapInTheAir && distance2XY(c->myPos, c->storedPoint) < wide(kLandedReach2)) {
        resetLowerAnimation(c);
        c->moveSpeed = c->def->movespeed;
        state = kLeapLanded;
        // One reset a landing: a reset asked for again at every decision while it waits would
        // arrive in the middle of the next leap and leave the critter winding up for good.
        scheduleCallback(reset, c, 0, 0, kLeapResetMs);
    }
    if (state == kLeapLeaping && d2 < wide(kJumpReach2)) {
        lift(c, 0, 0);
        state = kLeapInTheAir;
    }
}

Vec3 jackMuzzle(Fixed angle) {
    const Vec3 d = directionOf(angle);
    return {kJackMuzzleDistance * d.x, kJackMuzzleDistance * d.y + kJackMuzzleRaise, fixedZero};
}

void jackShotFrom(Critter* c, Fixed mx, Fixed my, Fixed jitter) {
    fireProjectile(c, c->def->missile, c->facing + jitter, c->bulletSpeed, c->def->bulletlife, mx, my, fixedZero,
                   fixedZero);
}

uint32_t rawArg(Fixed v) { return static_cast<uint32_t>(v.raw); }
Fixed fromArg(uint32_t a) { return Fixed::fromRaw(static_cast<int32_t>(a)); }

}  // namespace

void reindeerLeap(Critter* c) {
    if (!c) return;
    startLeap(c, kReindeer);
    reindeerDip(c, 0, 0);
}

// The reindeer crouches below the ground line before it springs.
void reindeerDip(void* object, uint32_t, uint32_t) {
    Critter* c = critterOf(object);
    if (!c) return;
    setHeight(c, c->myPos.z - kDipStep);
    if (c->myPos.z >= c->groundHeight && c->aiState[kReindeer] == kLeapLeaping) {
        scheduleCallback(reindeerDip, c, 0, 0, kHeightStepMs);
        return;
    }
    scheduleCallback(reindeerLift, c, 0, 0, kLiftDelayMs);
    c->aiState[kReindeer] = kLeapInTheAir;
}

// Up by steps until 3.5 above the ground; gravity brings it down again.
void reindeerLift(void* object, uint32_t, uint32_t) {
    Critter* c = critterOf(object);
    if (!c) return;
    setHeight(c, c->myPos.z + kDipStep);
    if (c->myPos.z < c->groundHeight + kLiftHeight) scheduleCallback(reindeerLift, c, 0, 0, kHeightStepMs);
}

void reindeerReset(void* object, uint32_t, uint32_t) {
    if (Critter* c = critterOf(object)) c->aiState[kReindeer] = kLeapReady;
}

void adolfLeap(Critter* c) {
    if (!c) return;
    startLeap(c, kAdolf);
    adolfDip(c, 0, 0);
}

// Adolf runs pressed to the ground until he is close to the player.
void adolfDip(void* object, uint32_t, uint32_t) {
    Critter* c = critterOf(object);
    if (!c) return;
    if (c->myPos.z >= c->groundHeight && c->aiState[kAdolf] == kLeapLeaping) {
        c->velocity.z = kAdolfDipSpeed;
        return;
    }
    scheduleCallback(adolfLift, c, 0, 0, kLiftDelayMs);
    c->aiState[kAdolf] = kLeapInTheAir;
}

void adolfLift(void* object, uint32_t, uint32_t) {
    Critter* c = critterOf(object);
    if (!c) return;
    if (c->myPos.z >= c->groundHeight + kLiftHeight) {
        c->velocity.z = fixedZero;
        return;
    }
    c->velocity.z = kAdolfLiftSpeed;
    scheduleCallback(adolfLift, c, 0, 0, kHeightStepMs);
}

void adolfReset(void* object, uint32_t, uint32_t) {
    if (Critter* c = critterOf(object)) c->aiState[kAdolf] = kLeapReady;
}

void jackPopOut(Critter* c) {
    if (!c) return;
    c->moveAi = kIntercept;
    c->moveSpeed = c->def->movespeed;
    c->bTrackingAvatar = 1;
}

void jackFire(Critter* c) {
    if (!c) return;
    const Vec3 m1 = jackMuzzle(c->facing + kJackMuzzleAngle);
    const Vec3 m2 = jackMuzzle(c->facing - kBehaviourHalfPi - kJackMuzzleAngle);
    jackShotFrom(c, m1.x, m1.y, fixedZero);
    jackShotFrom(c, m2.x, m2.y, fixedZero);
    for (const int32_t delay : {kJackFirstShotMs, kJackSecondShotMs}) {
        scheduleCallback(jackShot, c, rawArg(m1.x), rawArg(m1.y), delay);
        scheduleCallback(jackShot, c, rawArg(m2.x), rawArg(m2.y), delay);
    }
    scheduleCallback(jackRecover, c, 0, 0, kJackRecoverMs);
}

void jackShot(void* object, uint32_t mxRaw, uint32_t myRaw) {
    Critter* c = critterOf(object);
    if (!c) return;
    const Fixed jitter = fixedMulInt(kJackJitter, gameRand() % 5 - 2);
    jackShotFrom(c, fromArg(mxRaw), fromArg(myRaw), jitter);
}

void jackRecover(void* object, uint32_t, uint32_t) {
    Critter* c = critterOf(object);
    if (!c) return;
    c->moveSpeed = c->def->movespeed;
    c->bTrackingAvatar = 1;
}

// Four bazooka volleys, then one charge, and again.
void ai_cyber_reindeer(Critter* c, int32_t step) {
    const CritterDef* d = c->def;
    if (c->attackCycleCount < kVolleysBeforeCharge) {
        c->bSmoothTurning = d->smooth_turning;
        c->bAlwaysTrackingAvatar = d->isAlwaysTrackingAvatar;
        ai_bazooka(c, step);
        // The bazooka adds the step before anything else, so a zero timer means a volley began.
        if (c->attackTimer == 0) c->attackCycleCount += 1;
        if (c->attackCycleCount >= kVolleysBeforeCharge) ai_stationary(c);
        return;
    }
    c->bSmoothTurning = 0;
    ai_charge(c, step);
    if (c->attackTimer == 0) c->attackCycleCount = 0;
}

void ai_reindeer(Critter* c, int32_t step) {
    leapingCharger(c, step, kReindeer, reindeerLeap, reindeerLift, reindeerReset);
}

void ai_adolf(Critter* c, int32_t step) { leapingCharger(c, step, kAdolf, adolfLeap, adolfLift, adolfReset); }

// Jack waits in his box (ai_stationary) until the player comes within shootrange less one, pops
// out and chases (ai_intercept); within shootrange he fires at once, beyond it he chases again.
void ai_jack(Critter* c, int32_t step) {
    aimAtPlayer(c);
    c->attackTimer = wrapAdd(c->attackTimer, step);
    if (!gPlayer) return;
    const CritterDef* d = c->def;
    const int64_t d2 = distance2XY(c->myPos, gPlayer->myPos);
    const int64_t r2 = squareWide(d->shootrange);
    const int32_t threshold = d2 < r2 ? 0 : d->reloadtime;
    if (c->attackTimer > threshold) {
        if (d2 < squareWide(d->shootrange - fixedOne) && c->moveAi == kStationary) {
            playAnimationWithCallback(c, jackPopOut, "pop", false, 99);
            c->attackTimer = 0;
        } else if (d2 < r2 && c->moveAi == kIntercept) {
            c->moveSpeed = fixedZero;
            c->bTrackingAvatar = 0;
            playAnimationWithCallback(c, jackFire, "fire", false, 99);
            c->attackTimer = 0;
        }
    }
    if (d2 > r2 && c->moveAi == kIntercept) {
        c->moveSpeed = d->movespeed;
        c->bTrackingAvatar = 1;
    }
}
