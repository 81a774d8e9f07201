// Animation control of a critter's two sprite layers (priorities, loops, cue-frame callbacks,
// completion, mirroring onto a companion or owner) and the per-frame upkeep of every critter
// (on-screen test, off-screen despawn, companion, animation clocks, spell timers).
#pragma once

#include <cstdint>

#include "critters/critter.h"
#include "engine/fixed.h"

// Priorities the game uses for its own animations.
inline constexpr int32_t kAnimPrioritySpawn = 10;
inline constexpr int32_t kAnimPriorityLand = 20;
inline constexpr int32_t kAnimPriorityTail = 100;
inline constexpr int32_t kAnimPriorityStandUp = 101;

// Start an animation of the critter's definition (lower) or its child definition (upper). Refused
// when the layer's current priority is at least `priority`.
bool playLowerAnimation(Critter* critter, const char* name, bool loop, int32_t priority);
bool playUpperAnimation(Critter* critter, const char* name, bool loop, int32_t priority);
// On the upper layer when it has the animation, else on the lower; the callback runs at the cue
// frame. False when neither layer found the name.
bool playAnimationWithCallback(Critter* critter, AnimEventCallback callback, const char* name, bool loop,
                               int32_t priority);
// Back to the default animation at priority 0, looping.
void resetLowerAnimation(Critter* critter);
void resetUpperAnimation(Critter* critter);

// Cue callbacks, the animation clocks and completion for one frame of dtMs.
void advanceCritterAnimations(Critter* critter, int32_t dtMs);
// The frame's upkeep of one live critter, in play and outside it.
void updateCritter(Critter* critter, int32_t dtMs);
// Keeps a companion at its master's side, or makes the definition's companion (once per level).
void spawnCompanion(Critter* critter);
// Set once the first companion has been made; cleared when a level is loaded (ResetWorld).
extern uint8_t gCompanionMade;

// 1 / v, or 8000.0 for 0.
Fixed reciprocalOr8000(Fixed v);

// A looping layer's time: the game clock folded into [0, W) where W is a whole number of loop
// periods, so loops stay in step with the clock and the time never goes negative.
Fixed loopAnimationTime(const SpriteDef* sprite, int32_t gameClockMs);
