/*
 * Helpers the boss behaviours share: opening conversations, starting animations and sounds, aiming
 * and measuring toward the player, spawning parts, and idling or death checks. Most act on the
 * critter passed in and on gPlayer, which may be null. The conversation opener is the one piece of
 * state kept here.
 */
#include "critters/boss_common.h"

#include <limits>

#include "critters/start_conversation.h"
#include "critters/ai_tick.h"
#include "critters/animation.h"
#include "critters/behaviour_maths.h"
#include "critters/critter_draw.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/movement_behaviours.h"
#include "engine/globals.h"
#include "engine/random.h"
#include "engine/sound.h"

namespace {
ConversationOpener gConversationOpener = nullptr;
}

void openBossConversation(const char* file) {
    if (gConversationOpener)
        gConversationOpener(file);
    else
        startConversation(file);
}

// Passing null restores startConversation as the route.
void setBossConversationOpener(ConversationOpener opener) { gConversationOpener = opener; }

bool startBossAction(Critter* critter, const char* name, int32_t priority, AnimEventCallback callback) {
    return playAnimationWithCallback(critter, callback, name, false, priority);
}

void playBossSound(const Critter* critter, const char* base) {
    if (base && *base) playSoundVariant(critter->myPos, base, 1, 0, 0);
}

void aimAtPredictedPlayer(Critter* critter) {
    if (gPlayer) aimCritterAt(critter, predictTargetPosition(critter, gPlayer));
}

// Without a player the distance is the largest int64, so a "closer than" test fails.
int64_t bossDistance2ToPlayer(const Critter* critter) {
    if (!gPlayer) return std::numeric_limits<int64_t>::max();
    return distance2XY(critter->myPos, gPlayer->myPos);
}

// A whole-degree heading with 8 tiles across and 8 up: t = 90 gives about (0, 8, 8).
Vec3 randomThrowVector() {
    const Fixed t = fixedFromInt(gameRand() % 360);
    return {fixedCos(t) * 8_fx, fixedSin(t) * 8_fx, 8_fx};
}

namespace {
Critter* faced(Critter* cr, Fixed facing) {
    setCritterFacing(cr, facing);
    snapCritterHeadings(cr);
    return cr;
}
}  // namespace

// Returns null when the spawn fails, so callers must check before using the part.
Critter* spawnBossPartAt(const char* file, const Vec3& pos, Fixed facing) {
    Critter* cr = spawnCritter(file);
    if (!cr) return nullptr;
    placeCritter(cr, pos);
    return faced(cr, facing);
}

Critter* spawnBossPartAtXY(const char* file, Fixed x, Fixed y, Fixed facing) {
    Critter* cr = spawnCritter(file);
    if (!cr) return nullptr;
    placeCritterXY(cr, x, y);
    return faced(cr, facing);
}

// The idle pose and facing wait until steering has stopped on both axes, while the move target is
// set on every call.
void restOnSpawnSpot(Critter* c) {
    if (c->steerVelocity.x == fixedZero && c->steerVelocity.y == fixedZero) {
        playLowerAnimation(c, "default", true, 15);
        faceCritterToward(c, vec3Set(c->myPos.x, c->myPos.y + 5_fx, fixedZero));
    }
    c->bTrackingAvatar = 0;
    setMoveTarget(c, fixedFromInt(c->spawnTileX), fixedFromInt(c->spawnTileY));
}

// The 10000 hitpoints count only with movement and both attacks switched off, so a boss that still
// acts at that value is not taken for dying.
bool isCritterDying(const Critter* c) {
    return c->bDying || c->lifeTimer == kLifeExpireNext || (c->hitpoints == 10000_fx && c->moveAi == kAiNoMove &&
                                               c->closeAttackAi == kAiNoAttack && c->rangeAttackAi == kAiNoAttack);
}

void screenFlipBack(void*, uint32_t, uint32_t) { gScreenFlipTarget = fixedZero; }
