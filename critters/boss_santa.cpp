/*
 * Drives the boss's stages and arms with paired behaviours: the move half dashes at a point past
 * the player, and the attack half counts a reload and starts an action whose callback launches
 * fists or rockets. The halves talk through bytes in aiState and the blast flags: an attack in
 * stage 1 or 3 makes the move half choose a new dash target, and the end of an attack permits the
 * next dust blast. Targets and flags are globals, so critters running the same behaviour share
 * them.
 */
#include "critters/boss_santa.h"

#include "critters/ai_tick.h"
#include "critters/behaviour_maths.h"
#include "critters/boss_behaviours.h"
#include "critters/boss_common.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/projectiles.h"
#include "engine/random.h"
#include "engine/timed_events.h"

Vec3 gSanta1DashTarget{};
Vec3 gSanta2DashTarget{};
Vec3 gSanta3DashTarget{};
Vec3 gSantaArmTarget{};
uint8_t gSantaTalkDone = 0;
uint8_t gSantaRoarDone = 0;
// The blast flags are also cleared at the end of an attack, so each attack cycle allows one dust
// blast, while the talk and roar flags are only set here.
uint8_t gSantaBlastDone = 0;
uint8_t gSanta2RoarDone = 0;
uint8_t gSanta2BlastDone = 0;
uint8_t gSanta3BlastDone = 0;

namespace {

bool gSanta1TargetSet = false;
bool gSanta2TargetSet = false;
bool gSanta3TargetSet = false;
bool gArmTargetSet = false;

constexpr Fixed kPi = 3.1415927_fx;
constexpr Fixed kHalfPi = 1.5707964_fx;
constexpr int32_t kFistDoneMs = 500;
constexpr const char* kLeftFistFile = "data/dynamic/santa_fist_left.txt";
constexpr const char* kRightFistFile = "data/dynamic/santa_fist_right.txt";
constexpr const char* kRedRocketFile = "data/dynamic/santa_rocket_R.txt";
constexpr const char* kGreenRocketFile = "data/dynamic/santa_rocket_G.txt";

// The first call of the run puts the target at the critter's mirror image through the player.
void firstTarget(Vec3& target, bool& set, const Critter* c) {
    if (set) return;
    set = true;
    // With the player at x 10 and the critter at x 7, the target is x 13: the overshoot equals the
    // current distance.
    target = vec3Add(gPlayer->myPos, vec3Sub(gPlayer->myPos, c->myPos));
    target.z = fixedZero;
}

// The point `reach` tiles beyond the player, seen from the critter.
Vec3 beyondPlayer(const Critter* c, Fixed reach) {
    // Here the overshoot is fixed whatever the distance: player at x 10, critter at x 7 and reach
    // 1.5 give x 11.5.
    const Vec3 u = unitVectorXY(gPlayer->myPos.x - c->myPos.x, gPlayer->myPos.y - c->myPos.y);
    return {gPlayer->myPos.x + u.x * reach, gPlayer->myPos.y + u.y * reach, fixedZero};
}

void dustBlastOnce(Critter* c, uint8_t& done) {
    // Callers come here on every call spent near the target; the flag keeps that to a single
    // blast.
    if (done) return;
    done = 1;
    explodeAtCritter(c, 2_fx, 16_fx, 30_fx, kSantaDustBlastFile);
}

// Stopped after a dash: slow, no trail, facing where the player will be.
void arrive(Critter* c) {
    // The slow speed stays until an attack or move behaviour puts the definition's speed back.
    c->moveSpeed = 2_fx;
    c->bMissileTrail = 0;
    aimAtPredictedPlayer(c);
}

void fist(Critter* c, const char* file, Fixed angle, Fixed reach) {
    // The angle and reach only place the fist around the body; its flight direction is the
    // critter's facing.
    const Vec3 d = directionOf(angle);
    fireProjectile(c, file, c->facing, c->bulletSpeed, c->def->bulletlife, d.x * reach,
                   d.y * reach + 0.15_fx, fixedZero, fixedZero);
}
void rightFist(Critter* c) { fist(c, kRightFistFile, c->facing - kHalfPi - fixedMulDouble(kPi, 0.91), 0.88_fx); }

void fistDoneLater(void* object, uint32_t, uint32_t) {
    if (object) santaFistDone(static_cast<Critter*>(object));
}
// The rocket's angle offset travels through the scheduler as a raw integer, packed by fixedArg and
// unpacked here.
void redLater(void* object, uint32_t offset, uint32_t) {
    if (object) santaRedRocket(static_cast<Critter*>(object), argFixed(offset));
}
void greenLater(void* object, uint32_t offset, uint32_t) {
    if (object) santaGreenRocket(static_cast<Critter*>(object), argFixed(offset));
}

void rocket(Critter* c, const char* file, Fixed offset) {
    // One draw sets both spread and speed: r = 0 gives -0.1 rad and speed +1, r = 4 gives +0.1 rad
    // and speed -3.
    const int r = gameRand() % 5;
    Critter* shot = fireProjectile(c, file, c->facing + fixedFromInt(r - 2) * 0.05_fx + offset,
                                   c->bulletSpeed - fixedFromInt(r) + fixedOne, c->def->bulletlife,
                                   fixedZero, fixedZero, fixedZero, fixedZero);
    // The push follows the body's facing, not the rocket's own spread angle.
    if (shot) addImpulse(shot, fixedCosRad(c->facing), fixedSinRad(c->facing), 300_fx);
}

// The punch or salvo of stages 1 and 3: starts when reloaded, and re-arms the dust blast once the
// action animation has ended.
void punchOrSalvo(Critter* c, int32_t step, int stateByte, AnimEventCallback callback, uint8_t& blastDone) {
    if (c->bTrackingAvatar) aimAtPredictedPlayer(c);
    c->attackTimer += step;
    // The state byte is 0 while reloading and 1 while the action runs; the move behaviour reads
    // the same byte.
    if (c->attackTimer > c->def->reloadtime && c->aiState[stateByte] == 0) {
        aimAtPredictedPlayer(c);
        // If the action does not start, bActing is 0 and the next call takes the branch below,
        // ending the attack and restarting the reload.
        c->bActing = startBossAction(c, "fire", 95, callback) ? 1 : 0;
        c->moveSpeed = fixedOne;
        c->bMissileTrail = 0;
        c->aiState[stateByte] = 1;
        playBossSound(c, c->def->shootSound);
    } else if (!c->bActing && c->aiState[stateByte] == 1) {
        c->moveSpeed = c->def->movespeed;
        c->bMissileTrail = 1;
        blastDone = 0;
        c->aiState[stateByte] = 0;
        // The timer also ran during the action, so zeroing it here makes the reload count from the
        // action's end.
        c->attackTimer = 0;
    }
}

}  // namespace

