// What the bosses, their parts and the death handlers share: conversations, the action start, the
// fixed-point arguments of timed callbacks and a few distances to the player. Their combat calls
// are the game's own (critters/projectiles.h, critters/damage.h).
#pragma once

#include <cstdint>

#include "critters/critter.h"
#include "engine/fixed.h"
#include "engine/vec.h"

// Opens a conversation through the opener in use.
using ConversationOpener = void (*)(const char* file);
void openBossConversation(const char* file);
// nullptr restores the game's startConversation.
void setBossConversationOpener(ConversationOpener opener);

// The action start: a non-looping animation on the upper layer when it has it, else on the lower,
// with the callback at its cue frame. False when neither layer started it.
bool startBossAction(Critter* critter, const char* name, int32_t priority, AnimEventCallback callback);

// The sound variant of base at the critter (not forced); nothing for a null or empty name.
void playBossSound(const Critter* critter, const char* base);

// Aims the upper layer at where the player will be; nothing without a player.
void aimAtPredictedPlayer(Critter* critter);

// Squared x-y distance to the player in the wide form of critters/behaviour_maths.h; the largest
// value when there is no player, so "near the player" tests fail.
int64_t bossDistance2ToPlayer(const Critter* critter);

// Signed Fixed values ride in the unsigned arguments of timed callbacks.
constexpr uint32_t fixedArg(Fixed v) { return static_cast<uint32_t>(v.raw); }
constexpr Fixed argFixed(uint32_t a) { return Fixed::fromRaw(static_cast<int32_t>(a)); }

// (8 cos t, 8 sin t, 8) for a random whole number of degrees t: how loot is thrown out.
Vec3 randomThrowVector();

// The definition spawned and put at pos (full position, or x and y only), facing `facing` with both
// drawn headings snapped to it; null (and nothing done) when it cannot be had.
Critter* spawnBossPartAt(const char* file, const Vec3& pos, Fixed facing);
Critter* spawnBossPartAtXY(const char* file, Fixed x, Fixed y, Fixed facing);

// Stands on its spawn spot looking along +y, as a sleeping tentacle or a waiting queen does.
void restOnSpawnSpot(Critter* critter);

// Whether killCritter has already taken the critter (it is counting down its death): its life
// is about to end, or it carries the kill's marks (10000 hit points, no moves, no attacks).
bool isCritterDying(const Critter* critter);

// Timed callback: the picture turns back the right way up.
void screenFlipBack(void* object, uint32_t, uint32_t);
