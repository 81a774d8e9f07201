// How the bosses enter and what their deaths set off. The boss kinds 200-204 are declared with the
// kind table (world/trigger_kinds.h); the seven named death scripts with the other death handlers
// (critters/death_handlers.h), where the definition parser binds them by name.
#pragma once

#include <cstdint>

struct Critter;

inline constexpr int32_t kAiStationary = 9;  // ai_stationary
inline constexpr int32_t kAiIntercept = 11;  // ai_intercept

inline constexpr const char* kPervisNonCombatFile = "data/dynamic/Pervis_NC.txt";
inline constexpr const char* kPervisFile = "data/dynamic/Pervis.txt";
inline constexpr const char* kBigMotherFile = "data/dynamic/BigMother.txt";
inline constexpr const char* kFred209File = "data/dynamic/Fred209.txt";
// The Fred209 the activation kind wakes is the one placed with the Planet X map.
inline constexpr const char* kFred209PlacedFile = "data/dynamic/PlanetX/Fred209.txt";
inline constexpr const char* kMushroomPickupFile = "data/static/285 - MushroomPickup.txt";

// Death handler of the caterpillar's mushroom: the Kahuna talks, the screen turns over and the
// next level of Wonderland loads.
void mushroomExit(Critter* critter, int32_t code);

// The timed steps of Pervis' entrance (object: the non-combat Pervis; arg1, arg2: its tile).
void pervisEntranceTalk(void* nonCombat, uint32_t tileX, uint32_t tileY);
void pervisEntranceFight(void* nonCombat, uint32_t tileX, uint32_t tileY);
