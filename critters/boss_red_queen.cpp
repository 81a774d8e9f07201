/*
 * Runs a queen who rests until the player is near, and a cat that hunts, fades and strikes with
 * paws. The queen's first move behaviour starts "trans", whose cue switches moveAi to the fight;
 * throws and mushrooms then follow, several chained as cue callback, timed event, next action.
 * Byte 40 of aiState says whether she is shrunk and steers both movement and attack; byte 42
 * numbers the scale chains so that a new one ends the old. The cat changes phase by moveTimer, and
 * each paw is a critter that fades in and out by its own timed chain.
 */
#include "critters/boss_red_queen.h"

#include "critters/ai_tick.h"
#include "critters/animation.h"
#include "critters/attack_behaviours.h"
#include "critters/behaviour_maths.h"
#include "critters/boss_behaviours.h"
#include "critters/boss_common.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/movement_behaviours.h"
#include "critters/projectiles.h"
#include "engine/globals.h"
#include "engine/random.h"
#include "engine/timed_events.h"

namespace {

constexpr int kQueenStateByte = 40;     // 0 normal, 1 shrunk
constexpr int kScaleChainByte = 42;     // which scale chain may still run (no behaviour uses 42)
constexpr int kCardRotationByte = 88;   // next card bullet
constexpr int kCatPhaseByte = 38;       // 0 hunting, 1 strafing
constexpr int kPawStartedByte = 87;
constexpr AiId kAiQueenFight = 40;
// The reaches are squared distances: 16 stands for 4 units and 2.25 for 1.5.
constexpr Fixed kTransformReach2 = 16_fx;
constexpr Fixed kNearReach2 = 2.25_fx;
constexpr Fixed kFarReach2 = 16_fx;
constexpr Fixed kFlipReach2 = 16_fx;
constexpr Fixed kScaleStep = 0.05_fx;
constexpr Fixed kSmallest = 0.2_fx;
constexpr int32_t kScaleStepMs = 100;
constexpr int32_t kFadeStepMs = 100;
constexpr Fixed kBulletOffsetX = 0.1_fx;
constexpr Fixed kBulletOffsetY = 0.4_fx;
constexpr Fixed kBulletOffsetScale = 0.03_fx;
constexpr Fixed kHalfPi = 1.5707964_fx;
constexpr Fixed kPawAngle = 0.261798_fx;
constexpr Fixed kPawReach = 1.5_fx;

Critter* asCritter(void* object) { return static_cast<Critter*>(object); }

// Timed events hand back a plain pointer and two numbers. The functions from here to
// pawFadeOutLater restore the types for one callback each and do nothing on a null pointer.
void throwRapidLater(void* o, uint32_t, uint32_t) {
    if (o) rqThrowRapidStart(asCritter(o));
}
void mushStartLater(void* o, uint32_t, uint32_t) {
    if (o) rqMushStart(asCritter(o));
}
void spadeLater(void* o, uint32_t, uint32_t) {
    if (o) rqSpadeShot(asCritter(o));
}
void heartLater(void* o, uint32_t, uint32_t) {
    if (o) rqHeartShots(asCritter(o));
}
void diamondLater(void* o, uint32_t, uint32_t) {
    if (o) rqDiamondShotgun(asCritter(o));
}
void clubLater(void* o, uint32_t, uint32_t) {
    if (o) rqClubArtillery(asCritter(o));
}
void hopBackLater(void* o, uint32_t dx, uint32_t dy) {
    if (o) rqHopBack(asCritter(o), argFixed(dx), argFixed(dy));
}
void lungeLater(void* o, uint32_t dx, uint32_t dy) {
    if (o) rqLunge(asCritter(o), argFixed(dx), argFixed(dy));
}
void pawFadeInLater(void* o, uint32_t step, uint32_t) {
    if (o) cheshirePawFadeIn(asCritter(o), argFixed(step));
}
void pawFadeOutLater(void* o, uint32_t step, uint32_t) {
    if (o) cheshirePawFadeOut(asCritter(o), argFixed(step));
}

// Both layers change by the same amount, which is why the scale chains can test the lower layer
// alone.
void scaleAll(Critter* q, Fixed delta) {
    q->lowerLayer.scale.x += delta;
    q->lowerLayer.scale.y += delta;
    q->upperLayer.scale.x += delta;
    q->upperLayer.scale.y += delta;
}

// One step of a scale chain; a chain that a newer one replaced stops.
void shrinkStep(void* o, uint32_t chain, uint32_t) {
    Critter* q = asCritter(o);
    // A step carries the number its chain began with. Once newScaleChain has raised the byte, a
    // waiting step of the old chain returns here without scheduling another, so shrinking and
    // growing do not pull against each other.
    if (!q || q->aiState[kScaleChainByte] != static_cast<uint8_t>(chain)) return;
    if (q->lowerLayer.scale.x > kSmallest && q->lowerLayer.scale.y > kSmallest) {
        scaleAll(q, -kScaleStep);
        scheduleCallback(shrinkStep, q, chain, 0, kScaleStepMs);
    }
}
void growStep(void* o, uint32_t chain, uint32_t) {
    Critter* q = asCritter(o);
    if (!q || q->aiState[kScaleChainByte] != static_cast<uint8_t>(chain)) return;
    if (q->lowerLayer.scale.x < fixedOne && q->lowerLayer.scale.y < fixedOne) {
        scaleAll(q, kScaleStep);
        scheduleCallback(growStep, q, chain, 0, kScaleStepMs);
    } else {
        // Cleared only at full size: a grow chain that a shrink has replaced does not get here,
        // and the flag stays set.
        q->bEthereal = 0;
    }
}
uint32_t newScaleChain(Critter* q) {
    q->aiState[kScaleChainByte] = static_cast<uint8_t>(q->aiState[kScaleChainByte] + 1);
    return q->aiState[kScaleChainByte];
}

void cardThrow(Critter* q, Fixed speed) {
    struct Card {
        const char* file;
        Fixed offset;
    };
    static constexpr Card kCards[4] = {{kQueenCardHearts, 0.45_fx},
                                       {kQueenCardClubs, 0.15_fx},
                                       {kQueenCardSpades, -0.15_fx},
                                       {kQueenCardDiamonds, -0.45_fx}};
    for (const Card& c : kCards)
        fireProjectile(q, c.file, q->facing + c.offset, speed, 1000, fixedZero, fixedZero, fixedZero,
                       fixedZero);
}

void cardBullet(Critter* q, const char* file, Fixed heading, Fixed speed, int32_t lifeMs) {
    fireProjectile(q, file, heading, speed, lifeMs, kBulletOffsetX, kBulletOffsetY, fixedZero,
                   kBulletOffsetScale);
}

void hop(Critter* q, Fixed dx, Fixed dy, Fixed strength) {
    // dx and dy run from the player to the queen, so a positive strength drives her away and a
    // negative one toward the player. They are not scaled to unit length: the push grows with the
    // distance. Without an action under way there is no hop.
    if (q->bActing) addImpulse(q, dx * strength, dy * strength, 60_fx);
}

// A one-handed throw (fast near the player, slow far off) and the hop that goes with it.
void throwOneHand(Critter* q, AnimEventCallback throwCallback, TimedCallback hopCallback, Fixed dx, Fixed dy) {
    q->bActing = startBossAction(q, "throwOneHand", 95, throwCallback) ? 1 : 0;
    scheduleCallback(hopCallback, q, fixedArg(dx), fixedArg(dy), 500);
}

void eatMushroom(Critter* q) {
    q->bEthereal = 1;
    // Set at the start, not at the cue: card attacks stop and the fight's movement turns to
    // wandering while she is still eating.
    q->aiState[kQueenStateByte] = 1;
    q->bActing = startBossAction(q, "mushEat", 99, rqMushEatDone) ? 1 : 0;
}
void throwMushroom(Critter* q) { q->bActing = startBossAction(q, "mushThrow", 99, rqMushBlast) ? 1 : 0; }

}  // namespace

