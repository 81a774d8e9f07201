/*
 * Picks each critter's next destination, one decision at a time. A behaviour reads the player, the
 * definition and the critter's own memory, then leaves a moveTarget; several first call the
 * intercept or wander step and overwrite its target when a special case applies. Memory between
 * decisions sits in aiState, at the behaviour's own number (the dives read their attack's byte
 * instead), or in moveTimer for the teleporters. Work that must happen later, such as arrivals and
 * fades, goes through timed callbacks or an animation cue. Distances are compared squared in 64
 * bits: squareWide(r) is a radius of r, while wide(v) is a radius of sqrt(v).
 */
#include "critters/movement_behaviours.h"

#include "critters/start_conversation.h"
#include "critters/ai_tick.h"
#include "critters/animation.h"
#include "critters/behaviour_maths.h"
#include "critters/critter.h"
#include "critters/critter_draw.h"
#include "critters/damage.h"
#include "critters/projectiles.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "engine/globals.h"
#include "engine/random.h"
#include "engine/sound.h"
#include "world/level_services.h"
#include "engine/timed_events.h"

namespace {

// Effect of the delayed teleport's departure.
constexpr const char* kDelayedTeleportEffect = "data/dynamic/explosion_test.txt";
constexpr const char* kCyberReindeerTalk = "3_2_SS_CyberReindeer.txt";
constexpr const char* kWhiteRabbitTalk = "4_1_AB_WhiteRabbit1.txt";
constexpr const char* kJerryTalk = "3_1_SS_Jerry1.txt";

constexpr Fixed kTeleportFade = 0.1_fx;                // alpha per 100 ms
constexpr int32_t kTeleportArrivalMs = 1500;
constexpr int32_t kTeleportReadySteps = 500;           // 21 decisions of 25
constexpr int32_t kSnakeCycleMs = 7000;                // the head crawls for the first 1000 ms of each
constexpr int32_t kSnakeCrawlMs = 1000;
constexpr int32_t kSnakeChainLimit = 1024;             // a looped chain must not hang the count
constexpr int32_t kBumperLaunchDecision = 50;
constexpr int32_t kRobbieWakeMs = 4000;
constexpr int32_t kNpcFadeDelayMs = 1320;
constexpr int32_t kNpcLifeMs = 4000;

// Spawn tiles are whole numbers, so the point has no fractional part, and z is always 0.
Vec3 spawnPoint(const Critter* c) { return {fixedFromInt(c->spawnTileX), fixedFromInt(c->spawnTileY), fixedZero}; }

void setMoveTargetTo(Critter* c, const Vec3& p) { setMoveTarget(c, p.x, p.y); }

void standStill(Critter* c) { setMoveTargetTo(c, c->myPos); }

// The camera focus plus whole tiles -5..+5 on each axis; the y offset is drawn first.
void targetNearCamera(Critter* c) {
    // Two statements keep the order of the draws fixed; as arguments of one call they could be
    // evaluated in either order.
    const int32_t oy = gameRand() % 11 - 5;
    const int32_t ox = gameRand() % 11 - 5;
    setMoveTarget(c, gCameraFocus.x + fixedFromInt(ox), gCameraFocus.y + fixedFromInt(oy));
}

// Reads gPlayer without a check, so callers test it first.
int64_t distance2ToPlayer(const Critter* c) { return distance2XY(c->myPos, gPlayer->myPos); }

// sqrt(2 v^2): the distance of the diagonal corner v tiles away on both axes.
Fixed diagonalOf(Fixed v) { return sqrtWide(2 * squareWide(v)); }

// The eight points around P a teleporter picks from, k = r % 8.
Vec3 teleportDestination(const Critter* c, int32_t r) {
    // Every choice lands just outside the near limit the teleporters keep, sqrt(2) x
    // moveWhenClose. With moveWhenClose 3 that limit is about 4.24; the corners lie at 3.1 on both
    // axes, about 4.38 away, and the straight points at about 4.34.
    const Vec3 p = gPlayer->myPos;
    const Fixed a = c->def->moveWhenClose + 0.1_fx;
    const Fixed e = diagonalOf(c->def->moveWhenClose) + 0.1_fx;
    switch (r % 8) {
        case 0: return {p.x + a, p.y + a, fixedZero};
        case 1: return {p.x + a, p.y - a, fixedZero};
        case 2: return {p.x - a, p.y + a, fixedZero};
        case 3: return {p.x - a, p.y - a, fixedZero};
        case 4: return {p.x, p.y + e, fixedZero};
        case 5: return {p.x, p.y - e, fixedZero};
        case 6: return {p.x + e, p.y, fixedZero};
        default: return {p.x - e, p.y, fixedZero};
    }
}

// Follows the leaders to the front; a critter without a leader is its own head. In a looped chain
// the walk ends after 1024 steps on whichever segment it has reached.
Critter* snakeHead(Critter* c) {
    Critter* head = c;
    for (int32_t n = 0; head->segmentLeader && n < kSnakeChainLimit; ++n) head = head->segmentLeader;
    return head;
}

// Counts from the head, which is 1; a segment with two leaders before it is 3.
int32_t snakePlace(const Critter* c) {
    int32_t n = 1;
    for (const Critter* p = c->segmentLeader; p && n < kSnakeChainLimit; p = p->segmentLeader) ++n;
    return n;
}

// The segment behind c, placed 0.1 tile farther from the player than c.
void growSnakeSegment(Critter* c, int32_t place) {
    // When no critter can be spawned, c simply stays the last segment. Its first decision is
    // already used up, so the growth is not tried again.
    Critter* segment = spawnCritterFromDef(c->def);
    if (!segment) return;
    segment->segmentLeader = c;
    c->segmentFollower = segment;
    placeCritter(segment, c->myPos);
    if (gPlayer) {
        const Critter* head = snakeHead(c);
        const Vec3 away = unitVectorXY(head->myPos.x - gPlayer->myPos.x, head->myPos.y - gPlayer->myPos.y);
        // Scaled positions are tiles x 100, so 10 is 0.1 tile. The direction runs from the player
        // to the head, not to c, so segments grown while those two stand still line up behind each
        // other.
        const Vec3 scaled = vec3Add(segment->scaledPos, vec3Scale(away, 10_fx));
        setCritterPositionScaled(segment, scaled);
    }
    // place is c's own, so the new segment's is place + 1. With snakeLength 4 the head grows a
    // body, the second grows legs, the third grows another body, and that fourth switches to the
    // tail at its own first decision.
    if (place % 2 == 1) {
        segment->hitpoints = fixedFromInt(c->def->hitpoints / 2);
        playLowerAnimation(segment, "body", true, 99);
    } else {
        playLowerAnimation(segment, "legs", true, 99);
    }
}

void clearTracking(Critter* c) {
    c->bTrackingAvatar = 0;
    c->bAlwaysTrackingAvatar = 0;
}

void faceThePredictedPlayer(Critter* c) {
    if (c->bTrackingAvatar && gPlayer) faceCritterToward(c, predictTargetPosition(c, gPlayer));
}

// Timed callback: a talking character's fade-out begins.
void beginNpcFadeOut(void* object, uint32_t stepRaw, uint32_t) {
    // The fade step travels through the integer argument as the raw bits of a Fixed and is rebuilt
    // here.
    if (object) fadeOutStep(static_cast<Critter*>(object), Fixed::fromRaw(static_cast<int32_t>(stepRaw)));
}

// Comes to the player, talks once, walks back to its spawn point and fades over its last life.
void talkOnceAndLeave(Critter* c, AiId id, const char* conversation) {
    // A reference into aiState, so setting it below is what the next decision sees: 0 approaches,
    // 1 heads home. The id is the behaviour's own number, which keeps the two talkers' bytes
    // apart.
    uint8_t& talked = c->aiState[id];
    if (talked == 0)
        runInterceptStep(c);
    else if (talked == 1)
        setMoveTargetTo(c, spawnPoint(c));
    // The limit is on the squared distance, so the talk opens within about 1.22 tiles.
    if (!gPlayer || talked != 0 || distance2ToPlayer(c) > wide(1.5_fx)) return;
    talked = 1;
    startConversation(conversation);
    // Replaces the approach target set at the top of this same decision, so the walk home starts
    // at once.
    setMoveTargetTo(c, spawnPoint(c));
    c->lifeTimer = fixedFromInt(kNpcLifeMs);
    // Spread over the 2.68 s that are left of its life once the fade begins.
    const Fixed step = fixedDiv(0.1_fx, 2.68_fx);
    // The step is about 0.0373. At one step per 100 ms, a full alpha of 1 lasts about 26.8 steps,
    // or 2680 ms, which is the 4000 ms of life less the 1320 ms delay.
    scheduleCallback(beginNpcFadeOut, c, static_cast<uint32_t>(step.raw), 0, kNpcFadeDelayMs);
}

// The movement half of a leaping attack, driven by that attack's state byte.
void diveWithAttack(Critter* c, AiId attackId) {
    // The attack's byte is only read here. State 0 backs away from the player at the definition's
    // speed, whatever speed an earlier state left behind; states 2 and 3 head for storedPoint.
    switch (c->aiState[attackId]) {
        case 0:
            c->moveSpeed = c->def->movespeed;
            if (gPlayer) setFleeTarget(c, gPlayer->myPos.x, gPlayer->myPos.y);
            break;
        case 2:
        case 3: setMoveTargetTo(c, c->storedPoint); break;
        default: break;  // 1: winding up where it stands
    }
}

}  // namespace

