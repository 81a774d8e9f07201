/*
 * Drives the final boss and its helpers. ai_noggin_attack looks up the current stage in
 * kNogginStages, starts that row's animation once enough time has passed, and moves to the row's
 * next stage; the cue callback then fires at once or spreads its shots over timed events. The
 * stage sits in the Noggin's aiState byte 92, which ai_noggin_move also rewrites on a retreat and
 * each tentacle reads through its owner, so one change redirects the attack and the tentacles
 * alike.
 */
#include "critters/boss_noggin.h"

#include "critters/ai_tick.h"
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
#include "engine/random.h"
#include "engine/timed_events.h"

int32_t gGrubCount = 0;

namespace {

// The Noggin fires straight toward +y whatever its facing.
constexpr Fixed kNogginHeading = -0.7853982_fx;
constexpr Fixed kTwoPi = 6.2831853_fx;
constexpr int kStageByte = 92;
constexpr int kRetreatByte = 51;

constexpr const char* kSpreadFile = "data/dynamic/FinalLevel/noggin_spread.txt";
constexpr const char* kEggFile = "data/dynamic/FinalLevel/noggin_egg.txt";
constexpr const char* kDrainFile = "data/dynamic/FinalLevel/noggin_LSDrain.txt";

// Repeated names weight the draw: grubs 1 to 3 stand three times, 4 to 6 twice and 7 to 9 once, so
// grub1 comes 3 times in 18 and grub9 once.
constexpr const char* kGrubFiles[18] = {
    "data/dynamic/FinalLevel/grub1.txt", "data/dynamic/FinalLevel/grub2.txt", "data/dynamic/FinalLevel/grub3.txt",
    "data/dynamic/FinalLevel/grub4.txt", "data/dynamic/FinalLevel/grub5.txt", "data/dynamic/FinalLevel/grub6.txt",
    "data/dynamic/FinalLevel/grub7.txt", "data/dynamic/FinalLevel/grub8.txt", "data/dynamic/FinalLevel/grub9.txt",
    "data/dynamic/FinalLevel/grub1.txt", "data/dynamic/FinalLevel/grub2.txt", "data/dynamic/FinalLevel/grub3.txt",
    "data/dynamic/FinalLevel/grub4.txt", "data/dynamic/FinalLevel/grub5.txt", "data/dynamic/FinalLevel/grub6.txt",
    "data/dynamic/FinalLevel/grub1.txt", "data/dynamic/FinalLevel/grub2.txt", "data/dynamic/FinalLevel/grub3.txt",
};

// Each row is a fan of five shots 0.3 apart. The middle row is centred on the heading; the others
// are the same fan turned by 0.1 to either side, so changing rows sends shots into the gaps.
constexpr Fixed kSpreadOffsets[3][5] = {
    {-0.7_fx, -0.4_fx, -0.1_fx, 0.2_fx, 0.5_fx},
    {-0.6_fx, -0.3_fx, 0_fx, 0.3_fx, 0.6_fx},
    {-0.5_fx, -0.2_fx, 0.1_fx, 0.4_fx, 0.7_fx},
};

struct TimedOffset {
    Fixed offset;
    int32_t delayMs;
};
// Offsets of 5, 15, 20 and 25 degrees to either side, in radians, sent in pairs 5 ms apart with
// 115 ms between pairs.
constexpr TimedOffset kEggSalvo[8] = {{0.436332_fx, 5},    {0.349066_fx, 10},   {0.261799_fx, 125},
                                      {0.0872665_fx, 130}, {-0.349066_fx, 245}, {-0.436332_fx, 250},
                                      {-0.0872665_fx, 365}, {-0.261799_fx, 370}};
constexpr int32_t kDrainDelays[7] = {5, 10, 125, 130, 245, 250, 365};
constexpr Fixed kDrainStep = 0.8988445_fx;  // seven steps once round the circle

void spread(Critter* noggin, int which) {
    for (Fixed offset : kSpreadOffsets[which])
        fireProjectile(noggin, kSpreadFile, kNogginHeading + offset, 25_fx, 2000, fixedZero, fixedZero,
                       fixedOne, fixedZero);
}

void spreadLater(void* object, uint32_t which, uint32_t) {
    if (object) spread(static_cast<Critter*>(object), static_cast<int>(which));
}

void spreadTriple(Critter* noggin, int which) {
    spread(noggin, which);
    scheduleCallback(spreadLater, noggin, static_cast<uint32_t>(which), 0, 150);
    scheduleCallback(spreadLater, noggin, static_cast<uint32_t>(which), 0, 300);
}

// An egg or a drain blob: thrown up along the Noggin's heading, the faster the less it spreads.
void lobbed(Critter* noggin, const char* file, int32_t baseSpeed, Fixed offset) {
    // One draw sets heading, speed and life together. For an egg with base speed 28, r = 0 turns
    // it by -0.1 and gives speed 28 for 2000 ms; r = 4 turns it by +0.1 and gives speed 24 for
    // 1600 ms.
    const int r = gameRand() % 5;
    Critter* shot = fireProjectile(noggin, file, kNogginHeading + fixedFromInt(r - 2) * 0.05_fx + offset,
                                   fixedFromInt(baseSpeed - r), (20 - r) * 100, fixedZero, fixedZero,
                                   fixedZero, fixedZero);
    if (shot) addImpulse(shot, fixedCosRad(kNogginHeading), fixedSinRad(kNogginHeading), 300_fx);
}

void eggLater(void* object, uint32_t offset, uint32_t) {
    if (object) nogginEgg(static_cast<Critter*>(object), argFixed(offset));
}
void drainLater(void* object, uint32_t offset, uint32_t) {
    if (object) nogginDrain(static_cast<Critter*>(object), argFixed(offset));
}
void boltLater(void* object, uint32_t heading, uint32_t) {
    if (object) tentacleBolt(static_cast<Critter*>(object), argFixed(heading));
}

struct NogginStage {
    int32_t needs;  // attackTimer at least
    const char* animation;
    AnimEventCallback callback;  // null: chosen by a draw (stage 0)
    uint8_t next;
};
// Indexed by the stage number, so the order of rows matters. Stages 2 to 5 lead round in a loop
// (2, 3, 4, 5, 2), swinging the fan A, B, C, B. No row leads to stage 6: ai_noggin_move sets it,
// and a counted retreat can also send the loop back to 0.
const NogginStage kNogginStages[7] = {
    {125, "egg", nullptr, 1},
    {125, "fire", nogginShot, 2},
    {100, "fire", nogginSpreadTripleA, 3},
    {100, "fire", nogginSpreadTripleB, 4},
    {100, "fire", nogginSpreadTripleC, 5},
    {100, "fire", nogginSpreadTripleB, 2},
    {200, "egg", nogginDrainRing, 0},
};

}  // namespace

