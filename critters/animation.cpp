#include "critters/animation.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "critters/movement.h"
#include "critters/damage.h"
#include "critters/status_effects.h"
#include "critters/critter_store.h"
#include "critters/death_handlers.h"
#include "engine/critter_def.h"
#include "engine/globals.h"
#include "engine/sound_listener.h"
#include "world/level_services.h"
#include "world/world.h"
#include "world/world_queries.h"
#include "engine/camera.h"

uint8_t gCompanionMade = 0;

namespace {

// Loops are folded into a window of whole periods no longer than this, well inside the Fixed
// millisecond range (32,767 ms).
constexpr int64_t kLoopWindowMs = 30000;
constexpr uint32_t kDespawnGraceMs = 2000;

bool deletesOnComplete(const SpriteDef* sprite) {
    return sprite && (sprite->flags & kSpriteDeleteCritterOnAnimComplete);
}

// Non-looping time only grows; it stops at the largest Fixed rather than turn negative.
Fixed addSaturated(Fixed t, Fixed dt) {
    const int64_t sum = static_cast<int64_t>(t.raw) + dt.raw;
    return Fixed::fromRaw(sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum)));
}

// The body keeps the action lock while it plays a one-shot of its own (its end releases the
// lock) or while it floats down (the landing releases it). A landing played on the upper body
// leaves "float" looping on the body for good, so the body holds nothing once down.
bool bodyHoldsActionLock(const Critter* cr) {
    if (!cr->bLowerAnimLoops) return true;
    return cr->lowerAnim && cr->lowerAnim == findSpriteDef(cr->def, "float") &&
           cr->myPos.z > cr->groundHeight + kFloatLandingHeight;
}

void startLower(Critter* cr, SpriteDef* anim, bool loop, int32_t priority) {
    cr->onLowerAnimEvent = nullptr;
    cr->lowerAnimPriority = priority;
    cr->lowerLayer.animTime = fixedZero;
    cr->lowerAnim = anim;
    cr->bLowerAnimLoops = loop ? 1 : 0;
}

void runCueCallback(Critter* cr, AnimEventCallback& slot, const SpriteDef* anim, Fixed t0, Fixed dt) {
    if (!isCueFramePassed(anim, t0, dt)) return;
    // Cleared first: the callback may arm the next one.
    const AnimEventCallback callback = slot;
    slot = nullptr;
    callback(cr);
}

const World& viewWorld() {
    static const World noWorld{};
    return gWorld ? *gWorld : noWorld;
}

bool isDespawnExempt(const Critter* cr) {
    return cr->carriedItem || cr->def->isboss || cr->def->isStatic || gCameraPullState != 0;
}

// Leaving play off screen is no death (no blast, no drops, no script), but the counts kept of
// live critters of a kind still have to drop, or a generator stops for good once its children
// have wandered off. The handler is taken away so that a later kill cannot count it twice.
void leavePlayOffScreen(Critter* cr) {
    cr->lifeTimer = kLifeDestroy;
    if (!gPlayer || !cr->deathHandler || !keepsLiveCount(cr->deathHandler)) return;
    const auto handler = cr->deathHandler;
    cr->deathHandler = nullptr;
    handler(cr, 0);
}

// The grace time holds back the map-object return and the kill of still critters; the removal
// times have thresholds of their own, so an unseen bullet goes after 500 ms, a seen one after 100.
void runOffscreenDespawn(Critter* cr) {
    const bool graceOver = cr->offscreenTime > kDespawnGraceMs;
    if (cr->mapObjectId != 0) {
        if (!graceOver) return;
        const int x = cr->spawnTileX, y = cr->spawnTileY;
        MapTile* tile = (gWorld && gWorld->tiles && isInsideMap(x, y)) ? &gWorld->tiles[mapTileIndex(x, y)] : nullptr;
        if (!tile || tile->item != 0) return;  // the slot is taken: it stays a critter
        if (!isInViewRange(viewWorld(), fixedFromInt(x), fixedFromInt(y), 0)) {
            tile->item = cr->mapObjectId;  // a map object again
            cr->lifeTimer = kLifeDestroy;
        } else {
            cr->offscreenTime = 1;  // the player would see it vanish: count again
        }
        return;
    }
    if (cr->def->ai_move == 1 || cr->def->ai_move == 8) {
        if (graceOver) killCritter(cr, nullptr);
        return;
    }
    const uint32_t t = cr->offscreenTime;
    bool remove;
    if (cr->def->isbullet)
        remove = t > 500 || (cr->bSeen && t > 100);
    else
        remove = t > 30000 || (cr->bSeen && t > 20000) || (cr->bSeen && gDetailFade > fixedZero && t > 5000);
    if (remove) leavePlayOffScreen(cr);
}

}  // namespace

