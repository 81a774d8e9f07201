// What movement and collision call in parts of the game built beside them: the projectile service
// (the laser's ricochet), the contact rules of damage and touch effects, and the lead of a moving
// target. They are defined in critters/projectiles.cpp, damage.cpp and movement_behaviours.cpp.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

struct Critter;

// projectiles: the new shot, or null when its definition cannot be had.
Critter* fireProjectile(Critter* owner, const char* file, Fixed heading, Fixed speed, int32_t lifeMs, Fixed offsetX,
                        Fixed offsetY, Fixed offsetZ, Fixed offsetScale);

// damage: b's contact damage to a.
void applyContactDamage(Critter* a, Critter* b);
// damage: effects of b on a, and of a as an item or lock on b.
void applyTouchEffects(Critter* a, Critter* b);
// damage: true when a bullet of the pair hit a harmless critter (and was used up).
bool applyBulletHit(Critter* a, Critter* b);

// movement behaviours: the target's position led by its steering over the critter's lead time;
// the critter's own position when there is no target.
Vec3 predictTargetPosition(const Critter* critter, const Critter* target);
