// The space levels' bosses: Fred209, a walker with a knock-back blow and twin-muzzle volleys, and
// Big Mother, a plant that spits and throws leaves, healed by the generators around her.
#pragma once

#include <cstdint>

#include "engine/fixed.h"

struct Critter;

inline constexpr const char* kMotherSpitFile = "data/dynamic/mother_bullet_spit.txt";
inline constexpr const char* kMotherLeafFile = "data/dynamic/mother_bullet_leaf.txt";
inline constexpr const char* kHealthGenBulletFile = "data/dynamic/PlanetX/BM_HealthGen_Bullet.txt";

// Cue callbacks and timed steps.
void fredMeleeHit(Critter* fred);
void fredVolley(Critter* fred);
void fredShot(Critter* fred, Fixed muzzleX, Fixed muzzleY);
void motherSpit(Critter* mother);
void motherSpitTrail(Critter* mother, Fixed heading);
void motherLeaves(Critter* mother);
