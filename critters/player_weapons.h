// The avatar's shooting: the held shoot buttons become an aim, the upper body turns to it and the
// current weapon fires (normal, rapid, spread, homing missiles, laser), the familiar copying
// every shot. The spread gun's second volley and the laser's burst follow as timed callbacks.
#pragma once

#include <cstdint>

#include "engine/fixed.h"

struct Critter;

enum PlayerWeapon : int32_t {
    WeaponNormal = 0,
    WeaponRapid = 1,
    WeaponSpread = 2,
    WeaponHoming = 3,
    WeaponLaser = 4,
};

// Colour of the familiar's next rapid-fire bolt: 0 red, 1 green, 2 blue.
extern int32_t gRapidBoltColour;

// The frame's shooting step, called while gShotCooldown is at most 0; dtMs plays no part.
void firePlayerWeapon(int32_t dtMs);

// Timed callbacks (object = the critter that fires). Both take the player's aim and speeds at the
// moment they run, so a burst bends when the player turns.
void fireSpreadVolley(void* owner, uint32_t, uint32_t);
// offsetX and offsetY: the muzzle offset as raw Fixed bits.
void fireLaserBolt(void* owner, uint32_t offsetX, uint32_t offsetY);

inline constexpr const char* kCombatChatter = "data/Sounds/Chatter/Cadbury_Combat";
inline constexpr uint32_t kCombatChatterGapMs = 60000;
