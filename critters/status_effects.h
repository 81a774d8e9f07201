// Status effects: the 42 per-critter spell timers counted down every frame and what a running
// timer does (burning, frozen, wet, electrified and metal states, the player's auras, the orbiting
// shield, regeneration, missile trails), the effect critters that belong to a timer, and the
// flashing light particles of explosions.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

struct Critter;

// Spell rows with an effect here (the same numbers as the spell table's rows).
inline constexpr int kSpeedFreakRow = 3;
inline constexpr int kWorldOfHurtRow = 4;
inline constexpr int kLockAndLoadRow = 5;
inline constexpr int kBurningRow = 7;
inline constexpr int kFrozenRow = 8;
inline constexpr int kWetRow = 9;
inline constexpr int kElectrifiedRow = 10;
inline constexpr int kMetalRow = 11;
inline constexpr int kIceAuraRow = 12;
inline constexpr int kFireAuraRow = 13;
inline constexpr int kLightningAuraRow = 14;
inline constexpr int kRepulseAuraRow = 15;
inline constexpr int kSlowMotionRow = 16;
inline constexpr int kRegenerationRow = 20;
inline constexpr int kMondoManaRow = 21;
inline constexpr int kShieldRow = 29;

inline constexpr const char* kOnFireEffect = "data/dynamic/onfire.txt";
inline constexpr const char* kOnIceEffect = "data/dynamic/onice.txt";
inline constexpr const char* kOnLightningEffect = "data/dynamic/onlightning.txt";

// One frame of dtMs for every timer of the critter, and what the running ones do.
void tickCritterSpellTimers(Critter* critter, int32_t dtMs);
// All 42 timers to 0.
void clearSpellTimers(Critter* critter);

// A light particle at the critter now, and again every 10 ms while the critter lives: position and
// velocity of the critter, size randomFractionSquared(size), the colour of its definition's flash.
void emitFlashParticles(Critter* critter, Fixed size, uint32_t arg);

// The host's timer of row set to ms, and an effect of file (sized size) made at the host that
// follows it and carries the same timer. The effect, or null.
Critter* attachTimedEffect(Critter* host, int row, int16_t ms, Fixed size, const char* file);
