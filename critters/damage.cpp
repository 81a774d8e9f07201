/*
 * Turns contact between critters into damage, deaths and pickups. damageCritter filters a hit by
 * line of sight and invulnerability, works out the difficulty factor and hands over to
 * damagePlayer or damageOther, which either lower the hitpoints or call killCritter. killCritter
 * does not take the victim out of play: it marks it as dying, disarms it and sets its life timer,
 * and it stops the program if the victim is not in both the list and the map. applyContactDamage,
 * applyBulletHit and applyTouchEffects work on a touching pair and feed those same routines.
 * gPlayer, gWorld and the spawn generator are shared globals, and the first two may be null in
 * most of these paths.
 */
#include "critters/damage.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "critters/start_conversation.h"
#include "critters/animation.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/projectiles.h"
#include "critters/spell_effects.h"
#include "critters/spell_table.h"
#include "critters/status_effects.h"
#include "engine/globals.h"
#include "engine/random.h"
#include "engine/sound.h"
#include "engine/sound_listener.h"
#include "engine/ui_seam.h"
#include "platform/exit_hook.h"
#include "world/spawn_generator.h"
#include "engine/timed_events.h"
#include "world/trigger_fire.h"
#include "world/world.h"
#include "world/world_queries.h"

namespace {

constexpr int32_t kPlayerDeathUiState = 21;
constexpr int32_t kHitFlashMs = 500;
constexpr uint32_t kChatterGapMs = 5000;
constexpr Fixed kHitFlashAlpha = 0.8_fx;
constexpr Fixed kDyingHitpoints = 10000_fx;  // a dying critter cannot be brought to 0 again
// Radians to either side of the heading: about 54 degrees, so the shield covers an arc of about
// 108 degrees.
constexpr Fixed kShieldHalfArc = 0.9425_fx;
constexpr Fixed kTwoPi = 6.2831853_fx;
constexpr Fixed kPi = 3.14159265_fx;
constexpr Fixed kQuarterPi = 0.78539816_fx;
constexpr int32_t kAnimPriorityHit = 1;
constexpr int32_t kAnimPriorityDie = 100;
constexpr int32_t kAiPervisMove = 28;
constexpr int32_t kAiCheshireMove = 38;
constexpr int32_t kAiNogginAttack = 92;
constexpr int32_t kHomingWeapon = 3;
constexpr int32_t kBoltWeapon = 1;
constexpr int32_t kLaserWeapon = 4;
constexpr uint16_t kOpenPadlockObject = 602;

constexpr const char* kRedQueenFile = "data/dynamic/wonderland/red_queen.txt";
constexpr const char* kShieldFile = "data/dynamic/shield.txt";
// Attackers whose melee sound is played when they hurt the player. Paths are compared without
// regard to case, so the mixed spelling here does no harm.
constexpr const char* kMeleeSoundAttackers[] = {
    "data/Dynamic/XMas/dark_elf02_tube.txt",
    "data/dynamic/FinalLevel/bottom_dweller.txt",
    "data/dynamic/FinalLevel/bottom_dweller2.txt",
    "data/dynamic/FinalLevel/bottom_dweller3.txt",
};

// A null on either side is no match, not even against another null.
bool sameFile(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }
bool hasText(const char* s) { return s && *s; }

// killCritter ends the program for a critter that fails this, so code that may hold one already
// removed tests it first.
bool inPlay(const Critter* c) { return c && c->bAreWeInTheCritterList && c->bInCritterMap; }

// Without a world nothing blocks the view, so the sight tests in damageCritter pass.
bool canSee(const Critter* from, const Critter* to) {
    if (!gWorld) return true;
    return hasLineOfSight(*gWorld, from->myPos.x, from->myPos.y, to->myPos.x, to->myPos.y);
}

void playGetHit(Critter* c) {
    playLowerAnimation(c, "gethit", false, kAnimPriorityHit);
    playUpperAnimation(c, "gethit", false, kAnimPriorityHit);
}

void setLayerAlphas(Critter* c, Fixed alpha) {
    c->lowerLayer.alpha = alpha;
    c->upperLayer.alpha = alpha;
}

// Unsigned subtraction stays right when the clock wraps: from 4294967290 to 10 gives 16.
uint32_t elapsedSince(uint32_t then) { return static_cast<uint32_t>(gGameClock) - then; }

// Cadbury's complaints when hurt, at most one every five seconds per attacker.
void playHitChatter(Critter* attacker, Critter* player) {
    // At or below a quarter of full health (25 of 100) the critical line gets the first roll, and
    // a failed roll still leaves one for the ordinary line. The draw comes before the gap test, so
    // gameRand advances even while the attacker has to stay quiet.
    const Fixed quarter = fixedFromInt(player->def->hitpoints) * 0.25_fx;
    const char* sound = nullptr;
    if (player->hitpoints <= quarter && gameRand() % 5 == 0 && elapsedSince(attacker->lastChatterTime) > kChatterGapMs)
        sound = "data/Sounds/Chatter/cadbury_damagecrit";
    else if (gameRand() % 5 == 0 && elapsedSince(attacker->lastChatterTime) > kChatterGapMs)
        sound = "data/Sounds/Chatter/cadbury_onhit";
    if (!sound) return;
    playSoundVariant(attacker->myPos, sound);
    attacker->lastChatterTime = static_cast<uint32_t>(gGameClock);
}

void damagePlayer(Critter* attacker, Critter* player, Fixed extra, Fixed f) {
    const CritterDef* ad = attacker->def;
    const Fixed d = scaleDamageByArmor(ad->damagepc, fixedToInt(player->armor));
    const Fixed dealt = d + d * f;
    const Fixed extraDealt = extra + extra * f;
    // With a positive extra the attacker's own damage is left out of the decision and only
    // extraDealt counts. Damage equal to the remaining hitpoints kills.
    const bool survives = (dealt < player->hitpoints || extra > fixedZero) && extraDealt < player->hitpoints;
    if (!survives) {
        killCritter(player, attacker);
        return;
    }
    if (extra == fixedZero) {
        player->hitpoints -= dealt;
        // The blow pulls the player toward the attacker.
        if (!ad->isbullet && ad->damagepc) {
            // The impulse is the whole offset times 100, so it grows with distance: an attacker
            // half a tile away pulls with 50.
            const Vec3 pull = vec3Scale(vec3Sub(attacker->myPos, player->myPos), 100_fx);
            addImpulse(player, pull.x, pull.y, pull.z);
        }
    } else {
        player->hitpoints -= extraDealt;
    }
    playGetHit(player);
    // An ordinary, non-explosive bullet grants no invulnerability, so the next shot can hurt at
    // once; other hits protect the player until the flash ends.
    const bool plainBullet = ad->isbullet && !ad->isexplosive;
    if (!(plainBullet && extra == fixedZero)) player->bInvulnerable = 1;
    player->bIgnoresBulletForce = 1;
    setLayerAlphas(player, kHitFlashAlpha);
    // endHitFlash is what takes the two flags and the alpha back. Without it damageCritter would
    // go on turning away hits on an invulnerable player.
    scheduleCallback(endHitFlash, player, 0, 0, kHitFlashMs);

    for (const char* file : kMeleeSoundAttackers)
        if (sameFile(ad->name, file) && hasText(ad->meleeSound)) playSoundVariant(attacker->myPos, ad->meleeSound);
    playHitChatter(attacker, player);
}

void damageOther(Critter* attacker, Critter* victim, Fixed extra, Fixed f) {
    // A busy victim loses nothing, but damageCritter still uses up the shot that hit it.
    if (victim->bBusy) return;
    // Must come before the hitpoints change, because the check subtracts the coming hit itself.
    checkBossConversation(attacker, victim, extra);
    const Fixed d = scaleDamageByArmor(fixedToInt(attacker->damage), fixedToInt(victim->armor));
    // The sign of f is the reverse of damagePlayer's: at difficulty 3 a base of 10 deals 6 to
    // other critters, at difficulty 1 it deals 14.
    const Fixed dealt = d - d * f;
    const Fixed extraDealt = extra - extra * f;
    // Either amount alone can kill, even though a survivor loses only one of them. With 10
    // hitpoints, dealt 12 and extraDealt 3 the victim dies; with dealt 8 it is left with 7.
    if (dealt < victim->hitpoints && extraDealt < victim->hitpoints) {
        victim->hitpoints -= extra != fixedZero ? extraDealt : dealt;
        playGetHit(victim);
        if (hasText(victim->def->hitSound)) playSoundVariant(attacker->myPos, victim->def->hitSound);
    } else {
        killCritter(victim, attacker);
    }
}

// --- death ---

struct SplatName {
    // Compared with the whole texture name, so "bullet_fire_buff" cannot match the plain
    // "bullet_fire" row.
    const char* texture;
    SplatColour colour;
    bool buff;  // the buffed shots splat twice as large
};
constexpr SplatName kSplatNames[] = {
    {"bullet_fire", SplatColour::Orange, false},         {"bullet_frost", SplatColour::Blue, false},
    {"bullet_water", SplatColour::Green, false},         {"bullet_lightning", SplatColour::Cyan, false},
    {"bullet_metal", SplatColour::Magenta, false},       {"bullet_normal", SplatColour::Yellow, false},
    {"bullet_fire_buff", SplatColour::Orange, true},     {"bullet_frost_buff", SplatColour::Blue, true},
    {"bullet_water_buff", SplatColour::Green, true},     {"bullet_lightning_buff", SplatColour::Cyan, true},
    {"bullet_metal_buff", SplatColour::Magenta, true},   {"bullet_normal_buff", SplatColour::Yellow, true},
};
// Consulted for a player's shot that has a killer, and only after kSplatNames gave no match.
constexpr SplatName kBoltSplatNames[] = {
    {"bullet_r", SplatColour::Red, false},
    {"bullet_g", SplatColour::Green, false},
    {"bullet_b", SplatColour::Blue, false},
};

const char* lowerTexture(const Critter* c) { return c->lowerAnim ? c->lowerAnim->texture : nullptr; }

template <size_t N>
const SplatName* findSplat(const SplatName (&table)[N], const char* texture) {
    if (!texture) return nullptr;
    for (const SplatName& s : table)
        if (strcasecmp(s.texture, texture) == 0) return &s;
    return nullptr;
}

// True only while gPlayer is not null, which is why makeDeathSplat may read gPlayer->weaponType
// once this holds.
bool isPlayerShot(const Critter* c) { return c->def->isbullet && c->firedBy && c->firedBy == gPlayer; }

void makeDeathCraters(Critter* victim, Critter* killer) {
    if (!gWorld) return;
    const CritterDef* def = victim->def;
    const int x = fixedToInt(victim->myPos.x), y = fixedToInt(victim->myPos.y);
    // A killed critter that hurts the player leaves a crater scaled to its size: a diameter of 1.5
    // gives 7.5, passed on as 7. An explosive one makes its crater of 5 with or without a killer.
    if (killer && def->damagepc && !def->isbullet)
        makeCrater(*gWorld, x, y, static_cast<uint8_t>(fixedToInt(fixedMulInt(def->diameter, 5))));
    if (def->isexplosive) makeCrater(*gWorld, x, y, 5);
}

// Picks the effect from how the victim died: without a killer, as a critter or foreign shot with a
// killer, or as the player's shot, where killer is the thing that was hit. It reads the victim's
// current lower animation and bEthereal, so it has to run before killCritter changes either. A
// diameter of zero gives no effect.
void makeDeathSplat(Critter* victim, Critter* killer) {
    const CritterDef* def = victim->def;
    Fixed size = victim->diameter;
    if (size == fixedZero) return;
    Fixed force = fixedZero;
    const bool homingShot = def->isbullet && victim->firedBy && victim->firedBy->weaponType == kHomingWeapon;
    // Fired explosives and homing shots get 3.5 times the size and a force. For anything but the
    // player's shots the force is dropped again below unless the definition is explosive.
    if ((victim->firedBy && def->isexplosive) || homingShot) {
        size = size * 3.5_fx;
        force = 3.5_fx;
    }
    const SplatName* named = findSplat(kSplatNames, lowerTexture(victim));
    const bool playerShot = isPlayerShot(victim);

    if (!killer) {
        if (playerShot && !def->isexplosive) {
            spawnSplat(victim, SplatColour::White, fixedMulInt(size, 2), force);
        } else if (named) {
            // A shot that applyBulletHit stops on scenery arrives here without a killer. Named
            // shots splat even when ethereal; the explosion below is refused to ethereal critters.
            spawnSplat(victim, named->colour, named->buff ? fixedMulInt(size, 2) : size, force);
        } else if (!victim->bEthereal && !def->ispersistentaoe &&
                   !(victim->lowerAnim && (victim->lowerAnim->flags & kSpriteDeleteCritterOnAnimComplete))) {
            explodeAtCritter(victim, size * 1.25_fx, fixedZero, fixedZero, def->animOnDestroyed);
        }
        return;
    }
    if (victim->bEthereal) return;
    if (!playerShot) {
        if (!def->isexplosive) force = fixedZero;
        if (!hasText(def->animOnHit))
            explodeAtCritter(victim, fixedMulInt(size, 3), fixedZero, force, def->animOnDestroyed);
        else
            explodeAtCritter(victim, fixedMulInt(size, 2), fixedZero, force, def->animOnHit);
        return;
    }
    Critter* effect = nullptr;
    // The animOnHit of whatever was hit takes precedence over the shot's own colour, except while
    // the player holds the bolt weapon.
    if (hasText(killer->def->animOnHit) && gPlayer->weaponType != kBoltWeapon) {
        effect = explodeAtCritter(victim, fixedMulInt(size, 2), fixedZero, force, killer->def->animOnHit);
    } else if (!killer->bInvulnerable || def->isexplosive) {
        // A shot of size 0.5 splats at 1, or at 2 when buffed. A texture found in neither table
        // leaves effect null.
        if (named)
            effect = spawnSplat(victim, named->colour, fixedMulInt(size, named->buff ? 4 : 2), force);
        else if (const SplatName* bolt = findSplat(kBoltSplatNames, lowerTexture(victim)))
            effect = spawnSplat(victim, bolt->colour, 10_fx, force);
    } else {
        // A non-explosive shot on an invulnerable target shows white instead of its own colour.
        effect = spawnSplat(victim, SplatColour::White, fixedMulInt(size, 2), force);
    }
    // The effect drifts back the way the shot came, at half its speed.
    if (effect) effect->velocity = vec3Scale(victim->velocity, -0.5_fx);
}

// The die animation's length in ms, or 1.0 (the next life pass) without one.
void startDeathAnimation(Critter* victim) {
    // Set first, so that each early return below leaves the victim to expire on the next life
    // pass.
    victim->lifeTimer = kLifeExpireNext;
    if (victim->segmentLeader) return;
    if (!playLowerAnimation(victim, "die", false, kAnimPriorityDie) || !victim->lowerAnim) return;
    const SpriteDef* die = victim->lowerAnim;
    // A die animation without a frame rate would never end.
    if (die->framerate <= fixedZero) return;
    // 12 frames at a rate of 10 give 1.2, so 1200 ms. A length that rounds to zero keeps the
    // default set above.
    const Fixed length = fixedDiv(fixedFromInt(die->framecount), die->framerate) * 1000_fx;
    if (length > fixedZero) victim->lifeTimer = length;
}

void dropLoot(Critter* dead) {
    dropManaDust(dead);
    dropHealth(dead);
    dropSpellPickup(dead);
    dropWeaponPickup(dead);
    dropRandomWeaponPickup(dead);
}

void fireSpawnTileDeathTrigger(Critter* victim, Critter* killer) {
    if (!gWorld || !gWorld->tiles) return;
    const int x = fixedToInt(victim->myPos.x), y = fixedToInt(victim->myPos.y);
    if (!isInsideMap(x, y) || gWorld->tiles[mapTileIndex(x, y)].triggerId == 0) return;
    // The position has to equal the spawn tile's whole coordinates exactly. A victim spawned on
    // tile 12 fires the trigger at x = 12.0 but not at 12.25, although both lie on that tile.
    if (victim->myPos.x != fixedFromInt(victim->spawnTileX) || victim->myPos.y != fixedFromInt(victim->spawnTileY))
        return;
    fireTriggerAt(x, y, killer, 5);
}

// --- touch ---

bool isMover(const Critter* c) {
    // The player counts whatever its definition says. Others must walk and hurt the player, so
    // bullets, wall walkers and ethereal critters pick up nothing.
    if (c == gPlayer) return true;
    const CritterDef* d = c->def;
    return d->ai_move != kAiNoMove && !d->wallwalker && !d->ethereal && d->damagepc && !d->isbullet;
}

void openDoors(const Critter* lock) {
    gDoorsShut = 0;
    scheduleCallback(stepDoorOpenFactor, nullptr, 0, 0, 100);
    gLastUnlockPos = lock->myPos;
}

// Here a is the item or lock and b the critter touching it; the roles are not interchangeable.
void touchItemOrLock(Critter* a, Critter* b) {
    switch (a->def->auto_key) {
    case 1:  // key
        // A carrier that already holds something takes no key. The lock case below looks only at
        // the head of the chain.
        if (!b->carriedItem && isMover(b)) attachCarriedItem(b, a);
        break;
    case 4:  // collectible: counted once, when it is picked up
        if (isMover(b) && !a->carrier) {
            // The count goes to the player whichever mover picks the item up. The carrier test
            // keeps later touches from counting it again.
            if (gPlayer) gPlayer->keysHeld += 1;
            attachCarriedItem(b, a);
        }
        break;
    case 2: {  // lock
        Critter* key = b->carriedItem;
        if (b != gPlayer || !key || key->def->auto_key != 1) break;
        // Has to come before openDoors, which clears gDoorsShut; doors that are already open make
        // no sound.
        if (gDoorsShut == 1) playSoundVariant(gCameraFocus, "data/Sounds/SoundEffects/door_open_close");
        // Key and lock are left to the life pass instead of being removed here, in the middle of a
        // touch.
        key->lifeTimer = kLifeExpireNext;
        openDoors(a);
        a->mapObjectId = 0;
        a->lifeTimer = kLifeExpireNext;
        if (gWorld && gWorld->tiles && isInsideMap(a->spawnTileX, a->spawnTileY))
            gWorld->tiles[mapTileIndex(a->spawnTileX, a->spawnTileY)].item = kOpenPadlockObject;
        break;
    }
    case 3:  // lock release
        // Needs no key, and the release stays in place afterwards.
        if (b == gPlayer) openDoors(a);
        break;
    default:
        break;
    }
}

bool isHostileNonBullet(const Critter* c) { return c->def->damagepc && !c->def->isbullet; }

// a catches what b carries, provided b's definition can hurt non-player critters. Burning and
// freezing need a to be a hostile non-bullet that does not already have the effect, so a running
// effect is not restarted.
void catchElementFrom(Critter* a, Critter* b) {
    if (!b->def->damagenpc) return;
    const int16_t* bt = b->spellTimers;
    if (bt[kBurningRow] > 0 && a->spellTimers[kBurningRow] <= 0 && isHostileNonBullet(a))
        attachTimedEffect(a, kBurningRow, 5000, a->def->diameter, kOnFireEffect);
    if (bt[kFrozenRow] > 0 && a->spellTimers[kFrozenRow] <= 0 && isHostileNonBullet(a)) {
        // Taken from the definition and not from the current values, so repeated freezing does not
        // slow the critter further and further.
        a->moveSpeed = a->def->movespeed * 0.2_fx;
        a->turnRate = a->def->rate_of_turning * 0.33_fx;
        attachTimedEffect(a, kFrozenRow, 5000, a->def->diameter, kOnIceEffect);
    }
    if (bt[kWetRow] > 0) {
        // Wetness has no test for being wet already: each touch sets the timer back to 5000, while
        // the friction, again taken from the definition, does not compound.
        a->friction = a->def->friction * 0.05_fx;
        a->spellTimers[kWetRow] = 5000;
    }
    if (bt[kElectrifiedRow] > 0) {
        // The lightning jumps on: a shot of b's definition leaves a for the hostile nearest to a.
        // With no other hostile found, nothing is fired.
        Critter* t = findNearestHostile(a);
        if (t && t != gPlayer && !a->bEthereal && a->hitpoints > fixedZero) {
            const Fixed heading = -kQuarterPi - vectorToAngle(t->myPos.x - b->myPos.x, t->myPos.y - b->myPos.y);
            a->attachedTo = gPlayer;
            Critter* p = fireProjectile(a, b->def->name, heading, 36_fx, 2000, fixedZero, fixedZero, fixedZero,
                                        fixedZero);
            if (p)
                playLowerAnimation(p, spellRowRemainingMs(kWorldOfHurtRow) > 0 ? "bufflightning" : "lightning",
                                   true, 100);
        }
    }
    // Metal goes straight on in b's direction instead of seeking a target.
    if (bt[kMetalRow] > 0 && !a->bEthereal && a->hitpoints > fixedZero) {
        a->attachedTo = gPlayer;
        Critter* p = fireProjectile(a, b->def->name, b->facing, 36_fx, 2000, fixedZero, fixedZero, fixedZero, fixedZero);
        if (p) {
            // The new shot inherits what is left of b's metal time, not a full period. Having b's
            // definition too, it can pass the effect on when it touches the next critter.
            p->spellTimers[kMetalRow] = bt[kMetalRow];
            playLowerAnimation(p, spellRowRemainingMs(kWorldOfHurtRow) > 0 ? "buffmetal" : "metal", true, 100);
        }
    }
}

// The result lies between 0 and a full turn with both ends possible; -0.5 becomes about 5.78.
Fixed wrapToTurn(Fixed a) {
    while (a < fixedZero) a += kTwoPi;
    while (a > kTwoPi) a -= kTwoPi;
    return a;
}

}  // namespace

