/*
 * Draws one critter at a time, first as flat ground decals for its shadows and then as sprite
 * layers, and turns critters toward points. Placing the sprites sets bSeen, and the shadow code
 * skips a critter until that flag is set. Both paths also skip critters a boss carries and those
 * with a non-zero offscreenTime. The turning helpers only store an angle in facing or aim; drawing
 * reads the layers' own headings instead.
 */
#include "critters/critter_draw.h"

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "engine/critter_def.h"
#include "engine/globals.h"
#include "engine/sprite_def.h"
#include "engine/sprite_draw.h"
#include "world/decals.h"
#include "world/level_services.h"  // gDoorsShut
#include "world/world.h"
#include "critters/movement.h"

namespace {

constexpr Fixed kShadowAlpha = 0.5_fx;
constexpr Fixed kCarriedShadowAlpha = 0.65_fx;
constexpr Fixed kCarriedShadowDrop = 0.4_fx;  // an item the player carries casts its shadow lower
constexpr Fixed kUpperAttach = 1.1_fx;        // the upper body hangs this far along its pivot
constexpr Fixed kQuarterPi = 0.7853982_fx;
constexpr Fixed kRadiansPerDegreeAtan = 0.01745_fx;
constexpr uint8_t kAutoKeyLockRelease = 3;

// Looks at the direct carrier only: an item hung on another carried item does not count, even if a
// boss heads the chain.
bool isCarriedByBoss(const Critter* c) { return c->carrier && c->carrier->def && c->carrier->def->isboss; }

// -pi/4 minus atan2 of the way from the critter to point, in radians.
Fixed angleToward(const Critter* c, const Vec3& point) {
    // Height is dropped, so the angle depends on the ground direction alone.
    Vec3 d = {point.x - c->myPos.x, point.y - c->myPos.y, fixedZero};
    vec3Normalize(d);
    return -kQuarterPi - fixedAtan2(d.x, d.y) * kRadiansPerDegreeAtan;
}

void drawLayerShadow(World& world, const Vec3* centre, SpriteDef* anim, const SpriteLayer& layer, const Vec3& at,
                     uint32_t texture, Fixed alpha) {
    drawGroundDecal(world, centre, &at, spriteDrawnHeading(*anim, layer), anim->vertexArray, anim->indices,
                    anim->vertexCount, anim->indexCount, texture, alpha, kCritterShadowStretch);
}

}  // namespace

void drawCritterShadow(Critter* c, const Vec3* centre) {
    if (!c || !c->def || !c->lowerAnim || !gWorld || !centre) return;
    if (isCarriedByBoss(c) || c->offscreenTime != 0 || !c->bSeen || c->lifeTimer == kLifeExpireNext) return;
    const bool isPlayer = c == gPlayer;
    // Other critters lose their shadows once gDetailFade reaches 1; the player's is exempt here
    // and from the fade below.
    if (!(gDetailFade < fixedOne || isPlayer)) return;

    Fixed alpha = kShadowAlpha * c->lowerLayer.alpha;
    Vec3 point = c->myPos;
    if (c->carrier && c->carrier == gPlayer) {
        point.z -= kCarriedShadowDrop;
        alpha = alpha * kCarriedShadowAlpha;
    }
    // With gDetailFade at 0.25 and an opaque body, a critter not carried by the player gets 0.5 *
    // 0.75 = 0.375.
    if (!isPlayer) alpha = alpha * (fixedOne - gDetailFade);

    SpriteDef* lower = c->lowerAnim;
    // Doors get texture 0, which means no shadow is drawn.
    const uint32_t lowerTexture = c->def->isdoor ? 0 : getShadowTexture(lower, c->lowerLayer.animTime);
    if (lowerTexture != 0) {
        const Vec3 at = vec3Add(point, Vec3{lower->pivotx, lower->pivoty, lower->height});
        drawLayerShadow(*gWorld, centre, lower, c->lowerLayer, at, lowerTexture, alpha);
    }

    if (c->def->child && c->upperAnim && c->upperLayer.alpha > fixedZero) {
        SpriteDef* upper = c->upperAnim;
        const uint32_t upperTexture = c->def->isdoor ? 0 : getShadowTexture(upper, c->upperLayer.animTime);
        if (upperTexture != 0) drawLayerShadow(*gWorld, centre, upper, c->upperLayer, point, upperTexture, alpha);
    }
}

void placeCritterSprites(Critter* c) {
    if (!c || !c->def) return;
    // A lock's release item stays hidden where the lock was opened while the doors stand open.
    if (c->def->auto_key == kAutoKeyLockRelease && c->myPos == gLastUnlockPos && gDoorsShut == 0) return;
    if (isCarriedByBoss(c) || c->offscreenTime != 0) return;
    c->bSeen = 1;
    // Comes after bSeen is set, so a critter about to expire still counts as seen though nothing
    // is drawn.
    if (c->lifeTimer == kLifeExpireNext) return;

    c->lowerLayer.tiltX = fixedZero;
    c->lowerLayer.tiltY = fixedZero;
    c->lowerLayer.position = c->myPos;
    drawSpriteDef(c->lowerAnim, c->lowerLayer);

    if (SpriteDef* upper = c->upperAnim) {
        Mat4 turn;
        mat4RotationZ(turn, c->lowerLayer.heading);
        // The offset turns with the body's heading and is then subtracted: at heading 0, pivot (1,
        // 2) puts the upper body at myPos + (1.1, -2.2).
        const Vec3 attach = {-(kUpperAttach * upper->pivotx), kUpperAttach * upper->pivoty, fixedZero};
        c->upperLayer.position = vec3Sub(c->myPos, mat4TransformPoint(turn, attach));
        drawSpriteDef(upper, c->upperLayer);
    }
}

Critter* faceCritterToward(Critter* c, Vec3 point) {
    if (c) c->facing = angleToward(c, point);
    return c;
}

bool aimCritterAt(Critter* c, Vec3 point) {
    if (!c) return false;
    const Fixed a = angleToward(c, point);
    // With an upper body, facing stays untouched, so the critter can aim one way while its body
    // faces another.
    if (c->upperAnim) {
        c->aim = a;
        return true;
    }
    c->facing = a;
    return false;
}