// Does not touch gGrubCount or set grubDeath; a caller that wants the grub counted must do both.
Critter* spawnRandomGrub(Fixed x, Fixed y) {
    const char* file = kGrubFiles[gameRand() % 18];
    Critter* grub = spawnCritter(file);
    if (!grub) return nullptr;
    placeCritterXY(grub, x, y);
    grub->facing = fixedFromInt(gameRand() % 360) * kRadiansPerDegree;
    snapCritterHeadings(grub);
    return grub;
}

void grubDeath(Critter*, int32_t) { gGrubCount -= 1; }

void nogginSpreadA(Critter* noggin) { spread(noggin, 0); }
void nogginSpreadB(Critter* noggin) { spread(noggin, 1); }
void nogginSpreadC(Critter* noggin) { spread(noggin, 2); }
void nogginSpreadTripleA(Critter* noggin) { spreadTriple(noggin, 0); }
void nogginSpreadTripleB(Critter* noggin) { spreadTriple(noggin, 1); }
void nogginSpreadTripleC(Critter* noggin) { spreadTriple(noggin, 2); }

void nogginShot(Critter* noggin) {
    fireProjectile(noggin, noggin->def->missile, kNogginHeading, 21_fx, 3000, fixedZero, fixedZero,
                   fixedOne, fixedZero);
}

void nogginEgg(Critter* noggin, Fixed offset) { lobbed(noggin, kEggFile, 28, offset); }

void nogginEggSalvo(Critter* noggin) {
    for (const TimedOffset& e : kEggSalvo) scheduleCallback(eggLater, noggin, fixedArg(e.offset), 0, e.delayMs);
}

void nogginDrain(Critter* noggin, Fixed offset) { lobbed(noggin, kDrainFile, 35, offset); }

void nogginDrainRing(Critter* noggin) {
    for (int k = 1; k <= 7; ++k)
        scheduleCallback(drainLater, noggin, fixedArg(fixedMulInt(kDrainStep, k)), 0, kDrainDelays[k - 1]);
}