// One flag for the whole level, not one per critter: after the first boss has talked, no other one
// does.
uint8_t gCyberReindeerTalkDone;

Vec3 predictTargetPosition(const Critter* critter, const Critter* target) {
    if (!target) return critter->myPos;
    const Vec3 lead = vec3Add(target->myPos, vec3Scale(target->steerVelocity, critter->leadTime));
    // With the target 3 tiles away, a lead of 2 is used, but a lead of 4 falls back to the
    // target's own position. Only steerVelocity counts, so a knock-back does not shift the lead.
    if (distance2XYZ(target->myPos, lead) <= distance2XYZ(critter->myPos, target->myPos)) return lead;
    return target->myPos;
}

void runInterceptStep(Critter* critter) {
    // A critter with damage above 0 ignores the player here, even in behaviours that have just
    // measured the distance to the player. If no hostile is found, the old moveTarget stands.
    const Critter* target = critter->damage > fixedZero ? findNearestHostile(critter) : gPlayer;
    if (target) setMoveTargetTo(critter, predictTargetPosition(critter, target));
}

void runWanderStep(Critter* critter) {
    if (gameRand() % 5 == 0) targetNearCamera(critter);
}

Critter* findHomingTarget(const Critter* critter) {
    const Vec3 ahead = vec3Scale(directionOf(critter->aim + kHeadingToDirection), 2.5_fx);
    const Vec3 probe = vec3Add(critter->myPos, ahead);
    Critter* best = nullptr;
    int64_t bestDistance2 = wide(fixedOne);
    for (Critter* o = gLiveCritterList; o; o = o->next) {
        if (o == critter || !o->def || o->def->damagepc == 0 || o->def->isbullet) continue;
        const int64_t d2 = distance2XYZ(o->myPos, probe);
        // The second test lets in a first candidate at exactly 1.0. After that only a strictly
        // nearer one wins, so of two equally near critters the earlier in the list is kept.
        if (d2 < bestDistance2 || (!best && d2 == bestDistance2)) {
            best = o;
            bestDistance2 = d2;
        }
    }
    return best;
}