// Armour works as a percentage divisor: 100 leaves damage as it is, 200 halves it (30 becomes 15)
// and 50 doubles it.
Fixed scaleDamageByArmor(int32_t damage, int32_t armour) {
    // Definitions carry 1 or more; the fire aura's 0.75 on an armour of 1 would divide by zero.
    const int32_t a = armour < 1 ? 1 : armour;
    return fixedMul(fixedFromInt(damage), fixedDiv(100_fx, fixedFromInt(a)));
}

// A zero extra means the attacker's own damage applies; a non-zero one is what a surviving victim
// loses instead.
void damageCritter(Critter* attacker, Critter* victim, Fixed extra) {
    if (!attacker || !victim) return;
    // The player is hit only by what has a clear line to it. A hostile out of the attacker's sight
    // can still be hurt if the player sees it and is not the attacker. Victims that do not hurt
    // the player skip the sight test.
    if (victim == gPlayer) {
        if (!canSee(attacker, victim)) return;
    } else if (victim->def->damagepc && !canSee(victim, attacker)) {
        if (attacker == gPlayer || !gPlayer || !canSee(gPlayer, victim)) return;
    }
    // Returns before the shot is used up, so a shot that meets an invulnerable victim is not
    // killed here.
    if (victim->bInvulnerable) return;
    // Difficulty 2 is neutral; 3 gives 0.4 and 1 gives -0.4. damagePlayer adds this share and
    // damageOther subtracts it, so a higher setting is harder on both counts.
    const Fixed f = fixedFromInt(gDifficulty - 2) * 0.4_fx;
    if (victim == gPlayer && !victim->bEthereal)
        damagePlayer(attacker, victim, extra, f);
    else
        damageOther(attacker, victim, extra, f);

    // A shot is used up by what it hit.
    Critter* firer = attacker->firedBy;
    if (firer && inPlay(attacker) && (firer == gPlayer || attacker->def->isbullet)) {
        const bool playerShot = gPlayer && firer == gPlayer;
        // The roles swap: the shot is the victim now and what it hit is the killer, which is how
        // makeDeathSplat finds the target's animOnHit.
        killCritter(attacker, victim);
        if (playerShot) playSound(attacker->myPos, "data/Sounds/SoundEffects/arrow_hit.wav");
    }
}