Fixed loopAnimationTime(const SpriteDef* sprite, int32_t gameClockMs) {
    int64_t window = kLoopWindowMs;
    if (sprite && sprite->framerate.raw > 0 && sprite->framecount > 0) {
        // Frames shown after t ms: t x rate.raw / 65,536,000. The shortest t that shows a whole
        // number of loops is exact when the rate is a whole or simple fraction of frames per second.
        const int64_t perLoop = 65536000LL * sprite->framecount;
        const int64_t exact = perLoop / std::gcd(perLoop, static_cast<int64_t>(sprite->framerate.raw));
        if (exact <= kLoopWindowMs) {
            window = (kLoopWindowMs / exact) * exact;
        } else {
            // An odd rate: whole loops rounded to the millisecond; the step at the fold is a
            // fraction of a frame once every half minute.
            const int64_t period = std::llround(static_cast<double>(perLoop) / sprite->framerate.raw);
            if (period > 0 && period <= kLoopWindowMs) window = (kLoopWindowMs / period) * period;
        }
    }
    const uint32_t clock = static_cast<uint32_t>(gameClockMs);
    return fixedFromInt(static_cast<int32_t>(clock % static_cast<uint32_t>(window)));
}

bool playLowerAnimation(Critter* cr, const char* name, bool loop, int32_t priority) {
    if (cr->lowerAnimPriority >= priority) return false;
    cr->bActing = 0;
    cr->bBusy = 0;
    cr->bStance = 0;
    SpriteDef* anim = findSpriteDef(cr->def, name);
    if (anim) startLower(cr, anim, loop, priority);

    // A companion (else an owner) moves with its master's body. An owner that does not carry
    // this critter as its companion is no body of it: a health generator's Big Mother or a
    // tentacle's Noggin would take on every idle and flinch of the critters round it, and an
    // animation started over hers drops her attack's cue callback.
    Critter* other = nullptr;
    if (cr->companion) {
        if (cr->companion != gPlayer) other = cr->companion;
    } else if (cr->owner && cr->owner != gPlayer && cr->owner->companion == cr) {
        other = cr->owner;
    }
    if (other) {
        if (SpriteDef* mirrored = findSpriteDef(other->def, name)) {
            startLower(other, mirrored, loop, priority);
            const uint16_t shadow = cr->lowerAnim ? (cr->lowerAnim->flags & kSpriteCastsShadow) : 0;
            mirrored->flags = static_cast<uint16_t>((mirrored->flags & ~kSpriteCastsShadow) | shadow);
            return true;
        }
    }
    return anim != nullptr;
}

bool playUpperAnimation(Critter* cr, const char* name, bool loop, int32_t priority) {
    if (!cr->def->child || cr->upperAnimPriority >= priority) return false;
    SpriteDef* anim = findSpriteDef(cr->def->child, name);
    if (!anim) return false;
    cr->upperAnimPriority = priority;
    cr->onUpperAnimEvent = nullptr;
    cr->upperLayer.animTime = fixedZero;
    cr->upperAnim = anim;
    cr->bUpperAnimLoops = loop ? 1 : 0;
    return true;
}

bool playAnimationWithCallback(Critter* cr, AnimEventCallback callback, const char* name, bool loop, int32_t priority) {
    if (playUpperAnimation(cr, name, loop, priority)) {
        cr->onUpperAnimEvent = callback;
        return true;
    }
    if (playLowerAnimation(cr, name, loop, priority)) {
        cr->onLowerAnimEvent = callback;
        return true;
    }
    return false;
}

void resetLowerAnimation(Critter* cr) {
    cr->onLowerAnimEvent = nullptr;
    cr->bStance = 0;
    cr->bBusy = 0;
    cr->bActing = 0;
    cr->lowerAnimPriority = 0;
    cr->lowerLayer.animTime = fixedZero;
    cr->bLowerAnimLoops = 1;
    cr->lowerAnim = cr->def->mainSprite;
}

void resetUpperAnimation(Critter* cr) {
    cr->upperAnimPriority = 0;
    cr->upperLayer.animTime = fixedZero;
    cr->onUpperAnimEvent = nullptr;
    cr->bUpperAnimLoops = 1;
    cr->upperAnim = cr->def->child ? cr->def->child->mainSprite : nullptr;
}

