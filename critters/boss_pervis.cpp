/*
 * Keeps a boss moving by hiding and reappearing, and lets him throw furniture in between. Each
 * disappearance takes one path: the "tele" cue reaches pervisHide, a timed pervisSpawnIn starts
 * "spawn", and that cue runs pervisReappear. Between the two ends aiState byte 28 is 1 and both
 * attacks are off. gPervisStage picks which retreat comes next; a retreat waits longer than a
 * blink and starts a timed chain that gives hit points back one by one.
 */
#include "critters/boss_pervis.h"

#include "critters/animation.h"
#include "critters/behaviour_maths.h"
#include "critters/boss_behaviours.h"
#include "critters/boss_common.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/movement_behaviours.h"
#include "critters/projectiles.h"
#include "engine/random.h"
#include "engine/timed_events.h"

int32_t gPervisStage = 0;

namespace {

constexpr int kHiddenByte = 28;
constexpr Fixed kParkX = 50_fx;
constexpr Fixed kParkY = 50_fx;
constexpr Fixed kBlastForce = 2_fx;
constexpr int32_t kBlinkMs = 500;
constexpr int32_t kRetreatMs = 5000;
constexpr int32_t kRegenStepMs = 50;
constexpr int32_t kFurnitureLifeMs = 3000;
constexpr Fixed kSqrt2 = 1.4142135_fx;

void spawnInLater(void* object, uint32_t, uint32_t) {
    if (object) pervisSpawnIn(static_cast<Critter*>(object));
}
void regenLater(void* object, uint32_t fraction, uint32_t) {
    if (object) pervisRegen(static_cast<Critter*>(object), argFixed(fraction));
}

void retreat(Critter* c, Fixed fraction) {
    pervisHide(c);
    scheduleCallback(spawnInLater, c, 0, 0, kRetreatMs);
    // One hit point every 50 ms is about 100 in the five seconds of hiding. The chain does not
    // look at the hidden byte, so a larger gap goes on closing after he is back.
    scheduleCallback(regenLater, c, fixedArg(fraction), 0, kRegenStepMs);
}

void teleportAway(Critter* c, AnimEventCallback callback) {
    startBossAction(c, "tele", 15, callback);
    playBossSound(c, kPervisTeleportSound);
    c->moveTimer = 0;
}

// A thrown thing: its definition, speed and starting offset from the boss. The pieces fly along
// his facing; x and y move where they start, not where they head.
struct Piece {
    const char* file;
    Fixed speed;
    Fixed x, y;
};
constexpr Fixed s = 1.414_fx;
constexpr Piece kBarrages[8][3] = {
    {{"data/dynamic/chair_purple.txt", 16_fx, 0_fx, -2_fx},
     {"data/dynamic/wardrobe1.txt", 13_fx, s, s},
     {"data/dynamic/ArmoirFly.txt", 13_fx, -s, s}},
    {{"data/dynamic/wardrobe1.txt", 13_fx, 0_fx, 2_fx},
     {"data/dynamic/chair_green.txt", 17_fx, s, -s},
     {"data/dynamic/CandleabraFly.txt", 18_fx, -s, -s}},
    {{"data/dynamic/ArmoirFly.txt", 13_fx, 2_fx, 0_fx},
     {"data/dynamic/chair_red.txt", 15_fx, -s, s},
     {"data/dynamic/chair_purple.txt", 16_fx, -s, -s}},
    {{"data/dynamic/CandleabraFly.txt", 18_fx, -2_fx, 0_fx},
     {"data/dynamic/chair_purple.txt", 16_fx, s, s},
     {"data/dynamic/chair_red.txt", 15_fx, s, -s}},
    {{"data/dynamic/chair_red.txt", 15_fx, s, s},
     {"data/dynamic/chair_green.txt", 17_fx, -2_fx, 0_fx},
     {"data/dynamic/CandleabraFly.txt", 18_fx, 0_fx, -2_fx}},
    {{"data/dynamic/wardrobe1.txt", 13_fx, s, -s},
     {"data/dynamic/ArmoirFly.txt", 13_fx, -2_fx, 0_fx},
     {"data/dynamic/chair_green.txt", 17_fx, 0_fx, 2_fx}},
    {{"data/dynamic/chair_red.txt", 15_fx, -s, s},
     {"data/dynamic/chair_purple.txt", 16_fx, 2_fx, 0_fx},
     {"data/dynamic/chair_green.txt", 17_fx, 0_fx, -2_fx}},
    {{"data/dynamic/wardrobe1.txt", 13_fx, -s, -s},
     {"data/dynamic/ArmoirFly.txt", 13_fx, 2_fx, 0_fx},
     {"data/dynamic/CandleabraFly.txt", 18_fx, 0_fx, 2_fx}},
};
constexpr Piece kVolleys[6] = {
    {"data/dynamic/wardrobe1.txt", 12_fx, -1.5_fx, -1.5_fx},   {"data/dynamic/chair_green.txt", 16_fx, 1.5_fx, 0_fx},
    {"data/dynamic/chair_red.txt", 14_fx, -1.5_fx, 1.5_fx},
    {"data/dynamic/chair_purple.txt", 15_fx, 1.5_fx, -1.5_fx},
    {"data/dynamic/CandleabraFly.txt", 17_fx, 0_fx, -1.5_fx}, {"data/dynamic/ArmoirFly.txt", 12_fx, 1.5_fx, 1.5_fx},
};

Critter* throwPiece(Critter* c, const Piece& p) {
    return fireProjectile(c, p.file, c->facing, p.speed, kFurnitureLifeMs, p.x, p.y, fixedZero,
                          fixedZero);
}

struct Retreat {
    double below;  // share of the definition's hit points
    AnimEventCallback callback;
};
// Indexed by gPervisStage, so the shares must fall from row to row. Each callback heals to 20
// percent above its own mark; as the stage has moved on by then, healing does not bring the same
// retreat back.
const Retreat kRetreats[4] = {
    {0.8, pervisRetreatTo100}, {0.6, pervisRetreatTo80}, {0.4, pervisRetreatTo60}, {0.2, pervisRetreatTo40}};

}  // namespace