void ambushPopOut(Critter* critter) {
    if (!critter) return;
    // 11 is ai_intercept, so ai_ambush is not run for this critter again.
    critter->moveAi = 11;
    critter->moveSpeed = critter->def->movespeed;
    critter->bTrackingAvatar = 1;
}

void teleportArrive(void* object, uint32_t xRaw, uint32_t yRaw) {
    if (!object) return;
    auto* c = static_cast<Critter*>(object);
    // The place was chosen at departure, so the player may have moved on in the meantime. Moving
    // comes before the fade and the explosion so that both happen at the new place.
    setCritterPositionXY(c, Fixed::fromRaw(static_cast<int32_t>(xRaw)), Fixed::fromRaw(static_cast<int32_t>(yRaw)));
    fadeInStep(c, kTeleportFade);
    explodeAtCritter(c, c->def->diameter, fixedZero, fixedZero, c->def->animOnSpawn);
}

uint32_t snakePhaseOffset(const Critter* critter) {
    // The record's number x 100, the same offset its strafing runs on, so one body keeps one rhythm.
    return critter->recordNumber * 100u;
}

void ai_homingmissile(Critter* c) {
    if (!gPlayer) return;
    // Only the search for a hostile can come back empty. The missile then steers for a point 6
    // tiles ahead of the player's aim instead of stopping.
    Critter* target = c->damage > fixedZero ? findHomingTarget(c) : gPlayer;
    if (target) {
        setMoveTargetTo(c, predictTargetPosition(c, target));
        if (distance2XYZ(c->myPos, target->myPos) < wide(fixedOne)) killCritter(c, nullptr);
        return;
    }
    const Vec3 ahead = vec3Scale(directionOf(gPlayer->aim + kHeadingToDirection), 6_fx);
    setMoveTargetTo(c, vec3Add(gPlayer->myPos, ahead));
}

