/*
 * Turns elapsed game time into decisions for one critter and routes them to behaviours by number.
 * runCritterAI first charges a casting player's mana, then returns early for a locked critter or a
 * countdown that is still running. A decision that is due goes through dispatchAI for the movement
 * and, if there is a player, once more for one of two attacks. The behaviours hand their wish to
 * the final steering step through moveTarget, which setMoveTarget and setFleeTarget write, so the
 * last target set before steering wins.
 */
#include "critters/ai_tick.h"

#include <cstdlib>

#include "critters/start_conversation.h"
#include "critters/animation.h"
#include "critters/attack_behaviours.h"
#include "critters/behaviour_maths.h"
#include "critters/boss_behaviours.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/doors.h"
#include "critters/movement.h"
#include "critters/movement_behaviours.h"
#include "critters/named_monsters.h"
#include "engine/globals.h"
#include "engine/ran_log.h"

namespace {

// Closer than this (|dx| + |dy|) the critter has arrived and stands.
constexpr Fixed kArrivedDistance = 0.33_fx;
// A critter that stands still rests in "idle" below every action: monsters', named monsters' and
// bosses' actions start at priority 10, and one equal to the rest would be refused by it.
constexpr int32_t kIdlePriority = 9;

// Mana a casting player loses per thinking critter per frame: 0.005 at difficulty 2, 0.0025 more
// or less for each step above or below.
Fixed castingDrain() { return 0.005_fx + fixedMulInt(0.0025_fx, gDifficulty - 2); }

// The countdown is compared as the signed 16-bit count it was on the device.
bool countdownRunning(int32_t countdown) { return static_cast<int16_t>(countdown) > 0; }

// The arrival test uses |dx| + |dy|, so offsets of 0.2 and 0.2 add up to 0.4 and still steer,
// although the straight line is about 0.28. Movement numbers that never steer take the standing
// branch at any distance.
void steerTowardMoveTarget(Critter* c) {
    const Fixed dx = c->moveTarget.x - c->myPos.x;
    const Fixed dy = c->moveTarget.y - c->myPos.y;
    // Summed from the raw values in 64 bits, because the difference of two distant coordinates, or
    // the sum of both, can exceed 32 bits.
    const int64_t manhattan = std::abs(static_cast<int64_t>(c->moveTarget.x.raw) - c->myPos.x.raw) +
                              std::abs(static_cast<int64_t>(c->moveTarget.y.raw) - c->myPos.y.raw);
    if (manhattan >= wide(kArrivedDistance) && !aiNeverSteers(c->moveAi)) {
        const Vec3 u = unitVectorXY(dx, dy);
        steerCritter(c, u.x, u.y);
        return;
    }
    // The steering of the last decision has to be cleared here or it would remain. The idle calls
    // are refused while a layer holds priority 9 or more, so they neither cut an attack short nor
    // restart an idle that is already playing.
    c->steerVelocity = {};
    playLowerAnimation(c, "idle", true, kIdlePriority);
    playUpperAnimation(c, "idle", true, kIdlePriority);
}

}  // namespace

bool aiNeverSteers(AiId moveAi) { return moveAi == 9 || moveAi == 18 || moveAi == 29 || moveAi == 50; }

void setMoveTarget(Critter* critter, Fixed x, Fixed y) { critter->moveTarget = {x, y, fixedZero}; }

// A critter at (5, 5) fleeing from (5, 8) gets the unit vector (0, -1) and the target (5, 4). The
// target is a single tile away, so a longer flight needs this call again at later decisions.
void setFleeTarget(Critter* critter, Fixed x, Fixed y) {
    const Vec3 away = unitVectorXY(critter->myPos.x - x, critter->myPos.y - y);
    setMoveTarget(critter, critter->myPos.x + away.x, critter->myPos.y + away.y);
}