void endHitFlash(void* object, uint32_t, uint32_t) {
    auto* player = static_cast<Critter*>(object);
    if (!player) return;
    setLayerAlphas(player, fixedOne);
    // Exactly what the hit set: other protections (an ethereal player) are not the flash's.
    player->bInvulnerable = 0;
    player->bIgnoresBulletForce = 0;
}

void checkBossConversation(Critter* attacker, Critter* victim, Fixed extra) {
    // Judged on the raw damage, before armour and difficulty. With 40 hitpoints at full health and
    // 25 left, a damagenpc of 5 reaches the half mark of 20, even if armour lets less through.
    const Fixed half = fixedFromInt(victim->def->hitpoints) * 0.5_fx;
    const bool reachesHalf =
        victim->hitpoints - fixedFromInt(attacker->def->damagenpc) <= half || victim->hitpoints - extra <= half;
    if (victim->bBossEventDone || !reachesHalf) return;
    if (victim->moveAi == kAiPervisMove) {
        startConversation("1_5_CH_Pervis3.txt");
        victim->bBossEventDone = 1;
    } else if (sameFile(victim->def->name, kRedQueenFile)) {
        startConversation("4_4_AB_Alice2.txt");
        victim->bBossEventDone = 1;
    }
}

void killCritter(Critter* victim, Critter* killer) {
    if (!inPlay(victim)) fatalError("killCritter: the victim is not in the critter list and map");
    const CritterDef* def = victim->def;
    // The player is not marked as dying and gets no life timer; only the UI state, the sound and
    // the screen flip target react.
    if (victim == gPlayer) {
        playSound(victim->myPos, "data/sounds/soundeffects/cadbury_death_01.wav");
        if (uiSeam().setUIState) uiSeam().setUIState(kPlayerDeathUiState, 0, 0);
        gScreenFlipTarget = 0.5_fx;
        return;
    }
    // bBossEventDone lets this happen once, and the next kill goes through the normal path below.
    // The boss keeps the hitpoints it had.
    if (victim->rangeAttackAi == kAiNogginAttack && !victim->bBossEventDone) {
        // The final boss's first death only hands the player a second wind.
        if (gPlayer) {
            gPlayer->bEthereal = 1;
            gPlayer->hitpoints = fixedFromInt(gPlayer->def->hitpoints);
        }
        victim->bBossEventDone = 1;
        return;
    }
    // Stops a second kill from dropping loot or updating the spawn generator again. Items that
    // touchItemOrLock has marked to expire count as dying too.
    if (victim->bDying || victim->lifeTimer == kLifeExpireNext) return;  // already dying
    victim->bDying = 1;

    // Crater and splat come before the die animation, which would replace the texture the splat
    // colour is chosen by, and before bullets are made ethereal below, which would suppress their
    // splat.
    makeDeathCraters(victim, killer);
    makeDeathSplat(victim, killer);
    startDeathAnimation(victim);

    // Has to run before the victim's own moveAi is cleared, or this test would fail. The companion
    // loses its moveAi first and dies fully transparent.
    if (victim->moveAi == kAiCheshireMove && victim->companion && inPlay(victim->companion)) {
        Critter* companion = victim->companion;
        companion->moveAi = kAiNoMove;
        companion->lowerLayer.alpha = fixedZero;
        killCritter(companion, nullptr);
    }
    victim->hitpoints = kDyingHitpoints;
    victim->moveAi = kAiNoMove;
    victim->closeAttackAi = kAiNoAttack;
    victim->rangeAttackAi = kAiNoAttack;
    if (def->isbullet) victim->bEthereal = 1;

    // The slot is given back at the moment of death, not when the record leaves the list, and the
    // count is held at zero or above.
    if (victim->bSpawned && gSpawnGenerator.bActive && victim->group == gSpawnGenerator.group) {
        gSpawnGenerator.spawned = std::max(gSpawnGenerator.spawned - 1, 0);
        refillSpawnGenerator();
    }
    // The other ends of the links are cleared while the victim's own pointers can still find them;
    // those are reset further down.
    if (victim->attachedEffect) victim->attachedEffect->attachedTo = nullptr;
    if (victim->attachedTo) victim->attachedTo->attachedEffect = nullptr;
    // Overrides the life set by the die animation. A timeToPhaseOut of 2 gives 2000 ms and a step
    // of 0.05 every 100 ms, so 20 steps take a full alpha to zero.
    if (def->timeToPhaseOut > fixedZero) {
        victim->lifeTimer = def->timeToPhaseOut * 1000_fx;
        fadeOutStep(victim, fixedDiv(0.1_fx, def->timeToPhaseOut));
    }
    victim->attachedTo = nullptr;
    victim->attachedEffect = nullptr;
    dropLoot(victim);

    // A critter with a touch effect for the player dies silently once its offscreenTime is 400 or
    // more.
    if (hasText(def->deathSound) && !(def->spellEffectOnTouchPC && victim->offscreenTime >= 400))
        playSoundVariant(victim->myPos, def->deathSound, 0, def->deathSoundSpam, 0);
    clearSpellTimers(victim);
    fireSpawnTileDeathTrigger(victim, killer);
}

