// The generic attacks (AiIds 52 to 73) that monsters, props and bosses share, the firing cone and
// the action start they are built from, and their animation-cue and timed callbacks. An attack
// runs from the AI tick after the movement behaviour, with the tick's step of 25 per decision:
// most grow attackTimer by it and act once it passes the definition's reloadtime.
#pragma once

#include <cstdint>

#include "critters/critter.h"
#include "engine/fixed.h"
#include "engine/vec.h"

// How the action start treats bActing (the lock that holds the critter still while it acts).
enum class ActingLock {
    UnlessMoveWhenShooting,  // set to whether an animation started, unless moveWhenShooting
    Always,                  // set to whether an animation started, whatever moveWhenShooting says
    Untouched,
};
// Starts animation name (not looping) on the upper layer, else the lower, with callback as the
// layer's cue callback. True when a layer took it.
bool startAttackAction(Critter* critter, const char* name, int32_t priority, AnimEventCallback callback,
                       ActingLock lock);

// Within range (squared x-y distance at most range squared) and within about 41 degrees of the
// critter's drawn heading: the upper layer's aim with an upper layer, else the body's facing.
bool isInFiringCone(const Critter* critter, const Critter* target, Fixed range);

// The heading that looks from `from` toward `to` (-pi/4 minus the angle of the way there).
Fixed headingToward(const Vec3& from, const Vec3& to);

// Cue callbacks of the attacks.
void meleeStrike(Critter* critter);
void suicideBlast(Critter* critter);
void shooterFire(Critter* critter);
void bazookaFire(Critter* critter);
void rangedAoeBlast(Critter* critter);
void aoeBlast(Critter* critter);
void chargeStart(Critter* critter);
void coneShot(Critter* critter);
void multiShotAim(Critter* critter);
void multiShotBody(Critter* critter);
// Timed callbacks: a later volley of a shooter's burst (dx, dy: raw Fixed offsets added to the
// bullet offsets), and a later shot of a bazooka's left or right weapon burst.
void shooterVolley(void* critter, uint32_t dxRaw, uint32_t dyRaw);
void leftWeaponShot(void* critter, uint32_t unused1, uint32_t unused2);
void rightWeaponShot(void* critter, uint32_t unused1, uint32_t unused2);
// The death handler a generator gives its children: the generator may make another.
void generatorChildDeath(Critter* child, int32_t code);

// The attacks, by their names in definition files. 52 ai_noattack, 68 ai_explosives, 70 ai_lock_on,
// 72 ai_multiply and 73 ai_shield do nothing.
void ai_beacon(Critter* critter, int32_t step);                  // 53
void ai_melee(Critter* critter, int32_t step);                   // 54, 95
void ai_shooter(Critter* critter, int32_t step);                 // 55, 60, 93, 94, 97, 99
void ai_suicide(Critter* critter, int32_t step);                 // 56
void ai_spiral_shot(Critter* critter, int32_t step);             // 57
void ai_wave_shot(Critter* critter, int32_t step);               // 58
void ai_bazooka(Critter* critter, int32_t step);                 // 59, 96
void ai_build_to_aoe(Critter* critter, int32_t step);            // 61, 63
void ai_build_to_ranged_aoe(Critter* critter, int32_t step);     // 62
void ai_build_to_charge(Critter* critter, int32_t step);         // 64
void ai_charge(Critter* critter, int32_t step);                  // 65
void ai_build_to_ranged_charge(Critter* critter, int32_t step);  // 66
void ai_cone(Critter* critter, int32_t step);                    // 67
void ai_generator(Critter* critter, int32_t step);               // 69
void ai_multi_shot(Critter* critter, int32_t step);              // 71