void pervisHide(Critter* c) {
    // The blast goes first, so it appears where he leaves; pervisReappear moves first and blasts
    // after, so that it appears where he arrives.
    explodeAtCritter(c, c->diameter, fixedZero, kBlastForce, kPervisBlastFile);
    setCritterPositionXY(c, kParkX, kParkY);
    c->closeAttackAi = kAiNoAttack;
    c->rangeAttackAi = kAiNoAttack;
    c->aiState[kHiddenByte] = 1;
}

void pervisBlink(Critter* c) {
    pervisHide(c);
    scheduleCallback(spawnInLater, c, 0, 0, kBlinkMs);
}

void pervisRetreatTo100(Critter* c) { retreat(c, fixedOne); }
void pervisRetreatTo80(Critter* c) { retreat(c, 0.8_fx); }
void pervisRetreatTo60(Critter* c) { retreat(c, 0.6_fx); }
void pervisRetreatTo40(Critter* c) { retreat(c, 0.4_fx); }

void pervisRegen(Critter* c, Fixed fraction) {
    if (!c) return;
    c->hitpoints += fixedOne;
    // The share in whole percent, so 0.8 of 100 is 80 and not a hair above it.
    const int64_t percent = (static_cast<int64_t>(fraction.raw) * 100 + 0x8000) >> 16;
    // With 300 hit points and 80 percent the chain stops at 240. The point is added before the
    // test, so one is gained even at the mark.
    if (c->hitpoints < fixedFromDouble(static_cast<double>(c->def->hitpoints) * static_cast<double>(percent) / 100.0))
        scheduleCallback(regenLater, c, fixedArg(fraction), 0, kRegenStepMs);
}

