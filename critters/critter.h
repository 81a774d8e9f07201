// The record of every game object (avatar, monsters, bosses, projectiles, pickups, doors, props and
// effect sprites) and the draw state of its two sprite layers. Records live in the critter store
// (critters/critter_store.h): pooled, never freed, re-initialised from a definition when reused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/critter_def.h"
#include "engine/fixed.h"
#include "engine/sprite_def.h"
#include "engine/sprite_draw.h"
#include "engine/vec.h"

inline constexpr int kCritterSpellTimerCount = 42;  // one per spell-table row
inline constexpr int kCritterAiStateCount = 100;    // one scratch byte per AiId
inline constexpr int kCritterWeaponCount = 5;       // the player's five weapons

// Run once at the cue frame of a layer's animation, then cleared.
using AnimEventCallback = void (*)(Critter* critter);

// The layer back to its start state: scale, tint and alpha 1.0, nothing turned, time 0; the position
// is kept.
void resetSpriteLayer(SpriteLayer& layer);

// Angles are radians; times are game milliseconds.
//
// A record starts on a cache line, and that first line holds what the walks over a crowd read of
// every critter they pass: the CritterMap bucket walks of collision, blasts and neighbourhood
// searches (position, definition, record order, ethereal, the bucket) and the list walks (the
// links, the life timer).
struct alignas(64) Critter {
    Critter* nextInBucket;
    CritterDef* def;
    Vec3 myPos;  // x, y in tiles, inside (0, 256) while in the map; z height
    // The record's own number, given when the store first makes it and kept through every reuse:
    // per-record phases and the order of touching pairs come from it, the same in every run
    // wherever the record happens to lie in memory. 0 only in records the store did not make.
    uint32_t recordNumber;
    Critter* next;  // gLiveCritterList; also the link of gDeadCritterList and gFreeCritterPool
    Critter* prev;
    // ms of life left, counting down while above 0. -1.0 unlimited, 1.0 expires in the next life
    // pass, -999.0 destroy in this frame's destroy pass.
    Fixed lifeTimer;
    int32_t bucketX, bucketY;  // CritterMap bucket while in the map
    uint8_t bInCritterMap;
    uint8_t bAreWeInTheCritterList;
    uint8_t bEthereal;

    Vec3 debugPos;           // x and y always equal myPos's: a cheap guard against stray writes
    uint32_t offscreenTime;  // ms off screen, 0 while on screen; only critters at 0 are drawn
    int32_t aiCountdown;     // ms to the next AI decision
    uint8_t bBusy;           // uninterruptible action
    uint8_t bStance;         // the avatar's dash
    uint8_t bActing;         // action lock while a spawn, landing or action animation plays
    uint8_t bSeen;           // drawn at least once
    uint32_t createdAt;      // gGameClock when initialised
    Critter* carriedItem;    // first item of the chain this critter carries
    Critter* carrier;
    // The store's own bookkeeping: the spawn tile this critter is counted on as an immovable one
    // (isImmovableCritterOn), valid while bImmovableCounted is set. Every placement and removal
    // reads it.
    uint8_t bImmovableCounted;
    int16_t immovableTileX;
    int16_t immovableTileY;

    // The references to other critters, on a line of their own: a destruction reads them in every
    // live critter to find who pointed at the one that goes.
    alignas(64) Critter* attachedTo;  // the critter this effect sprite follows
    Critter* attachedEffect;
    Critter* owner;
    Critter* companion;
    Critter* segmentLeader;  // toward the head
    Critter* segmentFollower;
    Critter* firedBy;
    uint32_t dyingIndexGeneration;  // the destroy pass's index of references (critter_store.cpp)
    uint8_t bSpawned;               // made by a spawn trigger tile

    DeathHandler deathHandler;
    uint8_t group;                   // trigger group of the spawning tile
    int32_t spawnTileX, spawnTileY;  // integer part of the placement position + 0.5
    int32_t respawnDelay;
    uint16_t mapObjectId;  // static object lifted from the spawn tile, put back on an off-screen despawn
    Fixed hitpoints;
    Fixed mana;
    Fixed armor;
    int32_t weaponType;  // the avatar's weapon 0..4; 0 on every other critter
    Fixed moveSpeed;
    Fixed friction;
    Fixed weaponDelay[kCritterWeaponCount];
    int32_t weaponBulletSpeed[kCritterWeaponCount];
    Fixed damage;
    Fixed diameter;
    Fixed bulletSpeed;
    int32_t weaponShots;
    int32_t doorState;      // 0, 1 or 2
    uint32_t trailCounter;  // missile-trail frame counter 0..3
    uint8_t bTrackingAvatar;
    uint32_t bSmoothTurning;
    uint32_t bAlwaysTrackingAvatar;
    Fixed turnRate;
    uint8_t bNonMoveable;
    uint8_t bMissileTrail;
    uint8_t bIgnoresForce;
    uint8_t bIgnoresBulletForce;
    uint8_t bInvulnerable;
    Vec3 storedPoint;
    Vec3 scaledPos;  // the position last requested, x 100
    Vec3 velocity;
    Fixed facing;  // target facing of the body; the drawn one turns toward it
    Fixed aim;     // target aim of the upper layer
    Fixed groundHeight;
    Fixed gravity;
    SpriteLayer lowerLayer;  // body
    SpriteLayer upperLayer;  // upper body (the definition's child)
    SpriteDef* lowerAnim;
    SpriteDef* upperAnim;  // null without a child definition
    int32_t lowerAnimPriority, upperAnimPriority;
    uint8_t bLowerAnimLoops;
    uint8_t bUpperAnimLoops;
    AnimEventCallback onLowerAnimEvent, onUpperAnimEvent;
    int16_t spellTimers[kCritterSpellTimerCount];  // ms left of each spell row's effect
    Fixed leadTime;
    Vec3 moveTarget;
    Fixed homeX, homeY;
    Vec3 steerVelocity;
    int32_t moveAi;
    int32_t closeAttackAi;
    int32_t rangeAttackAi;
    uint8_t aiState[kCritterAiStateCount];
    Fixed patrolA[2];
    Fixed patrolB[2];
    Fixed patrolTarget[2];  // -1.0 = none
    int32_t moveTimer;
    int32_t attackTimer;
    int32_t childCount;
    int32_t keysHeld;
    uint32_t bBossEventDone;
    int32_t attackCycleCount;
    uint32_t lastChatterTime;
    // Set by killCritter once the death is staged: a death happens once, whatever asks for it again
    // (a kill during the "die" animation, the off-screen despawn, an animation that deletes its
    // critter), while lifeTimer may hold the die animation's or the fade's length.
    uint8_t bDying;
};
static_assert(offsetof(Critter, bEthereal) < 64, "what the crowd walks read fits the record's first line");
static_assert(offsetof(Critter, immovableTileY) < 128, "the bookkeeping of immovables shares the second line");
static_assert(offsetof(Critter, dyingIndexGeneration) - offsetof(Critter, attachedTo) < 64,
              "the references share one line");

// lifeTimer codes.
inline constexpr Fixed kLifeUnlimited = Fixed::fromRaw(-0x10000);      // -1.0
inline constexpr Fixed kLifeExpireNext = Fixed::fromRaw(0x10000);      // 1.0
inline constexpr Fixed kLifeDestroy = Fixed::fromRaw(-999 * 0x10000);  // -999.0