void ai_snake(Critter* c) {
    // Runs once per segment, at its first decision. Each segment grows at most one follower, which
    // does the same on its own first decision, so the snake lengthens step by step until
    // snakeLength is reached.
    if (c->aiState[3] == 0) {
        c->aiState[3] = 1;
        const int32_t place = snakePlace(c);
        if (place >= c->def->snakeLength) {
            playLowerAnimation(c, "tail", true, kAnimPriorityTail);
        } else {
            growSnakeSegment(c, place);
        }
        standStill(c);
        return;
    }
    // Followers chase the place their leader holds now. A segment whose leader pointer becomes
    // null runs the head's part below from then on.
    if (c->segmentLeader) {
        c->turnRate = 7_fx;
        setMoveTargetTo(c, c->segmentLeader->myPos);
        clearTracking(c);
        return;
    }
    // The head crawls for a second, then speeds up toward four times its speed, every 7 s.
    const uint32_t cycle = (snakePhaseOffset(c) + static_cast<uint32_t>(gGameClock)) % kSnakeCycleMs;
    // From a speed s the next decisions give 1.3 s, 1.57 s and 1.81 s. The gain shrinks each time
    // because 0.9 x 4 + 0.4 = 4 is the resting point.
    if (cycle <= static_cast<uint32_t>(kSnakeCrawlMs))
        c->moveSpeed = c->def->movespeed;
    else
        c->moveSpeed = fixedMul(0.9_fx, c->moveSpeed) + fixedMul(0.4_fx, c->def->movespeed);
    // Busy only when the animation really started: nothing else would ever end the lock.
    if (gameRand() % 100 == 0 && playLowerAnimation(c, "fire", false, 100)) c->bBusy = 1;
    c->turnRate = fixedOne;
    runInterceptStep(c);
    clearTracking(c);
}

void ai_fish(Critter* c) { runWanderStep(c); }