void dispatchAI(Critter* c, AiId id) {
    // Timers gain this fixed amount per decision, not the frame time: 100 timer units take four
    // decisions, about one second of game time.
    const int32_t step = kAiFixedStep;
    noteBehaviourRan(id);
    switch (id) {
        // Movement.
        case 2: ai_homingmissile(c); break;
        case 3: ai_snake(c); break;
        case 4: case 17: ai_fish(c); break;
        case 5: ai_piston(c); break;
        case 6: ai_bumper(c); break;
        case 8: ai_manadust(c); break;
        case 9: ai_stationary(c); break;
        case 10: ai_robbie(c); break;
        case 11: ai_intercept(c); break;
        case 12: ai_erratic(c); break;
        case 13: ai_patrol(c); break;
        case 14: ai_storedpoint(c); break;
        case 15: ai_defend(c); break;
        case 16: ai_defplayer(c); break;
        case 18: ai_ambush(c); break;
        case 19: ai_teleport(c, step); break;
        case 20: ai_delayedteleport(c, step); break;
        case 21: ai_distance(c); break;
        case 22: ai_circle_strafe(c); break;
        case 23: ai_strafe_cyber_reindeer(c); break;
        case 24: ai_dive_reindeer(c); break;
        case 25: ai_dive_adolf(c); break;
        case 26: ai_nc_white_rabbit(c); break;
        case 27: ai_nc_jerry(c); break;
        case 28: ai_pervismove(c, step); break;
        case 29: ai_door_hinge(c); break;
        case 30: ai_door_slide(c); break;
        case 31: ai_forcefield_1key(c); break;
        case 32: ai_forcefield_2key(c); break;
        case 33: ai_forcefield_4key(c); break;
        case 34: ai_santa_move_stage1(c); break;
        case 35: ai_santa_move_stage2(c, step); break;
        case 36: ai_santa_move_stage3(c, step); break;
        case 37: ai_santa_arm_move(c); break;
        case 38: ai_cheshire_move(c, step); break;
        case 39: ai_red_queen_move_stage1(c, step); break;
        case 40: ai_red_queen_move_stage2(c, step); break;
        // The seven tentacles: the Noggin stages they wake in, and their attack.
        case 43: ai_tentacle_move(c, 1, 3, 6, 93); break;
        case 44: ai_tentacle_move(c, 2, 5, 6, 94); break;
        case 45: ai_tentacle_move(c, 1, 4, 5, 95); break;
        case 46: ai_tentacle_move(c, 2, 3, 6, 96); break;
        case 47: ai_tentacle_move(c, 1, 4, 5, 97); break;
        case 48: ai_tentacle_move(c, 2, 5, 6, 98); break;
        case 49: ai_tentacle_move(c, 3, 4, 6, 99); break;
        case 50: ai_alien_egg(c); break;
        case 51: ai_noggin_move(c); break;
        // Attacks.
        case 53: ai_beacon(c, step); break;
        // Numbers 93 to 99 are the attacks handed to ai_tentacle_move above: 95 shares the melee
        // strike, 96 the bazooka, 98 has its own function and the other four are shooters.
        case 54: case 95: ai_melee(c, step); break;
        case 55: case 60: case 93: case 94: case 97: case 99: ai_shooter(c, step); break;
        case 56: ai_suicide(c, step); break;
        case 57: ai_spiral_shot(c, step); break;
        case 58: ai_wave_shot(c, step); break;
        case 59: case 96: ai_bazooka(c, step); break;
        case 61: case 63: ai_build_to_aoe(c, step); break;
        case 62: ai_build_to_ranged_aoe(c, step); break;
        case 64: ai_build_to_charge(c, step); break;
        case 65: ai_charge(c, step); break;
        case 66: ai_build_to_ranged_charge(c, step); break;
        case 67: ai_cone(c, step); break;
        case 69: ai_generator(c, step); break;
        case 71: ai_multi_shot(c, step); break;
        case 74: ai_cyber_reindeer(c, step); break;
        case 75: ai_reindeer(c, step); break;
        case 76: ai_jack(c, step); break;
        case 77: ai_adolf(c, step); break;
        case 78: ai_pervisattack(c, step); break;
        case 79: ai_1_fred209(c, step); break;
        case 80: ai_2_fred209(c, step); break;
        case 81: ai_bigmotherattack(c, step); break;
        case 82: ai_motherBeacon(c, step); break;
        case 83: ai_santa_stage1(c, step); break;
        case 84: ai_santa_stage2(c, step); break;
        case 85: ai_santa_stage3(c, step); break;
        case 86: ai_cheshire_attack(c, step); break;
        case 87: ai_cheshire_paw(c, step); break;
        case 88: ai_red_queen_stage1(c, step); break;
        case 92: ai_noggin_attack(c, step); break;
        case 98: ai_tentacle_6_attack(c, step); break;
        // 1 ai_nomove, 7 ai_avatarnodes, 41, 42, 52 ai_noattack, 68, 70, 72, 73, 89, 90, 91 and
        // every number outside 2..99 have no behaviour.
        default: break;
    }
}

void runCritterAI(Critter* c, int32_t dtMs) {
    // Stands before the lock and countdown tests, so a critter that is acting or waiting drains
    // mana too. At difficulty 2, three critters ticked in a frame cost 0.015 together.
    if (gCasting && gPlayer) {
        gPlayer->mana = gPlayer->mana - castingDrain();
        if (gPlayer->mana < fixedZero) gPlayer->mana = fixedZero;
    }
    // While the critter is locked its countdown stands still, and the time left is used up after
    // the lock ends. A critter with kAiNoMove stops here as well and so gets no attack from this
    // tick.
    if (c->bActing || c->bBusy || c->moveAi == kAiNoMove) {
        c->steerVelocity = {};
        return;
    }
    c->aiCountdown = wrapSub(c->aiCountdown, dtMs);
    // Zero counts as due. With 30 ms left and a frame of 600 ms the countdown is -570, the loop
    // below raises it to -320, -70 and 180, and the decisions missed in between are dropped.
    if (countdownRunning(c->aiCountdown)) return;
    // At most one decision per call, however long the frame was.
    while (!countdownRunning(c->aiCountdown)) c->aiCountdown = wrapAdd(c->aiCountdown, kAiDecisionMs);

    // Movement goes first so that an attack can still replace its moveTarget before the steering,
    // as ai_charge does.
    dispatchAI(c, c->moveAi);
    if (gPlayer) {
        // Both sides are squared, which saves a root. A player exactly at the bound gets the close
        // attack.
        const Fixed bound = c->def->attackAIBound;
        if (distance2XY(c->myPos, gPlayer->myPos) > squareWide(bound))
            dispatchAI(c, c->rangeAttackAi);
        else
            dispatchAI(c, c->closeAttackAi);
    }
    steerTowardMoveTarget(c);
}
