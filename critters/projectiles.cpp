#include "critters/projectiles.h"

#include <algorithm>
#include <cstring>

#include "critters/animation.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/damage.h"
#include "critters/movement.h"
#include "critters/spell_table.h"
#include "critters/status_effects.h"
#include "engine/lighting.h"
#include "engine/random.h"
#include "engine/timed_events.h"

namespace {

constexpr Fixed kQuarterPi = fixedFromFloat(0.7853975f);
constexpr Fixed kMuzzleReach = 0.4_fx;          // the extra muzzle offset stops here in x and y
constexpr Fixed kGrowStep = 0.15_fx;            // per growth step of an expanding effect
constexpr int32_t kGrowIntervalMs = 10;
constexpr Fixed kBossBlastShare = 0.25_fx;      // bosses take a quarter of a player's blast
constexpr const char* kSpellcastFireFile = "data/dynamic/spellcast_fire.txt";


// fractional spell multipliers are worked in float, as the shot buffs always were
Fixed scaledInFloat(Fixed value, float factor) { return fixedFromFloat(fixedToFloat(value) * factor); }

int16_t saturatedTimer(int32_t ms) { return static_cast<int16_t>(std::clamp(ms, -32768, 32767)); }

// The aspect animations come in a stronger form while world of hurt runs.
void playBuffAnimation(Critter* p, const char* buffed, const char* plain) {
    playLowerAnimation(p, spellRowRemainingMs(kWorldOfHurtRow) > 0 ? buffed : plain, true, 100);
}

// Squared x-y distance of two points as raw 16.16 in 64 bits: the far corners of the map
// (256 tiles apart, 131072 tiles^2) are beyond the Fixed range.
int64_t distance2XY(const Vec3& a, const Vec3& b) {
    const int64_t dx = static_cast<int64_t>(a.x.raw) - b.x.raw;
    const int64_t dy = static_cast<int64_t>(a.y.raw) - b.y.raw;
    return ((dx * dx) >> 16) + ((dy * dy) >> 16);
}

// d scaled to unit length; a zero vector stays zero. A vector too long for its squared length to
// fit a Fixed is shortened first (its direction is all that counts).
Vec3 unitXY(Vec3 d) {
    while (distance2XY(d, vec3Zero()) > INT32_MAX) {
        d.x = Fixed::fromRaw(d.x.raw >> 4);
        d.y = Fixed::fromRaw(d.y.raw >> 4);
    }
    vec3Normalize(d);
    return d;
}

}  // namespace

Critter* fireProjectile(Critter* owner, const char* file, Fixed heading, Fixed speed, int32_t lifeMs, Fixed offsetX,
                        Fixed offsetY, Fixed offsetZ, Fixed offsetScale) {
    if (!owner) return nullptr;
    Critter* p = spawnCritter(file);
    if (!p) return nullptr;
    setCritterFacing(p, heading);
    snapCritterHeadings(p);
    // Before the placement: its muzzle flash looks at the firer.
    p->firedBy = owner;
    p->lifeTimer = fixedFromInt(lifeMs);

    p->velocity.x = speed * -fixedCosRad(heading - kQuarterPi);
    p->velocity.y = speed * -fixedSinRad(heading - kQuarterPi);
    p->velocity.z = fixedZero;
    // The shot inherits the shooter's motion.
    p->velocity = vec3Add(p->velocity, vec3Add(owner->velocity, owner->steerVelocity));

    Vec3 o = vec3Scale(p->velocity, offsetScale);
    o.x = std::clamp(o.x, -kMuzzleReach, kMuzzleReach);
    o.y = std::clamp(o.y, -kMuzzleReach, kMuzzleReach);
    placeCritter(p, vec3Add(vec3Add(owner->myPos, vec3Set(offsetX, offsetY, offsetZ)), o));

    if (!gPlayer || (owner != gPlayer && owner->owner != gPlayer)) return p;

    // A grown player fires larger and stronger shots.
    const Fixed damagenpc = fixedFromInt(p->def->damagenpc);
    p->damage = damagenpc * gPlayer->lowerLayer.scale.x;
    p->lowerLayer.scale = gPlayer->lowerLayer.scale;

    // Each running buff row rides along on the shot for its life.
    auto running = [&](int row) {
        if (spellRowRemainingMs(row) <= 0) return false;
        p->spellTimers[row] = saturatedTimer(lifeMs);
        return true;
    };
    if (running(kWorldOfHurtRow)) {
        p->damage = fixedMulInt(p->damage, 2);
        playLowerAnimation(p, "buffnormal", true, 90);
    }
    if (running(7)) {
        p->damage = scaledInFloat(damagenpc, 1.33f);  // replaces the doubling and the size
        playBuffAnimation(p, "buffflame", "flame");
    }
    if (running(8)) {
        p->damage = scaledInFloat(p->damage, 1.1f);
        playBuffAnimation(p, "bufffrost", "frost");
    }
    if (running(9)) {
        p->damage = scaledInFloat(p->damage, 1.67f);
        playBuffAnimation(p, "buffwater", "water");
    }
    if (running(10)) {
        p->damage = scaledInFloat(p->damage, 1.25f);
        playBuffAnimation(p, "bufflightning", "lightning");
    }
    if (running(11)) {
        p->damage = scaledInFloat(p->damage, 1.1f);
        playBuffAnimation(p, "buffmetal", "metal");
    }
    if (running(16)) p->damage = scaledInFloat(p->damage, 1.5f);
    if (running(18)) p->damage = scaledInFloat(p->damage, 1.67f);
    return p;
}