void applyContactDamage(Critter* a, Critter* b) {
    // Two critters that both deal damage do not hurt each other by contact.
    if (a->damage > fixedZero && b->damage > fixedZero) return;
    if (b->damage > fixedZero && a != gPlayer) {
        bool blocked = false;
        if (a->def->forwardShield) {
            // b's facing turned by half a circle is the side it comes from, which can be compared
            // with a's heading. If b faces 0 and a heads 3.0, they are about 0.14 apart and the
            // shield blocks.
            const Fixed towardB = wrapToTurn(b->facing + kPi);
            const Fixed shield = wrapToTurn(a->lowerLayer.heading);
            // Measured round the circle: headings either side of 0 are neighbours too.
            const Fixed apart = fixedAbs(towardB - shield);
            // Directions of 0.1 and 6.2 differ by 6.1, but the short way round is about 0.18,
            // which is within the arc.
            blocked = std::min(apart, kTwoPi - apart) <= kShieldHalfArc;
        }
        if (blocked) {
            if (hasText(a->def->meleeSound)) playSoundVariant(a->myPos, a->def->meleeSound);
        } else {
            damageCritter(b, a, fixedZero);
        }
    }
    if (b->def->damagepc && a == gPlayer) damageCritter(b, a, fixedZero);
}

bool applyBulletHit(Critter* a, Critter* b) {
    // The pair is tried both ways round, so callers need not know which is the bullet. Only a
    // bullet that hurts the player, meeting something harmless, solid and not the player, counts;
    // true means it was dealt with.
    for (auto [bullet, other] : {std::pair{a, b}, std::pair{b, a}}) {
        const CritterDef* bd = bullet->def;
        const CritterDef* od = other->def;
        if (!bd->isbullet || !bd->damagepc || od->damagepc || od->damagenpc || other == gPlayer || other->bEthereal)
            continue;
        if (sameFile(od->name, kShieldFile)) damageCritter(bullet, other, fixedFromInt(bd->damagepc));
        // A fired bullet may already be dying from the damageCritter call above; killCritter then
        // returns at once.
        if (inPlay(bullet)) killCritter(bullet, nullptr);
        return true;
    }
    return false;
}

