// Pervis: blinks around the player and throws furniture; below 80, 60, 40 and 20 percent of its
// hit points it hides for five seconds and regenerates.
#pragma once

#include <cstdint>

#include "engine/fixed.h"

struct Critter;

// Hit-point stages passed, 0 to 4. Kept for the whole run: a second fight continues from it.
extern int32_t gPervisStage;

inline constexpr const char* kPervisBlastFile = "data/dynamic/pervis_aoe.txt";
inline constexpr const char* kPervisTeleportSound = "data/Sounds/SoundEffects/pervis_teleport";

// Cue callbacks and timed steps.
void pervisHide(Critter* pervis);
void pervisBlink(Critter* pervis);
void pervisRetreatTo100(Critter* pervis);
void pervisRetreatTo80(Critter* pervis);
void pervisRetreatTo60(Critter* pervis);
void pervisRetreatTo40(Critter* pervis);
void pervisRegen(Critter* pervis, Fixed fraction);
void pervisSpawnIn(Critter* pervis);
void pervisReappear(Critter* pervis);
void furnitureBarrage(Critter* pervis);
void furnitureVolley(Critter* pervis);
