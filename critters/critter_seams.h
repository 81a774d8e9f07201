// Calls the critter store and animation control make into parts of the game built beside them:
// movement, damage and death, and the others below. Each is defined by the part that owns it.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

struct Critter;

// movement
// setCritterPositionScaled(critter, pos x 100).
void setCritterPosition(Critter* critter, const Vec3& pos);
// Moves to scaled / 100 (outside (0, 256) on x or y: the map centre), keeping the CritterMap bucket
// in step.
void setCritterPositionScaled(Critter* critter, const Vec3& scaled);
void addImpulse(Critter* critter, Fixed x, Fixed y, Fixed z);
// Both drawn headings take facing and aim at once.
void snapCritterHeadings(Critter* critter);

// damage and death
void killCritter(Critter* critter, Critter* killer);
// One attack; extra, when non-zero, replaces the computed damage.
void damageCritter(Critter* attacker, Critter* victim, Fixed extra);

// projectiles and blasts: an effect or blast at the critter; the effect critter it made, or null.
Critter* explodeAtCritter(Critter* critter, Fixed radius, Fixed damage, Fixed force, const char* file);
// The explosion itself: knock-back around position and an effect critter scaled to the radius.
Critter* spawnExplosion(Vec3 position, Vec3 velocity, Fixed facing, Fixed radius, Fixed damage, Fixed force,
                        const char* file);

// status effects: counts down the critter's spell timers by dtMs.
void tickCritterSpellTimers(Critter* critter, int32_t dtMs);

// spell table: ms left of the player's effect of spell row `row`; 0 when it does not run.
int32_t spellRowRemainingMs(int row);

// The running spawn generator, gSpawnGenerator, belongs to the trigger kinds.
#include "world/spawn_generator.h"