void resetSantaDashTargets() {
    // Flags and targets go together: a zeroed target with its flag still set would send the dash
    // to the map origin.
    gSanta1TargetSet = gSanta2TargetSet = gSanta3TargetSet = gArmTargetSet = false;
    gSanta1DashTarget = gSanta2DashTarget = gSanta3DashTarget = gSantaArmTarget = {};
}

void santaFists(Critter* c) {
    fist(c, kLeftFistFile, c->facing + fixedMulDouble(kPi, 0.96), 0.91_fx);
    rightFist(c);
}

void santaRightFist(Critter* c) {
    rightFist(c);
    // After the delay santaFistDone sets the byte to 2, which ai_santa_stage2 takes as the end of
    // the punch.
    scheduleCallback(fistDoneLater, c, 0, 0, kFistDoneMs);
}

void santaFistDone(Critter* c) { c->aiState[84] = 2; }

void santaRocketSalvo(Critter* c) {
    struct Rocket {
        bool red;
        Fixed offset;
        int32_t delayMs;
    };
    // Four pairs about 120 ms apart, with offsets of 25 and 15, 15 and 5, -15 and -25, then -5 and
    // -15 degrees.
    static constexpr Rocket kSalvo[8] = {{true, 0.436332_fx, 5},    {true, 0.261799_fx, 10},
                                         {false, 0.261799_fx, 125}, {false, 0.0872665_fx, 130},
                                         {true, -0.261799_fx, 245}, {true, -0.436332_fx, 250},
                                         {false, -0.0872665_fx, 365}, {false, -0.261799_fx, 370}};
    // Each rocket reads the facing when its timer fires, so the salvo bends with the body if it
    // turns meanwhile.
    for (const Rocket& r : kSalvo) scheduleCallback(r.red ? redLater : greenLater, c, fixedArg(r.offset), 0, r.delayMs);
}

void santaRedRocket(Critter* c, Fixed offset) { rocket(c, kRedRocketFile, offset); }
void santaGreenRocket(Critter* c, Fixed offset) { rocket(c, kGreenRocketFile, offset); }

// ---- Behaviours ----