void tentacleBolt(Critter* tentacle, Fixed heading) {
    fireProjectile(tentacle, tentacle->def->missile, heading, tentacle->bulletSpeed,
                   tentacle->def->bulletlife, fixedZero, 0.4_fx, fixedZero,
                   tentacle->def->bulletOffsetDistance);
}

void tentacleBoltRing(Critter* tentacle) {
    for (int i = 0; i < 12; ++i) {
        // k runs from 10 to 19, so each of the twelve bolts, 30 degrees apart, leaves after 100 to
        // 361 ms and the ring opens in no fixed order.
        const int k = gameRand() % 10 + 10;
        const Fixed heading = tentacle->facing + fixedDiv(fixedMulInt(kTwoPi, i), 12_fx);
        scheduleCallback(boltLater, tentacle, fixedArg(heading), 0, k * k);
    }
}

// ---- Behaviours ----

void ai_tentacle_move(Critter* c, int32_t stageA, int32_t stageB, int32_t stageC, AiId /*attackId*/) {
    // The attack is the definition's own; the tick runs it whether the tentacle is awake or not.
    if (!c->owner) return;
    const int32_t stage = c->owner->aiState[kStageByte];
    if (tentacleAwakeIn(stage, stageA, stageB, stageC)) {
        c->bTrackingAvatar = 1;
        c->moveSpeed = c->def->movespeed;
        resetLowerAnimation(c);
        ai_defend(c);
    } else {
        restOnSpawnSpot(c);
    }
}

void ai_tentacle_6_attack(Critter* c, int32_t step) {
    if (c->bTrackingAvatar) aimAtPredictedPlayer(c);
    c->attackTimer += step;
    if (c->attackTimer > c->def->reloadtime) {
        c->attackTimer = 0;
        c->bActing = startBossAction(c, "fire", 95, tentacleBoltRing) ? 1 : 0;
    }
}

void ai_alien_egg(Critter* c) {
    c->moveSpeed = fixedZero;
    c->bTrackingAvatar = 0;
    c->bAlwaysTrackingAvatar = 0;
    // Squared distance below 2, about 1.41 units. With no player the distance is the largest value
    // and the egg stays.
    if (bossDistance2ToPlayer(c) < wide(2_fx)) killCritter(c, nullptr);
}

void ai_noggin_move(Critter* c) {
    if (!gPlayer) return;
    const int32_t retreats = static_cast<int8_t>(c->aiState[kRetreatByte]);
    Fixed f = fixedOne - fixedMulInt(0.05_fx, retreats);
    if (f < fixedZero) f = fixedZero;
    // Each counted retreat lowers the mark by 5 percent of full health. With 1000 hit points the
    // first comes below 1000, the second below about 950, the third below about 900; the clamp
    // above keeps the mark from going negative.
    const Fixed threshold = fixedMulInt(f, c->def->hitpoints);
    const bool playerAbove = gPlayer->myPos.y < c->myPos.y;
    if (c->hitpoints >= threshold && !playerAbove) return;
    c->moveSpeed = 2.5_fx;
    setMoveTarget(c, c->myPos.x, c->myPos.y - 5_fx);
    // The straight shots go toward +y, so a player at smaller y is behind them; stage 6, the ring
    // of drains, reaches all round. This retreat is not counted.
    if (playerAbove) {
        c->aiState[kStageByte] = 6;
    } else {
        c->aiState[kRetreatByte] = static_cast<uint8_t>(retreats + 1);
        // Stage 1 means the egg action has already been started; it is kept so that a retreat does
        // not start that action again.
        if (c->aiState[kStageByte] != 1) c->aiState[kStageByte] = 0;
    }
}

void ai_noggin_attack(Critter* c, int32_t step) {
    c->attackTimer += step;
    const uint8_t stage = c->aiState[kStageByte];
    if (stage > 6) return;
    const NogginStage& s = kNogginStages[stage];
    if (c->attackTimer < s.needs) return;
    AnimEventCallback callback = s.callback;
    if (!callback) callback = (gameRand() % 2 == 0) ? nogginEggSalvo : nogginDrainRing;
    // Stage and timer change only on a successful start; otherwise the same stage is tried again
    // on the next tick.
    if (startBossAction(c, s.animation, 95, callback)) {
        c->aiState[kStageByte] = s.next;
        c->attackTimer = 0;
    }
}