void ai_piston(Critter* c) {
    const Vec3 s = spawnPoint(c);
    Fixed r = c->def->runrange;
    // A small default rotation makes the stroke run toward -x. The sign is lost in r2, so the
    // range tests below work for both directions.
    if (c->lowerAnim && c->lowerAnim->defaultrot < 0.8_fx) r = -r;
    const Vec3 e = {s.x + r, s.y, fixedZero};
    // Happens once: at the spawn point the distance to e equals the range, so the first test below
    // sets the state to 1 in the same decision.
    if (c->aiState[5] == 0) setCritterPositionXY(c, s.x, s.y);
    const int64_t dE = distance2XY(c->myPos, e);
    const int64_t dS = distance2XY(c->myPos, s);
    const int64_t r2 = squareWide(r);
    // With spawn x 10 and range 3, the end is 13. At 10 the piston heads for 13, at 11.5 neither
    // test holds and the state keeps it going, and at 13 the distance from the spawn reaches 9 and
    // it turns back.
    if (dE >= r2) {
        c->aiState[5] = 1;
        setMoveTargetTo(c, e);
    } else if (dS >= r2) {
        c->aiState[5] = 2;
        setMoveTargetTo(c, s);
    } else if (c->aiState[5] == 1) {
        setMoveTargetTo(c, e);
    } else if (c->aiState[5] == 2) {
        setMoveTargetTo(c, s);
    }
}

void ai_bumper(Critter* c) {
    auto count = static_cast<int8_t>(c->aiState[6]);
    count = static_cast<int8_t>(count + 1);
    // 49 decisions steer home and the 50th launches, then the count starts again from 0.
    if (count < kBumperLaunchDecision) {
        c->aiState[6] = static_cast<uint8_t>(count);
        setMoveTarget(c, c->homeX, c->homeY);
        return;
    }
    // Full speed straight ahead, written over whatever impulses it had.
    const Vec3 launch = vec3Scale(directionOf(c->facing + kHeadingToDirection), 35_fx);
    // Assigned rather than added, so earlier impulses on x and y cannot raise or bend the launch;
    // z is left alone.
    c->velocity.x = launch.x;
    c->velocity.y = launch.y;
    c->aiState[6] = 0;
}

void ai_manadust(Critter* c) {
    c->moveSpeed = c->def->movespeed;
    if (!gPlayer) return;
    // Casting draws the dust only while it lasts. Coming within 2 tiles when nobody is casting
    // sets the byte, and from then on it follows for good.
    if (gCasting || c->aiState[8] == 1) {
        setMoveTargetTo(c, gPlayer->myPos);
        return;
    }
    standStill(c);
    if (distance2ToPlayer(c) < wide(4_fx)) c->aiState[8] = 1;
}

void ai_stationary(Critter* c) {
    // Cleared at each decision, so a speed set from elsewhere lasts only until the next one.
    c->moveSpeed = fixedZero;
    if (c->bAlwaysTrackingAvatar && gPlayer) aimCritterAt(c, gPlayer->myPos);
    if (c->bTrackingAvatar) runInterceptStep(c);
}

void ai_robbie(Critter* c) {
    switch (c->aiState[10]) {
        case 0: {
            // Slips out sideways, harmless, for its first four seconds.
            c->bTrackingAvatar = 0;
            c->bEthereal = 1;
            const Vec3 aside = vec3Scale(directionOf(c->facing + kBehaviourHalfPi), 3_fx);
            setMoveTargetTo(c, vec3Add(c->myPos, aside));
            c->aiState[10] = 1;
            c->closeAttackAi = kAiNoAttack;
            c->rangeAttackAi = kAiNoAttack;
            break;
        }
        case 1:
            // Counted from creation, not from the first decision. wrapSub keeps the difference
            // right when the clock overflows. While waiting, the target set in state 0 stands.
            if (wrapSub(gGameClock, static_cast<int32_t>(c->createdAt)) >= kRobbieWakeMs) {
                c->bTrackingAvatar = 1;
                c->bEthereal = 0;
                runInterceptStep(c);
                c->aiState[10] = 2;
                c->closeAttackAi = c->def->ai_close_attack;
                c->rangeAttackAi = c->def->ai_range_attack;
            }
            break;
        case 2: runInterceptStep(c); break;
        default: break;
    }
}

void ai_intercept(Critter* c) { runInterceptStep(c); }

void ai_erratic(Critter* c) {
    // Drawn before the player is looked at, so each decision uses this draw whatever the distance.
    // Within about 2.24 tiles one decision in three wanders, and a wander picks a new target one
    // time in five, so about one in fifteen changes course at random.
    const int32_t r = gameRand();
    if (r % 3 == 0 && gPlayer && distance2ToPlayer(c) <= wide(5_fx))
        runWanderStep(c);
    else
        runInterceptStep(c);
}