void rqTransformDone(Critter* q) {
    // ai_red_queen_stage1 throws no cards until it sees this value.
    q->moveAi = kAiQueenFight;
    q->moveSpeed = 2_fx;
    q->bTrackingAvatar = 1;
}

void rqCardThrowFast(Critter* q) {
    cardThrow(q, 30_fx);
    // A near throw leads on to the rapid barrage a second later, a far one (rqCardThrowSlow) to a
    // mushroom.
    scheduleCallback(throwRapidLater, q, 0, 0, 1000);
}

void rqCardThrowSlow(Critter* q) {
    cardThrow(q, 20_fx);
    scheduleCallback(mushStartLater, q, 0, 0, 1000);
}

void rqThrowRapidStart(Critter* q) {
    q->aiState[kQueenStateByte] = 0;
    q->bActing = startBossAction(q, "throwRapid", 99, rqCardBarrage) ? 1 : 0;
}

void rqCardBarrage(Critter* q) {
    q->aiState[kQueenStateByte] = 0;
    struct Shot {
        TimedCallback callback;
        int32_t delayMs;
    };
    static constexpr Shot kBarrage[8] = {{spadeLater, 10},    {heartLater, 250},  {diamondLater, 500},
                                         {clubLater, 1000},   {spadeLater, 1250}, {heartLater, 1500},
                                         {diamondLater, 1750}, {clubLater, 2000}};
    // Each suit comes twice within two seconds. The shots read the facing when they fire, so the
    // barrage turns with her.
    for (const Shot& s : kBarrage) scheduleCallback(s.callback, q, 0, 0, s.delayMs);
}

