// Movement behaviours (moveAi 2 to 27) and the steps many behaviours share: leading a target,
// intercepting, wandering around the camera. A behaviour never moves its critter: it leaves a
// moveTarget (z always 0) that the AI tick steers toward, and may set speed, facings, flags and
// animations. Behaviours run only from the AI tick (critters/ai_tick.h), once per decision.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

struct Critter;

// Where target will be after the critter's leadTime; the target's own position when that lead
// would reach farther than the critter is from the target, or the critter's position with no
// target at all.
Vec3 predictTargetPosition(const Critter* critter, const Critter* target);

// moveTarget = the predicted position of the player, or, for a critter that hurts other critters
// (damage > 0), of the nearest hostile. Nothing changes without a target.
void runInterceptStep(Critter* critter);
// One chance in five: moveTarget = the camera focus plus whole tiles -5..+5 on each axis.
void runWanderStep(Critter* critter);

// The nearest critter hurting the player (not a bullet) within 1.0 of the point 2.5 tiles ahead
// of the critter's aim; null when there is none.
Critter* findHomingTarget(const Critter* critter);

// Animation cue of ai_ambush: the critter stops hiding and intercepts at its definition's speed.
void ambushPopOut(Critter* critter);
// Timed callback of ai_teleport: the critter reappears at (x, y) (raw 16.16) and fades in.
void teleportArrive(void* critter, uint32_t xRaw, uint32_t yRaw);

// Set when the cyber reindeer's conversation has opened; the level reset clears it
// (declared in world/level_services.h).
extern uint8_t gCyberReindeerTalkDone;

// The behaviours, by their names in definition files. Those marked with a step receive the AI
// tick's fixed 25 per decision; their timers count in those units.
void ai_homingmissile(Critter* critter);           // 2
void ai_snake(Critter* critter);                   // 3
void ai_fish(Critter* critter);                    // 4, 17 (ai_wander)
void ai_piston(Critter* critter);                  // 5
void ai_bumper(Critter* critter);                  // 6
void ai_manadust(Critter* critter);                // 8
void ai_stationary(Critter* critter);              // 9
void ai_robbie(Critter* critter);                  // 10
void ai_intercept(Critter* critter);               // 11
void ai_erratic(Critter* critter);                 // 12
void ai_patrol(Critter* critter);                  // 13
void ai_storedpoint(Critter* critter);             // 14, reached only by code
void ai_defend(Critter* critter);                  // 15
void ai_defplayer(Critter* critter);               // 16
void ai_ambush(Critter* critter);                  // 18
void ai_teleport(Critter* critter, int32_t step);  // 19
void ai_delayedteleport(Critter* critter, int32_t step);  // 20
void ai_distance(Critter* critter);                // 21
void ai_circle_strafe(Critter* critter);           // 22
void ai_strafe_cyber_reindeer(Critter* critter);   // 23
void ai_dive_reindeer(Critter* critter);           // 24
void ai_dive_adolf(Critter* critter);              // 25
void ai_nc_white_rabbit(Critter* critter);         // 26
void ai_nc_jerry(Critter* critter);                // 27

// The snake head's speed cycle runs on this per-critter offset (ms), fixed for the record.
uint32_t snakePhaseOffset(const Critter* critter);