void ai_santa_move_stage1(Critter* c) {
    if (!gPlayer) return;
    firstTarget(gSanta1DashTarget, gSanta1TargetSet, c);
    if (!gSantaTalkDone && bossDistance2ToPlayer(c) < squareWide(4_fx)) {
        openBossConversation(kSantaStage1Talk);
        gSantaTalkDone = 1;
    }
    if (!gSantaRoarDone) {
        playBossSound(c, c->def->meleeSound);
        gSantaRoarDone = 1;
    }
    setMoveTarget(c, gSanta1DashTarget.x, gSanta1DashTarget.y);
    if (distance2XY(c->myPos, gSanta1DashTarget) < wide(fixedOne)) {
        dustBlastOnce(c, gSantaBlastDone);
        arrive(c);
    }
    if (c->aiState[83] == 1) {
        playBossSound(c, c->def->meleeSound);
        // The byte stays 1 for the whole punch, so the target keeps following the player until the
        // punch ends.
        gSanta1DashTarget = beyondPlayer(c, 1.5_fx);
    }
}

void ai_santa_stage1(Critter* c, int32_t step) { punchOrSalvo(c, step, 83, santaFists, gSantaBlastDone); }

void ai_santa_move_stage2(Critter* c, int32_t step) {
    if (!gPlayer) return;
    firstTarget(gSanta2DashTarget, gSanta2TargetSet, c);
    if (!gSanta2RoarDone) {
        gSanta2RoarDone = 1;
        playBossSound(c, c->def->meleeSound);
        c->moveTimer = 0;
    }
    c->moveTimer += step;
    setMoveTarget(c, gSanta2DashTarget.x, gSanta2DashTarget.y);
    c->bMissileTrail = 1;
    const int64_t d2 = distance2XY(c->myPos, gSanta2DashTarget);
    // The limits apply to squared distance: 1.5 is about 1.22 tiles. Byte 35 is 0 while dashing
    // and 1 once slowed down.
    if (d2 < wide(1.5_fx) && c->aiState[35] == 0) {
        dustBlastOnce(c, gSanta2BlastDone);
        arrive(c);
        c->aiState[35] = 1;
        return;
    }
    // A new dash starts within one tile of the target after slowing down, or once the timer passes
    // 100 in either state.
    if ((d2 < wide(fixedOne) && c->aiState[35] == 1) || c->moveTimer > 100) {
        playBossSound(c, c->def->meleeSound);
        c->moveSpeed = c->def->movespeed;
        gSanta2DashTarget = beyondPlayer(c, 2.2_fx);
        c->aiState[35] = 0;
        c->moveTimer = 0;
    }
}

void ai_santa_stage2(Critter* c, int32_t step) {
    if (c->bTrackingAvatar) aimAtPredictedPlayer(c);
    c->attackTimer += step;
    if (c->attackTimer > c->def->reloadtime && c->aiState[84] == 0) {
        startBossAction(c, "fire", 95, santaRightFist);
        c->aiState[84] = 1;
        playBossSound(c, c->def->shootSound);
    } else if (c->aiState[84] == 2) {
        gSanta2BlastDone = 0;
        c->aiState[84] = 0;
        c->attackTimer = 0;
    }
}

void ai_santa_move_stage3(Critter* c, int32_t step) {
    if (!gPlayer) return;
    firstTarget(gSanta3DashTarget, gSanta3TargetSet, c);
    setMoveTarget(c, gSanta3DashTarget.x, gSanta3DashTarget.y);
    c->moveTimer += step;
    // The timer also forces a stop short of the target, so a dash that cannot reach it still ends.
    if (distance2XY(c->myPos, gSanta3DashTarget) < wide(fixedOne) || c->moveTimer > 150) {
        dustBlastOnce(c, gSanta3BlastDone);
        arrive(c);
        c->moveTimer = 0;
    }
    if (c->aiState[85] == 1) {
        // The mirror point is renewed while the salvo runs, so the next dash overshoots by the
        // distance at its last update.
        gSanta3DashTarget = vec3Add(gPlayer->myPos, vec3Sub(gPlayer->myPos, c->myPos));
        gSanta3DashTarget.z = fixedZero;
    }
}

void ai_santa_stage3(Critter* c, int32_t step) { punchOrSalvo(c, step, 85, santaRocketSalvo, gSanta3BlastDone); }

void ai_santa_arm_move(Critter* c) {
    if (!gPlayer) return;
    firstTarget(gSantaArmTarget, gArmTargetSet, c);
    setMoveTarget(c, gSantaArmTarget.x, gSantaArmTarget.y);
    const int64_t d2 = distance2XY(c->myPos, gSantaArmTarget);
    if (d2 < wide(2_fx)) {
        c->moveSpeed = 2_fx;
        c->bMissileTrail = 0;
    }
    // This must follow the slowdown above: 0.36 squared tiles (0.6 tiles) also passes that test,
    // and full speed has to win.
    if (d2 < wide(0.36_fx)) {
        c->moveSpeed = c->def->movespeed;
        c->bMissileTrail = 1;
        aimAtPredictedPlayer(c);
        // The target is shared, so whichever arm gets here first redirects the other too.
        gSantaArmTarget = beyondPlayer(c, 2_fx);
    }
}
