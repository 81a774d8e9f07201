// Projectiles, blasts and explosions: the shot a critter fires (heading, speed, life, muzzle
// offset, and for the player's shots its size and the buffs of the running spells), the blast at
// a critter (area damage, then an explosion), and the explosion itself (knock-back through the
// CritterMap, an effect critter scaled to the blast, a light flash).
//
// Headings are radians: a heading h moves along (cos, sin) of h + 3 pi / 4.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

struct Critter;

// The projectile, or null when its definition cannot be had (or there is no owner).
Critter* fireProjectile(Critter* owner, const char* file, Fixed heading, Fixed speed, int32_t lifeMs, Fixed offsetX,
                        Fixed offsetY, Fixed offsetZ, Fixed offsetScale);

// damageInRadius, then spawnExplosion at the critter (a fired bullet: at its firer's muzzle
// offset). The effect critter, or null.
Critter* explodeAtCritter(Critter* cr, Fixed radius, Fixed damage, Fixed force, const char* file);

// Pushes the critters around position away from it, then makes the effect critter of file scaled
// to the radius, with a light flash. The effect critter, or null (the push still happens).
Critter* spawnExplosion(Vec3 position, Vec3 velocity, Fixed facing, Fixed radius, Fixed damage, Fixed force,
                        const char* file);

// What the player fired hurts hostile critters whose squared distance is at most radius (the
// radius itself, not its square); what other critters fired hurts only the player; a blast
// nobody fired hurts nobody.
void damageInRadius(Critter* source, Fixed damage, Fixed radius);

// One CritterMap bucket, the one holding tile (tileX, tileY) (tile / 2, toward zero); a bucket
// outside the grid is skipped. damage plays no part.
void knockBackInBucket(int32_t tileX, int32_t tileY, Vec3 centre, Fixed reach, Fixed damage, Fixed push);

// Grows the effect's layers by 0.15 every 10 ms until either scale reaches its target
// (a timed callback: object = the effect, arg1 and arg2 = the raw targets x and y).
void growExplosion(void* effect, uint32_t targetX, uint32_t targetY);
