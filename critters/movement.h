// How critters move: steering requests, turning of the drawn headings, the per-frame move against
// the walls (slide, bounce, fall, friction), impulses, and the position setter that keeps the
// CritterMap in step and fires the source kind of every tile a critter walks onto.
//
// Units: positions in tiles, scaledPos = position x 100, dt in game milliseconds as a Fixed.
// Angles are radians. A travel angle a points along (-cos a, -sin a); a critter's facing is
// a + pi/4, so a heading h points along (cos(h + 3 pi/4), sin(h + 3 pi/4)).
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

struct Critter;

// The per-frame move of one critter (turning, steering shape, walls, height, friction).
void moveCritter(Critter* cr, Fixed dt);
// The one way input and behaviours ask a critter to go somewhere: (dx, dy) is a direction, not a
// speed. (0, 0) stops the steering. Always returns 1.
int32_t steerCritter(Critter* cr, Fixed dx, Fixed dy);
// Velocity from outside (blasts, knock-back, jumps); clamped to +-35 on x and y.
void addImpulse(Critter* cr, Fixed x, Fixed y, Fixed z);

// Turns the drawn headings toward facing and aim by at most the critter's turn rate.
void turnCritter(Critter* cr, Fixed dt);
// Both drawn headings take facing and aim at once.
void snapCritterHeadings(Critter* cr);
// Targets only; the drawn headings turn toward them.
void setCritterFacing(Critter* cr, Fixed radians);
void setCritterAim(Critter* cr, Fixed radians);

// The position setters keep the CritterMap bucket in step; setCritterPosition scales pos by 100
// first. A scaled position outside (0, 256) on x or y puts the critter at the map centre.
void setCritterPositionScaled(Critter* cr, const Vec3& scaled);
void setCritterPosition(Critter* cr, const Vec3& pos);
void setCritterPositionXY(Critter* cr, Fixed x, Fixed y);
void setCritterPositionXYZ(Critter* cr, Fixed x, Fixed y, Fixed z);

// A pushed prop (ai_nomove) turns a little; mesh props stay near the facing they were given.
void spinPushedProp(Critter* cr, const Vec3& push);

// Travel angle pointing from a toward b.
Fixed headingBetween(const Vec3& a, const Vec3& b);
// atan2(u, v) in radians.
Fixed vectorToAngle(Fixed u, Fixed v);
// True when none of the four moves by 0.1 along +x, -x, +y, -y from pos is free.
bool isStuckAt(const Vec3& pos);

// Door tiles fade their walls in or out by 0.1 every 100 ms until the fade ends (timed callback).
void stepDoorOpenFactor(void* ignored, uint32_t arg1, uint32_t arg2);
// Doors are shut (1) at level start; 0 after the player unlocks a lock. Declared with the level's
// other reset state in world/level_services.h, defined here.
extern uint32_t gDoorsShut;
// Forgets the player's last door tile; for tests, which each begin outside every door.
void resetDoorWalkState();

// Collision: once per critter per frame, after upkeep. Visits the 2 x 2 CritterMap buckets around
// the critter, each once; every touching pair is handled once, from its lower record.
void collideCritter(Critter* cr);
// One CritterMap bucket (bucket coordinates, 0..127).
void collideBucket(Critter* cr, int32_t bucketX, int32_t bucketY);
void handleCritterContact(Critter* a, Critter* b);
// The elastic response along the line of centres, weighted by the masses.
void resolveCollision(Critter* a, Critter* b);

// Squared x-y distance in Fixed, saturated instead of wrapping, so that a pair 256 tiles apart
// never looks close.
Fixed squaredDistanceXY(const Vec3& a, const Vec3& b);