void ai_patrol(Critter* c) {
    // senserange is compared with the squared distance as it stands: 4 senses within 2 tiles.
    if (gPlayer && distance2ToPlayer(c) <= wide(c->def->senserange)) {
        runInterceptStep(c);
        return;
    }
    // -1 marks a patrol that has not begun. A chase leaves patrolTarget alone, so the critter
    // later resumes the leg it was on.
    if (c->patrolTarget[0] == -1_fx) {
        c->patrolTarget[0] = c->patrolA[0];
        c->patrolTarget[1] = c->patrolA[1];
    }
    const Vec3 a = {c->patrolA[0], c->patrolA[1], fixedZero};
    const Vec3 b = {c->patrolB[0], c->patrolB[1], fixedZero};
    // The target is compared as well as the distance, so passing near an end while already walking
    // away from it changes nothing. Comparing x alone is enough even when both ends share it,
    // since the distance tells them apart.
    if (distance2XY(c->myPos, a) < wide(fixedOne) && c->patrolTarget[0] == c->patrolA[0]) {
        c->patrolTarget[0] = c->patrolB[0];
        c->patrolTarget[1] = c->patrolB[1];
    } else if (distance2XY(c->myPos, b) < wide(fixedOne) && c->patrolTarget[0] == c->patrolB[0]) {
        c->patrolTarget[0] = c->patrolA[0];
        c->patrolTarget[1] = c->patrolA[1];
    }
    setMoveTarget(c, c->patrolTarget[0], c->patrolTarget[1]);
}

void ai_storedpoint(Critter* c) { setMoveTarget(c, c->storedPoint.x, c->storedPoint.y); }

void ai_defend(Critter* c) {
    const int64_t r2 = squareWide(c->def->defendrange);
    // Tested first, so a critter outside its range goes home even with the player beside it. This
    // also ends wandering that follows the camera too far from the spawn point.
    if (distance2XY(c->myPos, spawnPoint(c)) > r2) {
        setMoveTargetTo(c, spawnPoint(c));
        return;
    }
    // Without a player the distance counts as the largest possible, which leads to wandering.
    const int64_t dP = gPlayer ? distance2ToPlayer(c) : INT64_MAX;
    if (dP > r2) {
        runWanderStep(c);
    } else if (dP == r2) {
        standStill(c);
        faceThePredictedPlayer(c);
    } else {
        runInterceptStep(c);
    }
}

void ai_defplayer(Critter* c) {
    if (!gPlayer) return;
    const Critter* p = gPlayer;
    c->moveSpeed = fixedMul(0.33_fx, p->moveSpeed);
    // Runs before the distance cases so that its target remains when the intercept step below
    // finds no hostile.
    runWanderStep(c);
    int64_t r2 = squareWide(c->def->defendrange);
    // A standing player gets a wider berth.
    if (p->steerVelocity.x == fixedZero && p->steerVelocity.y == fixedZero && p->steerVelocity.z == fixedZero) r2 *= 5;
    const int64_t d = distance2ToPlayer(c);
    if (d > r2) {
        setMoveTargetTo(c, p->myPos);
        // Beyond 4 tiles it outruns the player to catch up; nearer it follows at three quarters of
        // the player's speed.
        c->moveSpeed = fixedMul(d > wide(16_fx) ? 1.5_fx : 0.75_fx, p->moveSpeed);
    } else if (d <= wide(fixedOne)) {
        targetNearCamera(c);
    } else {
        runInterceptStep(c);
    }
}

void ai_ambush(Critter* c) {
    // At exactly ambushrange the critter still hides.
    if (!gPlayer || distance2ToPlayer(c) >= squareWide(c->def->ambushrange)) return;
    c->bEthereal = 0;
    // Tried at every decision until the pop's cue has switched the critter to intercepting.
    playAnimationWithCallback(c, ambushPopOut, "pop", false, 99);
    if (c->def->spawnSound) playSoundVariant(c->myPos, c->def->spawnSound);
}