void rqSpadeShot(Critter* q) { cardBullet(q, kQueenSpadeBullet, q->facing, 30_fx, 1500); }

void rqHeartShots(Critter* q) {
    cardBullet(q, kQueenHeartBullet, q->facing + 1.1_fx, 20_fx, 5000);
    cardBullet(q, kQueenHeartBullet, q->facing - 1.1_fx, 20_fx, 5000);
}

void rqDiamondShotgun(Critter* q) {
    // Offsets of 15, 5, -5 and -15 degrees.
    for (int i = 0; i < 4; ++i)
        cardBullet(q, kQueenDiamondBullet, q->facing + 0.261798_fx - fixedMulInt(0.174532_fx, i), 25_fx, 1500);
}

void rqClubArtillery(Critter* q) {
    // Offsets of 22.5, 0 and -22.5 degrees; the push of 300 upward lobs all three.
    for (int i = 0; i < 3; ++i) {
        Critter* shot = fireProjectile(q, kQueenClubBullet,
                                       q->facing + 0.392697_fx - fixedMulInt(0.392697_fx, i), 15_fx,
                                       1500, fixedZero, fixedZero, fixedZero, fixedZero);
        if (shot) addImpulse(shot, fixedCosRad(q->facing), fixedSinRad(q->facing), 300_fx);
    }
}

void rqMushStart(Critter* q) {
    // Two draws in ten eat, the rest throw. Eating clears moveTimer because the move behaviour
    // grows her back once it reaches 667; an old count could end the shrunk state at once.
    if (gameRand() % 10 > 7) {
        eatMushroom(q);
        q->moveTimer = 0;
    } else {
        q->aiState[kQueenStateByte] = 0;
        throwMushroom(q);
    }
}

void rqMushBlast(Critter* q) {
    explodeAtCritter(q, 5_fx, fixedZero, fixedZero, kQueenBlastFile);
    if (bossDistance2ToPlayer(q) < wide(kFlipReach2)) {
        gScreenFlipTarget = fixedOne;  // the picture and the controls turn upside down
        scheduleCallback(screenFlipBack, nullptr, 0, 0, 2000 + gameRand() % 6000);
    }
}