// The order of the pair matters: a is the item for touchItemOrLock, but the one who catches
// elements and receives the spell effect from b. One call covers only that direction.
void applyTouchEffects(Critter* a, Critter* b) {
    if (!a || !b) return;
    touchItemOrLock(a, b);
    catchElementFrom(a, b);
    const CritterDef* bd = b->def;
    const int row = a == gPlayer ? bd->spellEffectOnTouchPC : bd->spellEffectOnTouchNPC;
    // Row 0 means no effect. A pickup already due to expire gives nothing, and the inPlay test
    // protects the killCritter call below.
    if (row != 0 && inPlay(b) && b->lifeTimer != kLifeExpireNext) {
        AddSpellEffect(row, 1);  // a pickup is free
        killCritter(b, a);
    }
}

Critter* spawnSplat(Critter* critter, SplatColour colour, Fixed size, Fixed force) {
    if (!critter) return nullptr;
    // Yellow and white are recoloured by the player's current weapon. The nested calls pass red,
    // green or blue, so they do not come back through this branch.
    if ((colour == SplatColour::Yellow || colour == SplatColour::White) && gPlayer) {
        if (gPlayer->weaponType == kBoltWeapon) {
            const char* name = critter->def->name;
            if (sameFile(name, "data/dynamic/bolt_b.txt")) return spawnSplat(critter, SplatColour::Blue, 10_fx, force);
            if (sameFile(name, "data/dynamic/bolt_g.txt")) return spawnSplat(critter, SplatColour::Green, 10_fx, force);
            if (sameFile(name, "data/dynamic/bolt_r.txt")) return spawnSplat(critter, SplatColour::Red, 10_fx, force);
            return nullptr;
        }
        // White doubles here on top of what makeDeathSplat did: a shot of size 0.5 asks for 1 and
        // gets a red splat of 2.
        if (gPlayer->weaponType == kLaserWeapon)
            return spawnSplat(critter, SplatColour::Red,
                              colour == SplatColour::White ? fixedMulInt(size, 2) : size, force);
    }
    // Indexed by the numeric value of SplatColour, so the order must match the enum.
    static constexpr const char* kColourNames[] = {"red", "org", "blu", "grn", "cyn", "mag", "yel", "wht"};
    char file[96];
    // The draw picks one of three variants, 01 to 03: a draw of 4 gives 02.
    std::snprintf(file, sizeof file, "data/dynamic/energy_splat_01_%s_%02d.txt",
                  kColourNames[static_cast<int>(colour)], gameRand() % 3 + 1);
    return explodeAtCritter(critter, size, fixedZero, force, file);
}