void ai_teleport(Critter* c, int32_t step) {
    // Drawn before the early returns, so each decision consumes one random number whether or not a
    // jump follows.
    const int32_t r = gameRand();
    c->moveTimer = wrapAdd(c->moveTimer, step);
    if (!gPlayer) return;
    const Fixed near = diagonalOf(c->def->moveWhenClose);
    const Fixed far = diagonalOf(c->def->moveWhenFar);
    const Fixed d = sqrtWide(distance2ToPlayer(c));
    runInterceptStep(c);
    // The timer keeps running while the distance is within the band, so a critter that has waited
    // long enough jumps at the first decision outside it. With moveWhenClose 3 and moveWhenFar 6
    // the band is about 4.24 to 8.49 tiles.
    if (c->moveTimer <= kTeleportReadySteps || (d >= near && d <= far)) return;
    // Replaces the intercept target, so a critter that is too close backs away while it fades.
    ai_distance(c);
    c->moveTimer = 0;
    const Vec3 to = teleportDestination(c, r);
    explodeAtCritter(c, c->def->diameter, fixedZero, fixedZero, c->def->animOnSpawn);
    fadeOutStep(c, kTeleportFade);
    scheduleCallback(teleportArrive, c, static_cast<uint32_t>(to.x.raw), static_cast<uint32_t>(to.y.raw),
                     kTeleportArrivalMs);
}

void ai_delayedteleport(Critter* c, int32_t step) {
    const int32_t r = gameRand();
    c->moveTimer = wrapAdd(c->moveTimer, step);
    runInterceptStep(c);
    // Unlike ai_teleport there is no distance band: the delay alone decides.
    if (!gPlayer || c->moveTimer <= static_cast<int32_t>(c->def->moveDelay)) return;
    const Vec3 to = teleportDestination(c, r);
    // The effect comes before the move so that it marks the place being left.
    explodeAtCritter(c, c->def->diameter, fixedZero, fixedZero, kDelayedTeleportEffect);
    setCritterPositionXY(c, to.x, to.y);
    c->moveTimer = 0;
}

void ai_distance(Critter* c) {
    if (!gPlayer) return;
    const Fixed near = diagonalOf(c->def->moveWhenClose);
    const Fixed far = diagonalOf(c->def->moveWhenFar);
    const Fixed d = sqrtWide(distance2ToPlayer(c));
    // Both limits themselves count as inside the band. Should the far limit be the smaller one,
    // being too close wins because it is tested first.
    if (d < near) {
        setFleeTarget(c, gPlayer->myPos.x, gPlayer->myPos.y);
    } else if (d > far) {
        runInterceptStep(c);
    } else {
        standStill(c);
        faceThePredictedPlayer(c);
    }
}

void ai_circle_strafe(Critter* c) {
    // A steady drift toward +x, +y; movement bends it into a circle around the player.
    setMoveTarget(c, c->myPos.x + 10_fx, c->myPos.y + 10_fx);
    if (c->bTrackingAvatar && gPlayer) aimCritterAt(c, predictTargetPosition(c, gPlayer));
}

void ai_strafe_cyber_reindeer(Critter* c) {
    // squareWide makes this a true 4 tiles. The strafing below goes on in the same decision, talk
    // or not.
    if (!gCyberReindeerTalkDone && c->def->isboss && gPlayer && distance2ToPlayer(c) < squareWide(4_fx)) {
        startConversation(kCyberReindeerTalk);
        gCyberReindeerTalkDone = 1;
    }
    ai_circle_strafe(c);
}

// 75 selects the attack's state byte, not a movement behaviour.
void ai_dive_reindeer(Critter* c) { diveWithAttack(c, 75); }

void ai_dive_adolf(Critter* c) { diveWithAttack(c, 77); }

void ai_nc_white_rabbit(Critter* c) { talkOnceAndLeave(c, 26, kWhiteRabbitTalk); }

void ai_nc_jerry(Critter* c) { talkOnceAndLeave(c, 27, kJerryTalk); }