void rqMushEatDone(Critter* q) {
    rqShrink(q);
    // Set again after rqShrink, which has ended any grow chain: the last step of one could have
    // cleared the flag since she began to eat.
    q->bEthereal = 1;
    q->moveSpeed = 3_fx;
}

void rqSpawnUpDone(Critter* q) {
    rqGrow(q);
    q->moveSpeed = 2_fx;
}

void rqShrink(Critter* q) { shrinkStep(q, newScaleChain(q), 0); }
void rqGrow(Critter* q) { growStep(q, newScaleChain(q), 0); }

void rqHopBack(Critter* q, Fixed dx, Fixed dy) { hop(q, dx, dy, 400_fx); }
void rqLunge(Critter* q, Fixed dx, Fixed dy) { hop(q, dx, dy, -400_fx); }

void rqCardRotation(Critter* q) {
    switch (q->aiState[kCardRotationByte]) {
        case 0: rqHeartShots(q); q->aiState[kCardRotationByte] = 1; break;
        case 1: rqSpadeShot(q); q->aiState[kCardRotationByte] = 2; break;
        case 2: rqDiamondShotgun(q); q->aiState[kCardRotationByte] = 3; break;
        default: rqClubArtillery(q); q->aiState[kCardRotationByte] = 0; break;
    }
}

void cheshirePawFadeIn(Critter* paw, Fixed step) {
    paw->lowerLayer.alpha += step;
    // The clamp lets step miss full alpha by a rounding error; with 0.2 the paw is full after
    // about half a second. step must be above zero, or neither fade would end.
    if (paw->lowerLayer.alpha >= fixedOne) {
        paw->lowerLayer.alpha = fixedOne;
        scheduleCallback(pawFadeOutLater, paw, fixedArg(step), 0, kFadeStepMs);
    } else {
        scheduleCallback(pawFadeInLater, paw, fixedArg(step), 0, kFadeStepMs);
    }
}

void cheshirePawFadeOut(Critter* paw, Fixed step) {
    paw->lowerLayer.alpha -= step;
    if (paw->lowerLayer.alpha <= fixedZero)
        paw->lowerLayer.alpha = fixedZero;
    else
        scheduleCallback(pawFadeOutLater, paw, fixedArg(step), 0, kFadeStepMs);
}

// ---- Behaviours ----

void ai_red_queen_move_stage1(Critter* q, int32_t) {
    if (bossDistance2ToPlayer(q) < wide(kTransformReach2)) {
        q->bTrackingAvatar = 1;
        q->bEthereal = 0;
        startBossAction(q, "trans", 99, rqTransformDone);
    } else {
        restOnSpawnSpot(q);
    }
}

void ai_red_queen_move_stage2(Critter* q, int32_t step) {
    q->moveTimer += step;
    if (!gPlayer) return;
    const int64_t d2 = bossDistance2ToPlayer(q);
    const Fixed dx = q->myPos.x - gPlayer->myPos.x;
    const Fixed dy = q->myPos.y - gPlayer->myPos.y;
    // A reference, not a copy: eatMushroom writes the same byte, and the choice of movement at the
    // end must see the new value in this tick.
    uint8_t& state = q->aiState[kQueenStateByte];
    // Under 1.5 units she throws fast and hops back, beyond 4 she throws slowly and lunges. In
    // between, or while an action bars both throws, the mushroom timer decides.
    if (d2 < wide(kNearReach2) && state == 0 && !q->bActing) {
        throwOneHand(q, rqCardThrowFast, hopBackLater, dx, dy);
    } else if (d2 > wide(kFarReach2) && state == 0 && !q->bActing) {
        throwOneHand(q, rqCardThrowSlow, lungeLater, dx, dy);
    } else if (q->moveTimer >= 1000 && state == 0) {
        if (gameRand() % 18 <= 9)
            eatMushroom(q);
        else
            throwMushroom(q);
        q->moveTimer = 0;
    } else if (q->moveTimer >= 667 && state == 1) {
        q->bEthereal = 1;
        state = 0;
        q->bActing = startBossAction(q, "spawnUp", 99, rqSpawnUpDone) ? 1 : 0;
        q->moveTimer = 0;
    }
    if (state == 0)
        runInterceptStep(q);
    else
        runWanderStep(q);
}

