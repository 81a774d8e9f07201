/*
 * Decides when a critter attacks and carries out the hit or shot. The ai_ functions run once per
 * decision; apart from the suicide attack they build up attackTimer, compare it with the
 * definition's reloadtime and then usually start an animation whose cue callback deals the damage
 * or fires. Later shots of a burst arrive through timed callbacks. Attacks with stages keep them
 * in aiState under their own number, while attackTimer is shared by the close and the range attack
 * of a critter, so a reset by one delays the other.
 */
#include "critters/attack_behaviours.h"

#include "critters/ai_tick.h"
#include "critters/animation.h"
#include "critters/behaviour_maths.h"
#include "critters/critter_draw.h"
#include "critters/damage.h"
#include "critters/projectiles.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/movement_behaviours.h"
#include "engine/lighting.h"
#include "engine/random.h"
#include "engine/sound.h"
#include "engine/timed_events.h"
#include "world/world.h"
#include "world/world_queries.h"

namespace {

constexpr Fixed kQuarterPi = 0.7853982_fx;
constexpr Fixed kThirdOfTurn = 2.0943951_fx;  // 2 pi / 3
constexpr int32_t kTwoPiRaw = 411775;         // 2 pi in 16.16

constexpr const char* kSuicideEffect = "data/dynamic/explosion_test.txt";
constexpr Fixed kSuicideRadius = 2.5_fx;
constexpr int32_t kSuicideForcePerDamage = 30;
// Compared with squared distances, so the trigger reaches about 1.41 tiles.
constexpr Fixed kSuicideReach2 = 2_fx;      // squared x-y-z distance of the trigger and the hit
constexpr Fixed kSuicideFlatReach2 = 4_fx;  // squared x-y distance of the hit

constexpr int32_t kMeleeForceScale = 50;
constexpr Fixed kMeleeReachBeyondDiameter = 0.5_fx;
constexpr int32_t kAoeForceScale = 100;
constexpr Fixed kAoeHitFraction = 0.8_fx;  // of the effect radius
constexpr Fixed kSpiralDefaultRate = 0.4_fx;  // radians per game ms when the animation has no spin
constexpr Fixed kWaveAmplitude = 0.4_fx;
constexpr Fixed kWaveRate = 0.003_fx;  // radians per game ms
constexpr Fixed kMultiShotSpread = 0.3_fx;
constexpr Fixed kChargeBlockedReach2 = 1_fx;
constexpr Fixed kChargeBeyondPlayer = 4_fx;
constexpr int32_t kChargeSpeedScale = 5;
constexpr int32_t kChargeLongestSteps = 250;      // a charge gives up after this much of its timer
constexpr int32_t kChargeRecoverSteps = 100;      // build-to-charge: after the charge, before the next
constexpr Fixed kChargeFrictionScale = 0.1_fx;
constexpr Fixed kFlashRadius = 1_fx;
constexpr Fixed kFlashFull = 255_fx;
constexpr int32_t kReloadJitterSteps = 25;         // shooters wait 0, 1 or 2 decisions more

void sound(const Critter* c, const char* base) {
    if (base && *base) playSoundVariant(c->myPos, base);
}

Critter* fire(Critter* c, const char* file, Fixed heading, Fixed speed, int32_t lifeMs, Fixed ox, Fixed oy, Fixed oz,
              Fixed scale) {
    return fireProjectile(c, file, heading, speed, lifeMs, ox, oy, oz, scale);
}

// A count from a definition as a Fixed, held at the largest whole value instead of wrapping.
Fixed fixedFromCount(int64_t n) {
    // The largest whole number a 16.16 value holds. The 64-bit parameter lets callers multiply
    // first: a suicide damage of 2000 times 30 is 60000 and is held at 32767.
    constexpr int64_t kLargest = 32767;
    return fixedFromInt(static_cast<int32_t>(n > kLargest ? kLargest : (n < -kLargest ? -kLargest : n)));
}

// rate x t (radians per ms times ms) folded into one turn. The game clock runs far past what a
// 16.16 product holds, and a wrapped product would jump to an unrelated angle.
Fixed angleAtClock(Fixed rate, int32_t clockMs) {
    // At 0.4 radians per ms a 16.16 product would run out after about 82 seconds, so the product
    // is formed in 64 bits. The remainder keeps the sign of the product, which is still the same
    // angle.
    const int64_t raw = static_cast<int64_t>(rate.raw) * clockMs;
    return Fixed::fromRaw(static_cast<int32_t>(raw % kTwoPiRaw));
}

Vec3 predictedPlayer(const Critter* c) { return predictTargetPosition(c, gPlayer); }

// With bTrackingAvatar: the upper layer (or the body without one) turns toward the predicted
// player. True when the upper layer turned.
bool aimAtPlayer(Critter* c) {
    if (!c->bTrackingAvatar || !gPlayer) return false;
    return aimCritterAt(c, predictedPlayer(c));
}

void faceThePlayer(Critter* c) {
    if (c->bTrackingAvatar && gPlayer) faceCritterToward(c, predictedPlayer(c));
}

// Reads gPlayer without a test, as pushPlayerAwayFrom does, so callers must have ruled out a
// missing player.
int64_t distance2ToPlayer(const Critter* c) { return distance2XY(c->myPos, gPlayer->myPos); }

Vec3 unitToward(const Vec3& from, const Vec3& to) { return unitVectorXY(to.x - from.x, to.y - from.y); }

void pushPlayerAwayFrom(const Vec3& from, Fixed strength) {
    const Vec3 u = unitToward(from, gPlayer->myPos);
    addImpulse(gPlayer, u.x * strength, u.y * strength, fixedZero);
}

void advanceTimer(Critter* c, int32_t step) { c->attackTimer = wrapAdd(c->attackTimer, step); }

// The comparison is strict. With a reloadtime of 100 and 25 per decision, the fourth decision
// reaches 100 and is still refused; the fifth, at 125, passes.
bool reloaded(const Critter* c, int32_t extra = 0) {
    return c->attackTimer > static_cast<int32_t>(c->def->reloadtime) + extra;
}

// Follow-up k (1 .. count - 1) after k x tempo ms.
void scheduleBurst(Critter* c, int32_t count, int32_t tempoMs, TimedCallback callback) {
    // Starts at 1 because the caller has fired the first shot itself. A count of 3 with a tempo of
    // 100 adds shots after 100 and 200 ms; a count of 1 or less adds none.
    for (int32_t k = 1; k < count; ++k) scheduleCallback(callback, c, 0, 0, k * tempoMs);
}

// One volley of a shooter: a single shot, or a fan of `spread` shots spreadAngle degrees wide.
void fireVolley(Critter* c, Fixed jitter, Fixed dx, Fixed dy) {
    const CritterDef* d = c->def;
    // With an upper layer the shot follows aim, otherwise the body's facing.
    const Fixed h = (c->upperAnim ? c->aim : c->facing) + jitter;
    const Fixed ox = d->bulletOffsetX + dx, oy = d->bulletOffsetY + dy;
    const auto shoot = [&](Fixed heading) {
        Critter* p = fire(c, d->missile, heading, c->bulletSpeed, d->bulletlife, ox, oy, d->bulletOffsetZ,
                          d->bulletOffsetDistance);
        if (p && d->bulletUpwardForce > fixedZero)
            addImpulse(p, fixedCosRad(c->facing), fixedSinRad(c->facing), d->bulletUpwardForce);
    };
    if (d->spread < 2) {
        shoot(h);
        return;
    }
    // The outer shots lie on the edges of the fan, so the width is divided by one less than the
    // number of shots; the early return above keeps that divisor from being zero. A spread of 3
    // over 30 degrees fires at +15, 0 and -15 degrees around h.
    const Fixed width = d->spreadAngle * kRadiansPerDegree;
    const Fixed between = Fixed::fromRaw(width.raw / (d->spread - 1));
    const Fixed first = h + Fixed::fromRaw(width.raw / 2);
    for (int32_t i = 0; i < d->spread; ++i) shoot(first - fixedMulInt(between, i));
}

// The burst's later volleys of a shooter or multi-shot.
void scheduleVolleys(Critter* c) {
    // effectBurst includes the volley already fired. The later ones run shooterVolley, which
    // schedules nothing itself, so a burst cannot multiply.
    if (c->def->effectBurst > 1) scheduleBurst(c, c->def->effectBurst, c->def->effectBTempo, shooterVolley);
}

// Picks -2, -1, 0, 1 or 2 times the spread: 0.05 gives at most 0.1 radians to either side.
Fixed jitterOf(Fixed spread) { return fixedMulInt(spread, gameRand() % 5 - 2); }

enum class Side { Left, Right };

// One shot of a bazooka's left or right weapon. The muzzles mirror each other about the forward
// axis; a weapon with trajectory on target aims from its own muzzle at the player.
void weaponShot(Critter* c, Side side, bool jittered) {
    const CritterDef* d = c->def;
    const bool left = side == Side::Left;
    // For equal weapon angles the two directions lie evenly around facing minus a quarter pi. With
    // both angles at 0 they are facing and facing minus half pi.
    const Fixed a = left ? c->facing + d->leftWeaponAngle * kRadiansPerDegree
                         : c->facing - kBehaviourHalfPi - d->rightWeaponAngle * kRadiansPerDegree;
    const Vec3 dir = directionOf(a);
    const Fixed hyp = left ? d->leftWeaponHypotenuse : d->rightWeaponHypotenuse;
    const Fixed mx = (left ? d->leftWeaponOffsetX : d->rightWeaponOffsetX) + hyp * dir.x;
    const Fixed my = (left ? d->leftWeaponOffsetY : d->rightWeaponOffsetY) + hyp * dir.y;
    Fixed heading = c->facing;
    const bool onTarget = left ? d->leftIsTrajectoryOnTarget : d->rightIsTrajectoryOnTarget;
    // Aims at the player's present position, not the predicted one, and starts from the muzzle so
    // that the shot does not pass beside the target by the muzzle's offset. Without a player the
    // shot keeps the critter's facing.
    if (onTarget && gPlayer) heading = headingToward({c->myPos.x + mx, c->myPos.y + my, fixedZero}, gPlayer->myPos);
    if (jittered) heading = heading + jitterOf(left ? d->leftWeaponBRandom : d->rightWeaponBRandom);
    fire(c, left ? d->leftMissile : d->rightMissile, heading,
         left ? d->leftWeaponBulletSpeed : d->rightWeaponBulletSpeed,
         left ? d->leftWeaponBulletLife : d->rightWeaponBulletLife, mx, my, fixedZero, fixedZero);
}

// Three shots leave at h and 0.3 radians to either side. Follow-up volleys go through
// shooterVolley and so use the definition's spread, not this fixed fan.
void fireThree(Critter* c, Fixed h) {
    const CritterDef* d = c->def;
    for (const Fixed heading : {h, h + kMultiShotSpread, h - kMultiShotSpread})
        fire(c, d->missile, heading, c->bulletSpeed, d->bulletlife, d->bulletOffsetX, d->bulletOffsetY,
             d->bulletOffsetZ, d->bulletOffsetDistance);
    scheduleVolleys(c);
}

void flashWhite(const Critter* c) { addLightFlash(c->myPos, {}, kFlashRadius, kFlashFull, kFlashFull, kFlashFull); }

// Build-to-charge and its ranged form (which builds while the player is beyond shootrange):
// state 0 idle, 1 building up, 2 charging.
void buildAndCharge(Critter* c, int32_t step, AiId id, bool beyondRange) {
    // The state is kept under the caller's number, so the near and the ranged form do not disturb
    // each other.
    uint8_t& s = c->aiState[id];
    const CritterDef* d = c->def;
    faceThePlayer(c);
    advanceTimer(c, step);
    if (!gPlayer) return;
    const int64_t d2 = distance2ToPlayer(c);
    const int64_t r2 = squareWide(d->shootrange);
    const bool inPlace = beyondRange ? d2 > r2 : d2 <= r2;
    // Once building has begun it continues even if the player leaves the required range. The
    // critter flashes and has its speed held at zero at each decision until the charge.
    if ((s == 1 || (reloaded(c) && inPlace)) && s != 2) {
        flashWhite(c);
        s = 1;
        c->moveSpeed = fixedZero;
    }
    // The timer is not reset between stages, so the thresholds add up. With reloadtime 100,
    // effectDelay 50 and the player in place throughout, building starts at 125, the charge at 175
    // and the recovery ends at 275.
    if (reloaded(c, d->effectDelay) && s == 1) {
        // Friction drops to a tenth so that the single impulse carries the critter far. The last
        // stage restores it from the definition, as it does not undo itself.
        c->friction = kChargeFrictionScale * c->friction;
        const Vec3 u = unitToward(c->myPos, gPlayer->myPos);
        addImpulse(c, u.x * d->effectCharge, u.y * d->effectCharge, fixedZero);
        c->moveSpeed = d->movespeed;
        s = 2;
    }
    if (reloaded(c, d->effectDelay + kChargeRecoverSteps) && s == 2) {
        c->friction = d->friction;
        s = 0;
        c->attackTimer = 0;
    }
}

Fixed signOf(Fixed v) { return v > fixedZero ? fixedOne : (v < fixedZero ? -fixedOne : fixedZero); }

// A generator's child offsets, indexed by the step modulo 4.
constexpr int32_t kGeneratorOffsets[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

void spawnGeneratorChild(Critter* g, int32_t step) {
    const CritterDef* d = g->def;
    Critter* child = spawnCritter(d->missile);
    if (!child) return;
    child->group = 0;
    child->firedBy = g;
    // Handler and firedBy belong together: generatorChildDeath finds the generator through firedBy
    // to give back its place in childCount.
    child->deathHandler = generatorChildDeath;
    Fixed x = g->myPos.x, y = g->myPos.y;
    if (d->generateAtRand) {
        // The double modulo keeps the index within 0 to 3 even for a negative step: -1 becomes 3.
        const int32_t k = ((step % 4) + 4) % 4;
        x = x + fixedFromInt(kGeneratorOffsets[k][0]);
        y = y + fixedFromInt(kGeneratorOffsets[k][1]);
    }
    placeCritterXY(child, x, y);
    child->facing = g->facing;
    child->aim = d->generateAtRand ? g->facing : g->facing - kQuarterPi;
    snapCritterHeadings(child);
}

}  // namespace

// Tries the upper layer first and the body only if that is refused or lacks the animation. The
// callback is stored after the play call because starting an animation clears the layer's slot.
bool startAttackAction(Critter* c, const char* name, int32_t priority, AnimEventCallback callback, ActingLock lock) {
    bool started = false;
    if (playUpperAnimation(c, name, false, priority)) {
        c->onUpperAnimEvent = callback;
        started = true;
    } else if (playLowerAnimation(c, name, false, priority)) {
        c->onLowerAnimEvent = callback;
        started = true;
    }
    // Written after the play calls, since playLowerAnimation clears bActing when it accepts a
    // priority. If neither layer started, the lock is released, or no end of an animation would
    // release it.
    if (lock == ActingLock::Always || (lock == ActingLock::UnlessMoveWhenShooting && !c->def->moveWhenShooting))
        c->bActing = started ? 1 : 0;
    return started;
}

bool isInFiringCone(const Critter* c, const Critter* target, Fixed range) {
    if (!c || !target) return false;
    if (distance2XY(c->myPos, target->myPos) > squareWide(range)) return false;
    // Uses the heading that is drawn, not the one wanted, so a critter still turning has to come
    // round before it may fire.
    const Fixed drawn = c->upperAnim ? c->upperLayer.heading : c->lowerLayer.heading;
    const Vec3 ahead = directionOf(drawn + kHeadingToDirection);
    const Vec3 toAhead = unitVectorXY(range * ahead.x, range * ahead.y);
    const Vec3 toTarget = unitToward(c->myPos, target->myPos);
    // About 41.4 degrees to either side.
    constexpr Fixed kConeCosine = 0.75_fx;
    // The dot product of two unit vectors is the cosine between them: 30 degrees off gives 0.87
    // and passes, 45 degrees gives 0.71 and fails.
    return toAhead.x * toTarget.x + toAhead.y * toTarget.y > kConeCosine;
}

Fixed headingToward(const Vec3& from, const Vec3& to) {
    const Vec3 u = unitToward(from, to);
    return -kQuarterPi - vectorToAngle(u.x, u.y);
}

void meleeStrike(Critter* c) {
    if (!c || !gPlayer) return;
    const CritterDef* d = c->def;
    // Measured again at the cue frame, as the player may have moved since the swing began. A
    // diameter of 1 starts the swing within 1 tile and still hits within 1.5.
    if (distance2ToPlayer(c) > squareWide(d->diameter + kMeleeReachBeyondDiameter)) return;
    pushPlayerAwayFrom(c->myPos, fixedMulInt(d->effectForce, kMeleeForceScale));
    damageCritter(c, gPlayer, fixedFromCount(d->damagepc));
    sound(c, d->meleeSound);
}

void suicideBlast(Critter* c) {
    if (!c) return;
    const CritterDef* d = c->def;
    explodeAtCritter(c, kSuicideRadius, fixedFromCount(d->damagepc),
                                     fixedFromCount(int64_t{kSuicideForcePerDamage} * d->damagepc), kSuicideEffect);
    if (gPlayer && distance2XYZ(c->myPos, gPlayer->myPos) <= wide(kSuicideReach2) &&
        distance2ToPlayer(c) <= wide(kSuicideFlatReach2))
        damageCritter(c, gPlayer, fixedFromCount(d->damagepc));
    // Comes last, after the blast and the player's hit have used the critter's position.
    killCritter(c, nullptr);
}

void shooterFire(Critter* c) {
    if (!c) return;
    fireVolley(c, fixedZero, fixedZero, fixedZero);
    scheduleVolleys(c);
}

void shooterVolley(void* object, uint32_t dxRaw, uint32_t dyRaw) {
    auto* c = static_cast<Critter*>(object);
    if (!c) return;
    // Drawn once per volley, so a whole fan shifts together and keeps its spacing. The raw offsets
    // go back through int32_t to keep negative values.
    const Fixed jitter = jitterOf(c->def->effectBRandom);
    fireVolley(c, jitter, Fixed::fromRaw(static_cast<int32_t>(dxRaw)), Fixed::fromRaw(static_cast<int32_t>(dyRaw)));
}

void bazookaFire(Critter* c) {
    if (!c) return;
    const CritterDef* d = c->def;
    // Each weapon has its own count and tempo, so the two bursts run independently. The first shot
    // is unjittered; the scheduled ones are jittered.
    if (d->hasLeftWeapon) {
        weaponShot(c, Side::Left, false);
        scheduleBurst(c, d->leftWeaponBurst, d->leftWeaponBTempo, leftWeaponShot);
    }
    if (d->hasRightWeapon) {
        weaponShot(c, Side::Right, false);
        scheduleBurst(c, d->rightWeaponBurst, d->rightWeaponBTempo, rightWeaponShot);
    }
}

void leftWeaponShot(void* object, uint32_t, uint32_t) {
    if (object) weaponShot(static_cast<Critter*>(object), Side::Left, true);
}

void rightWeaponShot(void* object, uint32_t, uint32_t) {
    if (object) weaponShot(static_cast<Critter*>(object), Side::Right, true);
}

void aoeBlast(Critter* c) {
    if (!c) return;
    const CritterDef* d = c->def;
    // For a positive distance the centre lies behind the critter.
    const Vec3 dir = directionOf(c->facing - kQuarterPi);
    const Vec3 q = {c->myPos.x + d->aoeOffsetDistance * dir.x + d->aoeOffsetX,
                    c->myPos.y + d->aoeOffsetDistance * dir.y + d->aoeOffsetY, c->myPos.z};
    const Fixed facing = fixedFromInt(gameRand() % 360) * kRadiansPerDegree;
    spawnExplosion(q, q, facing, d->effectRadius, fixedZero, fixedZero, d->missile);
    // Range and push are measured from the blast's centre, not the critter. An effectRadius of 5
    // hurts the player within 4 tiles.
    if (!gPlayer || distance2XY(q, gPlayer->myPos) > squareWide(kAoeHitFraction * d->effectRadius)) return;
    pushPlayerAwayFrom(q, fixedMulInt(d->effectForce, kAoeForceScale));
    damageCritter(c, gPlayer, d->effectDamage);
}

void rangedAoeBlast(Critter* c) {
    if (!c) return;
    const CritterDef* d = c->def;
    // The explosion is given no damage and no force of its own; the player's share is dealt
    // separately below.
    explodeAtCritter(c, d->effectRadius, fixedZero, fixedZero, d->missile);
    if (!gPlayer || distance2ToPlayer(c) > squareWide(kAoeHitFraction * d->effectRadius)) return;
    pushPlayerAwayFrom(c->myPos, fixedMulInt(d->effectForce, kAoeForceScale));
    damageCritter(c, gPlayer, d->effectDamage);
}

void chargeStart(Critter* c) {
    if (!c) return;
    if (gPlayer) {
        const Vec3 u = unitToward(c->myPos, gPlayer->myPos);
        // The goal lies four tiles past the player and stays fixed during the charge, so a player
        // who steps aside is not followed. From (0, 0) with the player at (3, 0) it is (7, 0).
        c->storedPoint = {gPlayer->myPos.x + kChargeBeyondPlayer * u.x, gPlayer->myPos.y + kChargeBeyondPlayer * u.y,
                          fixedZero};
    }
    // Taken from the definition and not from the current speed, so repeated charges do not
    // compound.
    c->moveSpeed = fixedMulInt(c->def->movespeed, kChargeSpeedScale);
    // Priority 100 replaces the "build" animation at 10. Accepting it also clears bActing, which
    // lets the critter think and steer during the charge; being a loop, it lasts until ai_charge
    // resets it.
    playLowerAnimation(c, "charge", true, 100);
    sound(c, c->def->meleeSound);
    c->aiState[65] = 2;
}

void coneShot(Critter* c) {
    if (!c) return;
    // Offsets in radians, the widest about 11.5 degrees. One is drawn for each shot, so the cone
    // fills up over several attacks.
    static constexpr Fixed kConeOffsets[5] = {fixedZero, 0.2_fx, 0.1_fx, -0.1_fx, -0.2_fx};
    const Fixed heading = c->facing + kConeOffsets[gameRand() % 5];
    fire(c, c->def->missile, heading, c->bulletSpeed, c->def->bulletlife, fixedZero, fixedZero, fixedZero, fixedZero);
}

void multiShotAim(Critter* c) {
    if (c) fireThree(c, c->aim);
}

void multiShotBody(Critter* c) {
    if (c) fireThree(c, c->facing);
}

void generatorChildDeath(Critter* child, int32_t) {
    // Undoes the increment that ai_generator made for this child, so the generator may spawn
    // again.
    if (child && child->firedBy) child->firedBy->childCount -= 1;
}

void ai_beacon(Critter* c, int32_t step) {
    advanceTimer(c, step);
    if (!reloaded(c)) return;
    const CritterDef* d = c->def;
    addLightFlash(c->myPos, {}, kFlashRadius, d->flash_R, d->flash_G, d->flash_B);
    c->attackTimer = 0;
}

void ai_melee(Critter* c, int32_t step) {
    aimAtPlayer(c);
    advanceTimer(c, step);
    // The timer runs on while the player is out of reach, so a reloaded critter strikes at the
    // first decision that finds the player close enough.
    if (!gPlayer || !reloaded(c) || distance2ToPlayer(c) > squareWide(c->def->diameter)) return;
    startAttackAction(c, "melee", 90, meleeStrike, ActingLock::UnlessMoveWhenShooting);
    // Reset even if no animation started, so a refused swing costs a full reload.
    c->attackTimer = 0;
}

void ai_shooter(Critter* c, int32_t step) {
    if (!gPlayer) return;
    // Out of the cone the timer stands.
    if (!c->def->isAlwaysShooting && !isInFiringCone(c, gPlayer, c->def->shootrange)) return;
    aimAtPlayer(c);
    advanceTimer(c, step);
    // Drawn anew at each decision in the cone. With a reloadtime of 100, a timer of 125 fires on
    // remainder 0, 150 on 0 or 1, and 175 on all three.
    const int32_t r = gameRand();
    if (!reloaded(c, kReloadJitterSteps * (r % 3))) return;
    startAttackAction(c, "fire", 90, shooterFire, ActingLock::UnlessMoveWhenShooting);
    c->attackTimer = 0;
    sound(c, c->def->shootSound);
}

void ai_suicide(Critter* c, int32_t) {
    // Needs no timer: the state entry blocks a second start once the fuse has been lit.
    if (!gPlayer || c->aiState[56] != 0) return;
    if (distance2XYZ(c->myPos, gPlayer->myPos) > wide(kSuicideReach2)) return;
    sound(c, c->def->meleeSound);
    startAttackAction(c, "fire", 100, suicideBlast, ActingLock::UnlessMoveWhenShooting);
    c->aiState[56] = 1;  // once, even without a "fire" animation (then it never goes off)
}

void ai_spiral_shot(Critter* c, int32_t step) {
    const Fixed spin = c->lowerAnim ? c->lowerAnim->spin : fixedZero;
    const Fixed rate = spin == fixedZero ? kSpiralDefaultRate : spin;
    aimAtPlayer(c);
    advanceTimer(c, step);
    if (!reloaded(c)) return;
    c->attackTimer = 0;
    c->bActing = playLowerAnimation(c, "fire", false, 10) ? 1 : 0;
    playUpperAnimation(c, "fire", false, 10);
    // The three shots leave at once, not at a cue frame, a third of a turn apart. Taking the base
    // angle from the game clock turns the pattern from one volley to the next.
    const Fixed a = angleAtClock(rate, gGameClock);
    const CritterDef* d = c->def;
    for (int32_t k = 0; k < 3; ++k)
        fire(c, d->missile, a + fixedMulInt(kThirdOfTurn, k), c->bulletSpeed, d->bulletlife, fixedZero, fixedZero,
             fixedZero, d->bulletOffsetDistance);
}

void ai_wave_shot(Critter* c, int32_t step) {
    // Turns toward the player at about one decision in eight, so the aim lags behind a moving
    // target.
    if (c->bTrackingAvatar && gPlayer && gameRand() % 8 == 0) aimCritterAt(c, predictedPlayer(c));
    advanceTimer(c, step);
    if (!reloaded(c)) return;
    c->attackTimer = 0;
    playLowerAnimation(c, "fire", false, 10);
    playUpperAnimation(c, "fire", false, 10);
    c->moveSpeed = fixedZero;
    // Swings up to 0.4 radians to either side of the drawn heading, one full wave in about 2.1
    // seconds of game time.
    const Fixed heading = c->lowerLayer.heading + kWaveAmplitude * fixedSinRad(angleAtClock(kWaveRate, gGameClock));
    fire(c, c->def->missile, heading, c->bulletSpeed, c->def->bulletlife, fixedZero, fixedZero, fixedZero, fixedZero);
}

void ai_bazooka(Critter* c, int32_t step) {
    // Reloads at every decision, in the cone or not.
    advanceTimer(c, step);
    if (!gPlayer) return;
    if (!c->def->isAlwaysShooting && !isInFiringCone(c, gPlayer, c->def->shootrange)) return;
    aimAtPlayer(c);
    // Since the timer also ran outside the cone, a long wait there outlasts the random delay and
    // the first decision inside fires.
    const int32_t r = gameRand();
    if (!reloaded(c, kReloadJitterSteps * (r % 3))) return;
    startAttackAction(c, "cannon", 90, bazookaFire, ActingLock::UnlessMoveWhenShooting);
    c->attackTimer = 0;
    sound(c, c->def->shootSound);
}

void ai_build_to_aoe(Critter* c, int32_t step) {
    faceThePlayer(c);
    advanceTimer(c, step);
    if (!gPlayer || !reloaded(c) || distance2ToPlayer(c) > squareWide(c->def->shootrange)) return;
    addImpulse(c, fixedZero, fixedZero, c->def->upwardForceOnAttack);
    startAttackAction(c, "aoe", 10, aoeBlast, ActingLock::UnlessMoveWhenShooting);
    sound(c, c->def->meleeSound);
    c->attackTimer = 0;
}

void ai_build_to_ranged_aoe(Critter* c, int32_t step) {
    faceThePlayer(c);
    advanceTimer(c, step);
    // Tests neither the player nor the range: once reloaded, the blast starts wherever the player
    // is, and rangedAoeBlast checks the distance.
    if (!reloaded(c)) return;
    addImpulse(c, fixedZero, fixedZero, c->def->upwardForceOnAttack);
    startAttackAction(c, "aoe", 10, rangedAoeBlast, ActingLock::Always);
    sound(c, c->def->meleeSound);
    c->attackTimer = 0;
}

void ai_build_to_charge(Critter* c, int32_t step) { buildAndCharge(c, step, 64, false); }

void ai_build_to_ranged_charge(Critter* c, int32_t step) { buildAndCharge(c, step, 66, true); }

// State 0 approach, 1 building, 2 charging, 3 blocked.
void ai_charge(Critter* c, int32_t step) {
    uint8_t& s = c->aiState[65];
    const CritterDef* d = c->def;
    faceThePlayer(c);
    // Reduced to -1, 0 or 1 per axis to probe one step ahead. Read before the states below change
    // moveTarget, so it tests the way the critter was already heading.
    const Fixed sx = signOf(c->moveTarget.x - c->myPos.x);
    const Fixed sy = signOf(c->moveTarget.y - c->myPos.y);
    const bool free = !gWorld || isMoveFree(*gWorld, c->myPos.x, c->myPos.y, sx, sy, c);
    advanceTimer(c, step);
    if (!gPlayer) return;
    const Vec3 player = gPlayer->myPos;
    if (s == 0 && !reloaded(c)) {
        setMoveTarget(c, player.x, player.y);
    } else if (s == 0) {
        faceCritterToward(c, predictedPlayer(c));
        // Must be set before the attack starts: without a "build" animation chargeStart runs at
        // once and sets state 2, which a later write would undo.
        s = 1;
        setMoveTarget(c, c->myPos.x, c->myPos.y);
        if (!startAttackAction(c, "build", 10, chargeStart, ActingLock::Always)) chargeStart(c);
    } else if (s == 3 ||
               (s == 2 && (distance2XY(c->myPos, c->storedPoint) < wide(kChargeBlockedReach2) ||
                           reloaded(c, kChargeLongestSteps)))) {
        // The looping charge animation never completes by itself and would hold priority 100, so
        // it is reset here. With a reloadtime of 100, a charge that reaches nothing gives up once
        // the timer passes 350.
        resetLowerAnimation(c);
        c->moveSpeed = d->movespeed;
        s = 0;
        setMoveTarget(c, player.x, player.y);
        c->attackTimer = 0;
    } else if (s == 2) {
        // Set again because the movement behaviour ran earlier in this decision and may have
        // chosen another target. A blocked charge is marked now and ended at the next decision.
        setMoveTarget(c, c->storedPoint.x, c->storedPoint.y);
        if (!free) s = 3;
    }
}

void ai_cone(Critter* c, int32_t step) {
    faceThePlayer(c);
    advanceTimer(c, step);
    if (!reloaded(c)) return;
    startAttackAction(c, "fire", 10, coneShot, ActingLock::Untouched);
    c->attackTimer = 0;
}

// State 0 idle, 1 about to spawn, 2 spawned.
void ai_generator(Critter* c, int32_t step) {
    uint8_t& s = c->aiState[69];
    const CritterDef* d = c->def;
    faceThePlayer(c);
    advanceTimer(c, step);
    const bool near = gPlayer && distance2ToPlayer(c) < squareWide(d->shootrange);
    // A spawn once announced goes ahead even if the player leaves. Without a player none is
    // announced.
    if ((s == 1 || (reloaded(c) && c->childCount < d->creaturesGenerated && near)) && s != 2) s = 1;
    if (reloaded(c, d->effectDelay) && s == 1) {
        // A child that cannot be made counts all the same.
        spawnGeneratorChild(c, step);
        c->childCount += 1;
        // Spawning and resetting take separate decisions. With reloadtime 100 and effectDelay 50
        // the child comes at 175 and the timer restarts at 200, a cycle of eight decisions.
        s = 2;
    } else if (reloaded(c, d->effectDelay + kAiFixedStep) && s == 2) {
        s = 0;
        c->attackTimer = 0;
    }
}

void ai_multi_shot(Critter* c, int32_t step) {
    const bool upper = aimAtPlayer(c);
    advanceTimer(c, step);
    if (!reloaded(c)) return;
    // The choice is made at the start, but the callback reads aim or facing at its cue frame, so
    // the three shots follow turns made in between.
    startAttackAction(c, "fire", 10, upper ? multiShotAim : multiShotBody, ActingLock::Untouched);
    c->attackTimer = 0;
}