Critter* explodeAtCritter(Critter* cr, Fixed radius, Fixed damage, Fixed force, const char* file) {
    if (!cr) return nullptr;
    damageInRadius(cr, damage, radius);
    Vec3 centre = cr->myPos;
    if (cr->def->isbullet && cr->firedBy) {
        const CritterDef* firer = cr->firedBy->def;
        centre = vec3Add(centre, vec3Set(firer->bulletOffsetX, firer->bulletOffsetY, firer->bulletOffsetZ));
    }
    return spawnExplosion(centre, cr->velocity, cr->facing, radius, damage, force, file);
}

void damageInRadius(Critter* source, Fixed damage, Fixed radius) {
    if (damage == fixedZero || !gPlayer || !source) return;
    Critter* s = source->firedBy;
    if (!s) return;
    if (s == gPlayer) {
        Critter* next = nullptr;
        for (Critter* cr = gLiveCritterList; cr; cr = next) {
            next = cr->next;
            if (cr == gPlayer || !gPlayer) continue;
            const CritterDef* def = cr->def;
            if (def->damagenpc != 0 || cr->bEthereal || def->damagepc == 0) continue;
            if (critterDistance2XY(source, cr) > radius.raw) continue;
            damageCritter(gPlayer, cr, def->isboss ? damage * kBossBlastShare : damage);
        }
        return;
    }
    if (s->owner == gPlayer) return;  // the familiar's shots hurt nobody by their blasts
    if (critterDistance2XY(source, gPlayer) <= radius.raw) damageCritter(source, gPlayer, damage);
}

void knockBackInBucket(int32_t tileX, int32_t tileY, Vec3 centre, Fixed reach, Fixed /*damage*/, Fixed push) {
    const int32_t bx = tileX / 2, by = tileY / 2;  // toward zero: tile -1 is bucket 0
    if (bx < 0 || by < 0 || bx >= kCritterMapSize || by >= kCritterMapSize) return;
    for (Critter* cr = gLiveCritterMap.buckets[bx * kCritterMapSize + by]; cr; cr = cr->nextInBucket) {
        if (cr->bEthereal) continue;
        Vec3 d = vec3Sub(cr->myPos, centre);
        d.z = fixedZero;
        const int64_t within = static_cast<int64_t>(cr->def->collisionradius.raw) + reach.raw;
        if (distance2XY(d, vec3Zero()) > ((within * within) >> 16)) continue;
        d = unitXY(d);
        if (!cr->def->isbullet) addImpulse(cr, d.x * push, d.y * push, d.z * push);
    }
}