void advanceCritterAnimations(Critter* cr, int32_t dtMs) {
    const Fixed dt = fixedFromInt(dtMs);
    // A lower callback that waits for its cue holds back the upper one.
    if (gPlayer && cr->onLowerAnimEvent && cr->lowerAnim)
        runCueCallback(cr, cr->onLowerAnimEvent, cr->lowerAnim, cr->lowerLayer.animTime, dt);
    else if (cr->onUpperAnimEvent && cr->upperAnim)
        runCueCallback(cr, cr->onUpperAnimEvent, cr->upperAnim, cr->upperLayer.animTime, dt);

    // Low detail hurries short-lived effects off the screen.
    if (gDetailFade > fixedZero && !cr->bLowerAnimLoops && deletesOnComplete(cr->lowerAnim))
        cr->lowerLayer.animTime = addSaturated(cr->lowerLayer.animTime, gDetailFade * dt);

    if (cr->def->bFadeOutCritterOnAnimComplete && cr->lowerAnim) {
        const int32_t frames = cr->lowerAnim->framecount;
        // animTime / (frames x 1000.0) without forming frames x 1000 as a Fixed, which would wrap
        // beyond 32 frames.
        Fixed f = frames > 0 ? Fixed::fromRaw(cr->lowerLayer.animTime.raw / (frames * 1000)) : fixedZero;
        if (frames < 16) f = f * 1.5_fx;
        if (frames < 11) f = f * 2_fx;
        if (frames < 6) f = f * 2.5_fx;
        cr->lowerLayer.alpha -= f;
        if (cr->lowerLayer.alpha < fixedZero) cr->lowerLayer.alpha = fixedZero;
    }

    // Loops run in step with the game clock.
    if (cr->bLowerAnimLoops)
        cr->lowerLayer.animTime = loopAnimationTime(cr->lowerAnim, gGameClock);
    else
        cr->lowerLayer.animTime = addSaturated(cr->lowerLayer.animTime, dt);
    if (cr->bUpperAnimLoops)
        cr->upperLayer.animTime = loopAnimationTime(cr->upperAnim, gGameClock);
    else
        cr->upperLayer.animTime = addSaturated(cr->upperLayer.animTime, dt);

    if (!cr->bLowerAnimLoops && cr->lowerAnim && isAnimationComplete(cr->lowerAnim, cr->lowerLayer.animTime)) {
        if (deletesOnComplete(cr->lowerAnim))
            killCritter(cr, nullptr);
        else
            resetLowerAnimation(cr);
    }
    if (!cr->bUpperAnimLoops && cr->upperAnim && isAnimationComplete(cr->upperAnim, cr->upperLayer.animTime)) {
        resetUpperAnimation(cr);
        // Nothing else ends an action that played on the upper layer: without this the critter
        // would stand locked (no steering, no thinking) until its body next took an animation.
        if (!bodyHoldsActionLock(cr)) cr->bActing = 0;
    }
}

void updateCritter(Critter* cr, int32_t dtMs) {
    if (cr->debugPos.x != cr->myPos.x || cr->debugPos.y != cr->myPos.y) {
        std::fprintf(stderr, "fatal: updateCritter: debugPos out of step with myPos\n");
        std::abort();
    }
    const int32_t margin = (cr->lowerAnim && cr->lowerAnim->vertexCount > 5) ? 1 : 0;
    if (isInViewRange(viewWorld(), cr->myPos.x, cr->myPos.y, margin)) {
        cr->offscreenTime = 0;
    } else {
        if (cr->offscreenTime < 1) cr->offscreenTime = 1;
        cr->offscreenTime += static_cast<uint32_t>(dtMs > 0 ? dtMs : 0);
        if (!isDespawnExempt(cr)) runOffscreenDespawn(cr);
    }
    spawnCompanion(cr);
    advanceCritterAnimations(cr, dtMs);
    tickCritterSpellTimers(cr, dtMs);
}

void spawnCompanion(Critter* cr) {
    if (cr == gPlayer) return;
    if (Critter* companion = cr->companion) {
        companion->facing = cr->facing;
        setCritterPosition(companion, cr->myPos);
        return;
    }
    const char* file = cr->def->myChild;
    if (!file || !*file || gCompanionMade) return;
    Critter* companion = spawnCritter(file);
    if (!companion) return;
    companion->facing = cr->lowerLayer.heading;
    snapCritterHeadings(companion);
    companion->owner = cr;
    cr->companion = companion;
    placeCritter(companion, cr->myPos);
    gCompanionMade = 1;
}

Fixed reciprocalOr8000(Fixed v) { return v == fixedZero ? 8000_fx : fixedDiv(fixedOne, v); }