void ai_red_queen_stage1(Critter* q, int32_t step) {
    if (q->aiState[kQueenStateByte] == 1) {
        q->attackTimer = 1;  // held while shrunk
        return;
    }
    q->attackTimer += step;
    if (q->moveAi == kAiQueenFight && q->attackTimer >= 100) {
        startBossAction(q, "throwOverHand", 90, rqCardRotation);
        q->attackTimer = 0;
    }
}

void ai_cheshire_move(Critter* c, int32_t step) {
    c->moveTimer += step;
    Critter* body = c->companion;  // the cat's visible body
    if (body) body->bEthereal = 1;
    // Hunting lasts until moveTimer reaches 250, strafing at five times the speed until 750, with
    // the body faded out. The timer starts from zero at each switch, and the switching tick runs
    // no movement step.
    if (c->aiState[kCatPhaseByte] == 0) {
        if (c->moveTimer < 250) {
            c->bSmoothTurning = 0;
            c->bAlwaysTrackingAvatar = 0;
            c->moveSpeed = c->def->movespeed;
            runInterceptStep(c);
        } else {
            c->moveTimer = 0;
            c->aiState[kCatPhaseByte] = 1;
            if (body) fadeOutStep(body, 0.2_fx);
        }
    } else {
        if (c->moveTimer < 750) {
            c->bSmoothTurning = 1;
            c->bAlwaysTrackingAvatar = 1;
            c->moveSpeed = fixedMulInt(c->def->movespeed, 5);
            ai_circle_strafe(c);
        } else {
            c->moveTimer = 0;
            c->aiState[kCatPhaseByte] = 0;
            if (body) fadeInStep(body, 0.2_fx);
        }
    }
}

void ai_cheshire_attack(Critter* c, int32_t step) {
    if (c->aiState[kCatPhaseByte] == 0) {
        ai_shooter(c, step);
        return;
    }
    c->attackTimer += step;
    // The paws come at half the reload time. With no player the count is kept, so a paw can strike
    // as soon as there is one again.
    if (c->attackTimer <= c->def->reloadtime / 2 || !gPlayer) return;
    const Fixed drawn = c->lowerLayer.heading;
    const bool right = gameRand() % 2 == 0;
    // Right is the drawn heading less 75 degrees, left less 15, so the two kinds of paw start 60
    // degrees apart, each 1.5 units from the player.
    const Vec3 d = right ? directionOf(drawn - kHalfPi + kPawAngle) : directionOf(drawn - kPawAngle);
    Critter* paw = spawnCritter(right ? kCheshirePawRight : kCheshirePawLeft);
    if (paw) {
        placeCritterXY(paw, gPlayer->myPos.x + d.x * kPawReach, gPlayer->myPos.y + d.y * kPawReach);
        paw->facing = drawn;
        paw->moveTarget = vec3Set(gPlayer->myPos.x, gPlayer->myPos.y, fixedZero);
    }
    c->attackTimer = 0;
}

void ai_cheshire_paw(Critter* paw, int32_t) {
    // Once per paw. Without the byte each tick would set alpha back to zero and start another fade
    // chain.
    if (paw->aiState[kPawStartedByte]) return;
    paw->aiState[kPawStartedByte] = 1;
    paw->lowerLayer.alpha = fixedZero;
    cheshirePawFadeIn(paw, 0.2_fx);
}
