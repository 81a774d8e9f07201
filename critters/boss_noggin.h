// The final boss: the Noggin's stage machine and retreats, the seven tentacles its stages wake,
// its eggs, drain rings and spreads, alien eggs and the grubs they hatch.
#pragma once

#include <cstdint>

#include "engine/critter_def.h"
#include "engine/fixed.h"

struct Critter;

inline constexpr AiId kAiAlienEgg = 50;
inline constexpr int32_t kGrubHatchLimit = 15;  // an alien egg hatches only while this many or fewer live
inline constexpr const char* kAlienEggFile = "data/dynamic/FinalLevel/alien_egg.txt";

// A random grub placed at (x, y) with a random whole-degree facing; null when it cannot be had.
Critter* spawnRandomGrub(Fixed x, Fixed y);
// Death handler of hatched grubs: one fewer alive.
void grubDeath(Critter* grub, int32_t code);

// Whether a tentacle with the wake stages (a, b, c) is awake in the Noggin's stage.
constexpr bool tentacleAwakeIn(int32_t stage, int32_t a, int32_t b, int32_t c) {
    return stage == a || stage == b || stage == c;
}

// The Noggin's callbacks (cue frames and timed events).
void nogginSpreadA(Critter* noggin);
void nogginSpreadB(Critter* noggin);
void nogginSpreadC(Critter* noggin);
void nogginSpreadTripleA(Critter* noggin);
void nogginSpreadTripleB(Critter* noggin);
void nogginSpreadTripleC(Critter* noggin);
void nogginShot(Critter* noggin);
void nogginEgg(Critter* noggin, Fixed offset);
void nogginEggSalvo(Critter* noggin);
void nogginDrain(Critter* noggin, Fixed offset);
void nogginDrainRing(Critter* noggin);
void tentacleBolt(Critter* tentacle, Fixed heading);
void tentacleBoltRing(Critter* tentacle);

// Live grubs hatched from alien eggs; the level reset clears it (declared in world/level_services.h).
extern int32_t gGrubCount;