Critter* spawnExplosion(Vec3 position, Vec3 velocity, Fixed facing, Fixed radius, Fixed damage, Fixed force,
                        const char* file) {
    const int32_t x = fixedToInt(position.x), y = fixedToInt(position.y);
    const Fixed reach = fixedMulInt(radius, 2), push = fixedMulInt(force, 20);
    // The 2 x 2 buckets named by the tiles (x - 1, y - 1), (x + 1, y + 1), (x + 1, y - 1) and
    // (x - 1, y + 1), each once and never outside the grid: at the map's edges those tiles fold
    // onto fewer buckets, and a critter there must not be pushed twice.
    auto bucketOfTile = [](int32_t t) { return std::clamp(t >> 1, 0, kCritterMapSize - 1); };
    const int32_t bx0 = bucketOfTile(x - 1), bx1 = bucketOfTile(x + 1);
    const int32_t by0 = bucketOfTile(y - 1), by1 = bucketOfTile(y + 1);
    auto knockBack = [&](int32_t bx, int32_t by) { knockBackInBucket(2 * bx, 2 * by, position, reach, damage, push); };
    // The first critter of each bucket is asked for before any is read: in a crowd they lie far
    // apart in memory, and fetched together they wait on memory once instead of four times.
    for (int32_t bx = bx0; bx <= bx1; ++bx)
        for (int32_t by = by0; by <= by1; ++by)
            if (const Critter* first = gLiveCritterMap.buckets[bx * kCritterMapSize + by]) __builtin_prefetch(first);
    knockBack(bx0, by0);
    if (bx1 != bx0 || by1 != by0) knockBack(bx1, by1);
    if (bx1 != bx0 && by1 != by0) {
        knockBack(bx1, by0);
        knockBack(bx0, by1);
    }

    // Most critters name no spawn or death effect: without a file there is no definition to ask
    // for, but the random angle is drawn all the same, so the game's random sequence is the same
    // with or without one.
    Critter* e = file && *file ? spawnCritter(file) : nullptr;
    const Fixed randomAngle = fixedFromInt(gameRand() % 360) * 0.0174532925_fx;
    if (!e) return nullptr;
    placeCritter(e, position);

    const CritterDef* def = e->def;
    // An effect drawn without a size of its own keeps the scale it was made with.
    const Fixed k = def->diameter > fixedZero ? fixedDiv(radius, def->diameter) : fixedOne;
    const Fixed targetX = k * e->lowerLayer.scale.x, targetY = k * e->lowerLayer.scale.y;
    e->lowerLayer.scale.x = fixedZero;
    e->lowerLayer.scale.y = fixedZero;
    if (def->isexpanding) {
        growExplosion(e, static_cast<uint32_t>(targetX.raw), static_cast<uint32_t>(targetY.raw));
    } else {
        e->lowerLayer.scale.x = targetX;
        e->lowerLayer.scale.y = targetY;
    }

    setCritterFacing(e, def->hasrandomrotation ? randomAngle : facing);
    snapCritterHeadings(e);

    const bool castFlash = def->name && std::strcmp(def->name, kSpellcastFireFile) == 0;
    addLightFlash(position, velocity, castFlash ? radius * 0.5_fx : radius, def->flash_R, def->flash_G, def->flash_B);
    if (def->hasFlicker) emitFlashParticles(e, radius, 0);
    return e;
}

void growExplosion(void* effect, uint32_t targetXBits, uint32_t targetYBits) {
    auto* e = static_cast<Critter*>(effect);
    if (!e) return;
    const Fixed targetX = Fixed::fromRaw(static_cast<int32_t>(targetXBits));
    const Fixed targetY = Fixed::fromRaw(static_cast<int32_t>(targetYBits));
    if (!(e->lowerLayer.scale.x < targetX && e->lowerLayer.scale.y < targetY)) return;
    for (SpriteLayer* layer : {&e->lowerLayer, &e->upperLayer}) {
        layer->scale.x += kGrowStep;
        layer->scale.y += kGrowStep;
    }
    scheduleCallback(growExplosion, e, targetXBits, targetYBits, kGrowIntervalMs);
}