void pervisSpawnIn(Critter* c) {
    // The wait may outlive him: a kill in the meantime must not be answered with a return.
    if (!c || isCritterDying(c)) return;
    // He is parked out of sight: whatever is left of his "tele" is not seen, and it must not hold
    // back "spawn" (a tele that outlasts the wait would keep him hidden for good). Without a
    // "spawn" to play he is back at once.
    resetUpperAnimation(c);
    resetLowerAnimation(c);
    if (!startBossAction(c, "spawn", 10, pervisReappear)) pervisReappear(c);
}

void pervisReappear(Critter* c) {
    const int k = gameRand() % 8;
    if (gPlayer) {
        const Fixed a = c->def->moveWhenClose + 0.1_fx;
        const Fixed e = fixedMul(kSqrt2, c->def->moveWhenClose) + 0.1_fx;
        static constexpr int kSigns[8][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}};
        // The four diagonal spots use a on both axes, the four straight ones e on one, which puts
        // all eight at nearly the same distance. With moveWhenClose 3 that is 4.38 and 4.34,
        // outside the 3.18 below which ai_pervismove may blink him away again.
        const Fixed reach = k < 4 ? a : e;
        const Vec3 p = gPlayer->myPos;
        setCritterPositionXY(c, p.x + fixedMulInt(reach, kSigns[k][0]), p.y + fixedMulInt(reach, kSigns[k][1]));
    }
    c->closeAttackAi = c->def->ai_close_attack;
    c->rangeAttackAi = c->def->ai_range_attack;
    c->aiState[kHiddenByte] = 0;
    explodeAtCritter(c, c->diameter, fixedZero, kBlastForce, kPervisBlastFile);
}

void furnitureBarrage(Critter* c) {
    for (const Piece& p : kBarrages[gameRand() % 8]) throwPiece(c, p);
}

void furnitureVolley(Critter* c) {
    Critter* piece = throwPiece(c, kVolleys[gameRand() % 6]);
    if (!piece) return;
    piece->moveAi = 11;  // ai_intercept: it chases the player
    piece->moveSpeed = 4_fx;
    piece->friction = 0.05_fx;
    piece->turnRate = 0.1_fx;
}

// ---- Behaviours ----

void ai_pervismove(Critter* c, int32_t step) {
    c->moveTimer += step;
    if (c->aiState[kHiddenByte] == 1) {
        ai_circle_strafe(c);
        return;
    }
    if (gPervisStage >= 0 && gPervisStage < 4) {
        const Retreat& r = kRetreats[gPervisStage];
        if (c->hitpoints < fixedMulDouble(fixedFromInt(c->def->hitpoints), r.below)) {
            startBossAction(c, "tele", 15, r.callback);
            // Moved on here and not at the cue, so the next tick tests the next lower share
            // instead of starting this retreat again.
            gPervisStage += 1;
            playBossSound(c, kPervisTeleportSound);
            c->moveTimer = 0;
            return;
        }
    }
    if (!gPlayer) return;
    const Fixed near = fixedMul(kSqrt2, c->def->moveWhenClose - 0.75_fx);
    const Fixed far = fixedMul(kSqrt2, c->def->moveWhenFar + 0.75_fx);
    const Fixed d = sqrtWide(bossDistance2ToPlayer(c));
    // Three chances in four on each tick the test holds. A failed draw leaves moveTimer running,
    // so an overdue blink is tried again on the next tick.
    if ((d < near || d > far || c->moveTimer > c->def->moveDelay) && gameRand() % 4 > 0)
        teleportAway(c, pervisBlink);
}

void ai_pervisattack(Critter* c, int32_t step) {
    if (c->bTrackingAvatar) aimAtPredictedPlayer(c);
    c->attackTimer += step;
    // 0 and 1 throw a barrage of three, 2 and 3 a single chaser. The wait is a fixed number, not
    // the definition's reload time.
    const int r = gameRand() % 4;
    if (c->attackTimer > 49) {
        startBossAction(c, "fire", 10, r < 2 ? furnitureBarrage : furnitureVolley);
        c->attackTimer = 0;
        playBossSound(c, c->def->shootSound);
    }
}
