// The critter store: the pool of records (never freed), the live list kept in draw order, the dead
// list of the frame, the CritterMap of 2 x 2-tile buckets, creation, placement and removal, and the
// frame's life, destroy and release passes. A critter leaves play only through those passes.
#pragma once

#include <cstdint>

#include "critters/critter.h"
#include "engine/fixed.h"
#include "engine/vec.h"

inline constexpr int kCritterMapSize = 128;  // buckets along x and along y, 2 x 2 tiles each
inline constexpr int kCritterMapBucketCount = kCritterMapSize * kCritterMapSize;

// Bucket heads, index bucketX * 128 + bucketY; chains through nextInBucket, newest first.
struct CritterMap {
    Critter* buckets[kCritterMapBucketCount];
};

extern Critter* gLiveCritterList;  // head; doubly linked through next / prev, in draw order
extern Critter* gDeadCritterList;  // head; destroyed this frame, linked through next
extern Critter* gFreeCritterPool;  // head; linked through next
extern int32_t gLiveCritterCount;  // records handed out and not released
extern int32_t gPooledCritterCount;
extern CritterMap gLiveCritterMap;
extern Critter* gPlayer;  // the avatar; null while there is none
// gCastRingEffect is declared in world/level_services.h; the store defines it.
extern uint8_t gFramePassesAborted;  // the frame's critter passes stop once set; cleared every frame, ResetWorld sets it

inline constexpr const char* kAutoKeyFile = "data/static/600 - autokey.txt";
inline constexpr uint16_t kGiveKeyMarkerKind = 985;  // "Give Key to Monster"
// A critter that floats in lands once it is this close above its ground.
inline constexpr Fixed kFloatLandingHeight = 3_fx;

// A random Fixed in [0, v), one draw: v x gameRand() / 32768.
Fixed randomFraction(Fixed v);
// The same fraction squared, so small values come up more often.
Fixed randomFractionSquared(Fixed v);

// A record from the pool, or a new all-zero one.
Critter* allocCritter();
// Back to the pool; the record must be out of the list and the map.
void releaseCritter(Critter* critter);
// The definition loaded (sprites precached) and a record initialised from it; null when the
// definition cannot be had. The caller places it.
Critter* spawnCritter(const char* name);
// The avatar: the game cannot be played without it, so a definition that cannot be had (missing,
// unreadable, not a plain file) is a fatal error naming the file.
Critter* spawnAvatar(const char* defPath);
Critter* spawnCritterFromDef(CritterDef* def);
// Every field to its start value from def; spawnTileX/Y, bucketX/Y and groundHeight are kept.
void initCritter(Critter* critter, CritterDef* def);
// Into the list and the map, with its spawn animation, key, fades, effect, sound and lifetime.
void placeCritter(Critter* critter, const Vec3& pos);
void placeCritterXY(Critter* critter, Fixed x, Fixed y);
// The lower layer's alpha up (in) or down (out) by step now and every 100 ms, as placement fades.
// Fading in, the critter is ethereal and without attacks until fully visible.
void fadeInStep(Critter* cr, Fixed step);
void fadeOutStep(Critter* cr, Fixed step);
// A pickup thrown out at (x, y) with a random whole-degree facing; null when name cannot be had.
Critter* spawnDropAt(const char* name, Fixed x, Fixed y);

void insertIntoCritterList(Critter* critter);
void removeFromCritterList(Critter* critter);
void addToCritterMap(Critter* critter);
void removeFromCritterMap(Critter* critter);
void clearCritterMap();
// Bucket coordinate of a map coordinate, always inside 0..127 (also for points at the edges).
int32_t critterMapBucketOf(Fixed coordinate);

// The life timer ran out: explosions, the electrified blast, the suicide effect, the death handler.
void expireCritter(Critter* critter);
// Out of the list and the map onto the dead list; relations to it cut, timed events forgotten.
void destroyCritter(Critter* critter);
// Appends item to the end of carrier's chain of carried items.
void attachCarriedItem(Critter* carrier, Critter* item);
// The nearest live critter that hurts the player and is not a bullet; null when there is none.
Critter* findNearestHostile(Critter* critter);
// Squared x-y distance in tiles^2 as a 64-bit raw 16.16 value: 256 tiles apart still fits.
int64_t critterDistance2XY(const Critter* a, const Critter* b);

// The frame's passes, in this order; each stops at once when gFramePassesAborted is set.
void runCritterLifePass(int32_t dtMs);
void runCritterDestroyPass();
void runCritterReleasePass();

// Every critter out of play and back to the pool (a level load): the list and the map end empty,
// timed events forget them, gPlayer is null.
void removeAllCritters();
// A live, non-moveable critter other than `mover` (which may be null) whose spawn tile is
// (tileX, tileY). Constant time: the store keeps a count per tile.
bool isImmovableCritterOn(int tileX, int tileY, const Critter* mover = nullptr);
// Sets bNonMoveable and keeps the per-tile count in step; every change of the flag on a listed
// critter goes through here.
void setCritterNonMoveable(Critter* cr, bool nonMoveable);

// Checks every invariant of the list, the map and the pool; a broken one stops the program.
void checkCritterStore();
