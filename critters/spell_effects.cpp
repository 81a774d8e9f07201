// The effect of every spell-table row on the player and the critters around it, and its ending.
#include "critters/spell_effects.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "critters/critter.h"
#include "critters/movement.h"
#include "critters/damage.h"
#include "critters/projectiles.h"
#include "critters/critter_store.h"
#include "critters/spell_table.h"
#include "engine/critter_def.h"
#include "engine/globals.h"
#include "engine/lighting.h"
#include "engine/timed_events.h"

namespace {

// Applies spell and pickup rows to the player and nearby critters, and takes them back when their
// time is up. A cast enters through AddSpellEffect, which checks and charges it, starts the row's
// countdown in gSpellTable and hands over to applyRow. Two kinds of clock result: the row's
// remainingMs, which updateSpellTimers drains until RemoveSpellEffect restores base values, and
// the spellTimers slots on the player, struck critters and auras, which also guard against
// stacking. Area rows walk gLiveCritterList and choose targets through isAffected or
// isAffectedHostile. Supersize grows and shrinks through callbacks that reschedule themselves.
constexpr int32_t kAuraFadeMs = 100;          // a cancelled aspect's aura lingers this long
constexpr int32_t kScaleStepMs = 100;
constexpr Fixed kScaleStep = 0.05_fx;
constexpr Fixed kSupersizeScale = 1.8_fx;
constexpr Fixed kAreaReach2 = 6.0_fx;         // squared tiles: the area spells reach sqrt(6)
constexpr Fixed kSurfReach = 6.0_fx;          // tiles: the tidal shift measures the distance itself
constexpr int32_t kCompanionMs = 20000;
constexpr int32_t kMondoManaTopUpMs = 250;
constexpr int kBeeCount = 5;
constexpr Fixed kShieldOrbitRadius = 0.33_fx;
constexpr Fixed kShieldOrbitAngle = 2.35619_fx;  // 3 pi / 4 behind the aim

// Boost: weapons k = 0..4 shoot faster and their shots fly faster.
constexpr double kBoostDelay[kCritterWeaponCount] = {0.67, 0.75, 0.6, 0.5, 0.5};
constexpr double kBoostSpeed[kCritterWeaponCount] = {1.25, 1.25, 1.15, 1.25, 1.75};

// Timers are int16_t, so sums are made in 64 bits and pinned at 32767 ms. A plain cast of 32900
// would wrap below zero and read as expired.
int16_t clampTimer(int64_t ms) {
    return static_cast<int16_t>(std::clamp<int64_t>(ms, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

Fixed defFixed(int32_t v) { return fixedFromInt(v); }

// The x-y distance squared in 64 bits, so that critters far across the map never wrap into reach.
bool withinReach2(const Critter* a, const Critter* b, Fixed reach2) {
    // Both sides are raw fixed-point numbers and reach2 is already squared: 6.0 takes in a critter
    // 2 tiles away (4) and leaves out one 3 tiles away (9).
    return critterDistance2XY(a, b) <= static_cast<int64_t>(reach2.raw);
}

bool withinDistance(const Critter* a, const Critter* b, Fixed reach) {
    const int64_t d2 = critterDistance2XY(a, b);
    // A square this large would wrap in the cast below and could pass as near, so it is turned
    // away before the root is taken.
    if (d2 > std::numeric_limits<int32_t>::max()) return false;
    return fixedSqrt(Fixed::fromRaw(static_cast<int32_t>(d2))) <= reach;
}

// Not the player, not one of its shots or allies, solid, and not an effect on the player.
bool isAffected(const Critter* cr, const Critter* player) {
    // The def test must come before its fields are read; critters without a definition are passed
    // over. The attachedTo test keeps the auras that aura() hangs on the player from being pushed
    // or slowed.
    return cr != player && cr->def && cr->def->damagenpc == 0 && cr->bEthereal == 0 && cr->attachedTo != player;
}
bool isAffectedHostile(const Critter* cr, const Critter* player) {
    // St Elmo's fire and stormy weather use this narrower test; the wave, frostbite and the
    // twister also take critters whose damagepc is zero.
    return isAffected(cr, player) && cr->def->damagepc > 0;
}

// Makes an effect critter with no damage or force and ties it to host. The host's timer for row is
// copied as it stands, so callers set spellTimers[row] first, or the aura would start with a stale
// time. cancelOtherAspects and the mondo mana top-up later find the aura by attachedTo and this
// same slot.
void aura(Critter* host, Fixed radius, const char* file, int row) {
    Critter* effect = explodeAtCritter(host, radius, fixedZero, fixedZero, file);
    if (!effect) return;
    effect->spellTimers[row] = host->spellTimers[row];
    effect->attachedTo = host;
}

// Damage and force are zero because this is only for show; the spell rows do their own hurting and
// pushing.
void blast(Critter* at, Fixed radius, const char* file) {
    explodeAtCritter(at, radius, fixedZero, fixedZero, file);
}

void flash(const Critter* player, Fixed radius, Fixed r, Fixed g, Fixed b) {
    addLightFlash(player->myPos, player->velocity, radius, r, g, b);
}

// The impulse is the offset from the player times k, so it points away and grows with distance:
// with k = 250, a critter 2 tiles along x gets 500, and one exactly on the player gets nothing.
void push(Critter* cr, const Critter* player, Fixed k) {
    addImpulse(cr, fixedMul(cr->myPos.x - player->myPos.x, k), fixedMul(cr->myPos.y - player->myPos.y, k), fixedZero);
}

int32_t scaledSpeed(int32_t speed, double factor) {
    const double v = static_cast<double>(speed) * factor;
    // Converting a double outside the int32_t range is undefined, so the product is clamped first.
    // The cast drops the fraction: 101 * 1.25 = 126.25 becomes 126.
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Multiplies the current values in place, so a second call compounds: weapon 3's delay factor of
// 0.5 applied twice leaves a quarter. Callers test their row's timer before calling.
void boost(Critter* player) {
    for (int k = 0; k < kCritterWeaponCount; ++k) {
        player->weaponDelay[k] = fixedMulDouble(player->weaponDelay[k], kBoostDelay[k]);
        player->weaponBulletSpeed[k] = scaledSpeed(player->weaponBulletSpeed[k], kBoostSpeed[k]);
    }
}

// Writes the stored base values back instead of dividing by the factors, so it undoes any number
// of boosts and leaves no rounding behind.
void restoreWeapons(Critter* player) {
    for (int k = 0; k < kCritterWeaponCount; ++k) {
        player->weaponDelay[k] = fixedFromInt(gPlayerWeaponDelay[k]);
        player->weaponBulletSpeed[k] = gPlayerBulletSpeed[k];
    }
}

// Full white. Every row ending that RemoveSpellEffect handles calls this, though only St Elmo's
// fire tints the colour here.
void lightReset() { gAvatarLightColour[0] = gAvatarLightColour[1] = gAvatarLightColour[2] = 255; }

// The companion a player already has is killed to make room for a new one.
void killCompanion(Critter* player) {
    if (Critter* old = player->companion) {
        killCritter(old, nullptr);
        player->companion = nullptr;
    }
}

// Starts a shield companion when the player has some mana and no shield timer is running.
// Otherwise it only sets the timers, the player's and that of a companion if there is one, back to
// 20000 ms; the time is renewed, not added up.
void castShield(Critter* player) {
    int16_t* t = player->spellTimers;
    if (player->mana > fixedZero && t[kSpellShield] <= 0) {
        t[kSpellShield] = kCompanionMs;
        // The player has one companion slot, so the familiar's timer ends when a shield takes its
        // place.
        t[kSpellFamiliar] = 0;
        Critter* shield = spawnCritter(kShieldDef);
        if (shield) {
            // An aim of 0 gives an angle of 3 pi / 4, which puts the shield about 0.23 tiles
            // toward -x and 0.23 toward +y.
            const Fixed a = player->aim + kShieldOrbitAngle;
            const Vec3 at{player->myPos.x + fixedMul(kShieldOrbitRadius, fixedCosRad(a)),
                          player->myPos.y + fixedMul(kShieldOrbitRadius, fixedSinRad(a)), player->myPos.z};
            placeCritter(shield, at);
        }
        // The old companion goes even when the new one could not be spawned, so this stands before
        // the null test.
        killCompanion(player);
        if (!shield) return;  // no definition: the timers run without a companion
        shield->facing = player->facing;
        shield->lowerLayer.heading = player->facing;
        player->companion = shield;
        shield->spellTimers[kSpellShield] = kCompanionMs;
        shield->owner = player;
        shield->deathHandler = endShieldTimers;
        return;
    }
    t[kSpellShield] = kCompanionMs;
    if (player->companion) player->companion->spellTimers[kSpellShield] = kCompanionMs;
}

// The mirror of castShield: it clears the shield's timer, places the newcomer one tile off in x
// and y, and renews the time when a familiar is already running.
void castFamiliar(Critter* player) {
    int16_t* t = player->spellTimers;
    if (player->mana > fixedZero && t[kSpellFamiliar] <= 0) {
        t[kSpellShield] = 0;
        t[kSpellFamiliar] = kCompanionMs;
        Critter* familiar = spawnCritter(kFamiliarDef);
        if (familiar) placeCritterXY(familiar, player->myPos.x + fixedOne, player->myPos.y + fixedOne);
        killCompanion(player);
        if (!familiar) return;
        player->companion = familiar;
        familiar->spellTimers[kSpellFamiliar] = kCompanionMs;
        familiar->owner = player;
        familiar->deathHandler = endFamiliarTimers;
        return;
    }
    t[kSpellFamiliar] = kCompanionMs;
    if (player->companion) player->companion->spellTimers[kSpellFamiliar] = kCompanionMs;
}

// Shots add up only for the weapon already in hand: 40 rapid shots left plus a pickup of 100 make
// 140, while changing to the spread gun starts at 30 and drops the rest.
void selectWeapon(Critter* player, int32_t weapon, int32_t shots) {
    if (player->weaponType == weapon)
        player->weaponShots += shots;
    else
        player->weaponShots = shots;
    player->weaponType = weapon;
}

// Allies summoned beside the player arrive with a puff.
void summon(Critter* player, const char* file, Fixed x, Fixed y) {
    Critter* ally = spawnCritter(file);
    if (!ally) return;
    placeCritterXY(ally, x, y);
    ally->owner = player;
    blast(ally, ally->def->diameter, "data/dynamic/explosion_test.txt");
}

// Carries out one row without checks of its own; AddSpellEffect has made them. Values worked out
// from def can be set again without building up, while changes to the current value are guarded by
// the row's timer.
void applyRow(int32_t row, Critter* p, Fixed healthBonus, Fixed manaBonus) {
    const CritterDef* def = p->def;
    int16_t* t = p->spellTimers;
    switch (row) {
    case kSpellHealth:
        // The definition's value is the ceiling. A pickup gives 4, or 6 with the bonus, but at 2
        // below the ceiling only 2 of it counts.
        p->hitpoints = std::min(p->hitpoints + 4.0_fx + healthBonus, defFixed(def->hitpoints));
        break;
    case kSpellMana:
        p->mana = std::min(p->mana + 4.0_fx + manaBonus, defFixed(def->mana));
        break;
    case kSpellSpeedFreak:
        t[3] = 5000;
        p->moveSpeed = fixedMulDouble(def->movespeed, 1.5);
        aura(p, fixedOne, "data/dynamic/sf.txt", 3);
        break;
    case kSpellWorldOfHurt:
        t[4] = 5000;
        aura(p, fixedOne, "data/dynamic/woh.txt", 4);
        break;
    case kSpellLockAndLoad:
        // The timer must be tested before it is set below; the other way round the boost would
        // never be applied. A recast while it runs renews the time without boosting twice.
        if (t[5] <= 0) boost(p);
        t[5] = 5000;
        aura(p, fixedOne, "data/dynamic/lal.txt", 5);
        break;
    case kSpellSurfsUp:
        blast(p, 4.0_fx, "data/dynamic/tidal_shift.txt");
        flash(p, 4.0_fx, 100_fx, 255_fx, 255_fx);
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next) {
            if (!isAffected(cr, p) || !withinDistance(cr, p, kSurfReach)) continue;
            // A third of the definition's friction, not of the current one, so a second wave does
            // not make the critter more slippery still.
            cr->friction = Fixed::fromRaw(cr->def->friction.raw / 3);
            push(cr, p, 250.0_fx);
            cr->spellTimers[kSpellWaterAspect] = 5000;
        }
        break;
    case kSpellFireAspect:
        if (t[7] <= 0) boost(p);
        t[7] = 10000;
        flash(p, 3.0_fx, 255_fx, 255_fx, fixedZero);
        cancelOtherAspects(7);
        aura(p, fixedOne, "data/dynamic/flame_aspect_buff_aura.txt", 7);
        break;
    case kSpellFrostAspect:
        flash(p, 3.0_fx, fixedZero, 255_fx, 255_fx);
        // Safe to call before or after the row's own timer is set, since the kept row is skipped,
        // but it must precede the aura so that only older auras fade.
        cancelOtherAspects(8);
        t[8] = 10000;
        aura(p, fixedOne, "data/dynamic/frost_aspect_buff_aura.txt", 8);
        break;
    case kSpellWaterAspect:
        t[9] = 10000;
        cancelOtherAspects(9);
        aura(p, fixedOne, "data/dynamic/water_aspect_buff_aura.txt", 9);
        break;
    case kSpellLightningAspect:
        t[10] = 10000;
        cancelOtherAspects(10);
        aura(p, fixedOne, "data/dynamic/lightning_aspect_buff_aura.txt", 10);
        break;
    case kSpellMetalAspect:
        t[11] = 10000;
        flash(p, 3.0_fx, 255_fx, 255_fx, fixedZero);
        cancelOtherAspects(11);
        aura(p, fixedOne, "data/dynamic/metal_aspect_buff_aura.txt", 11);
        break;
    case kSpellFrostbite:
        flash(p, 3.0_fx, fixedZero, 255_fx, 255_fx);
        blast(p, 3.0_fx, "data/dynamic/cold_snap.txt");
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next) {
            if (!isAffected(cr, p) || !withinReach2(cr, p, kAreaReach2)) continue;
            cr->moveSpeed = fixedMulDouble(cr->def->movespeed, 0.2);
            cr->turnRate = fixedMulDouble(cr->def->rate_of_turning, 0.33);
            // Set before aura(), which copies this slot to the ice effect so that both start with
            // 7500 ms.
            cr->spellTimers[kSpellFrostAspect] = 7500;
            aura(cr, cr->def->diameter, "data/dynamic/onice.txt", kSpellFrostAspect);
        }
        break;
    case kSpellStElmosFire:
        t[13] = 3000;
        gAvatarLightColour[0] = 255;
        gAvatarLightColour[1] = 160;
        gAvatarLightColour[2] = 100;
        flash(p, 3.0_fx, 255_fx, 255_fx, fixedZero);
        aura(p, 3.0_fx, "data/dynamic/fire_shield.txt", 13);
        p->armor = fixedMulDouble(defFixed(def->armor), 0.75);
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next) {
            if (!isAffectedHostile(cr, p) || !withinReach2(cr, p, kAreaReach2)) continue;
            cr->spellTimers[kSpellFireAspect] = 3000;
            damageCritter(p, cr, cr->def->fireProof ? 0.5_fx : fixedOne);
            aura(cr, cr->def->diameter, "data/dynamic/onfire.txt", kSpellFireAspect);
        }
        break;
    case kSpellStormyWeather:
        t[14] = 2000;
        aura(p, 3.0_fx, "data/dynamic/lightning_storm.txt", 14);
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next) {
            if (!isAffectedHostile(cr, p) || !withinReach2(cr, p, kAreaReach2)) continue;
            cr->moveSpeed = fixedZero;
            cr->turnRate = 0.1_fx;
            // A critter already shocked keeps its timer and its effect, so repeated storms do not
            // pile auras on it; it is still held in place by the lines above.
            if (cr->spellTimers[kSpellLightningAspect] <= 0) {
                cr->spellTimers[kSpellLightningAspect] = 3000;
                aura(cr, cr->def->diameter, "data/dynamic/onlightning.txt", kSpellLightningAspect);
            }
        }
        break;
    case kSpellTwister:
        t[15] = 5000;  // the aura ends well before the row does
        aura(p, 3.0_fx, "data/dynamic/tornado.txt", 15);
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next)
            if (isAffected(cr, p) && withinReach2(cr, p, kAreaReach2)) push(cr, p, 500.0_fx);
        break;
    case kSpellSloMo:
        t[16] = 10000;
        break;
    case kSpellTimeLapse:
        if (t[17] <= 0) {
            // Doubles the current speed rather than the definition's, so it builds on a speed
            // already raised: 1.5 times base becomes 3 times. The timer test keeps a recast from
            // doubling again.
            p->moveSpeed = fixedMulInt(p->moveSpeed, 2);
            boost(p);
            t[17] = 10000;
        }
        break;
    case kSpellSupersize:
        flash(p, 6.0_fx, 255_fx, 255_fx, 255_fx);
        gSpellTable[kSpellSupersize].remainingMs = 5000;
        p->armor = defFixed(def->armor * 20);
        growPlayerStep(p, 0, 0);
        break;
    case kSpellBees:
        for (int i = 0; i < kBeeCount; ++i) summon(p, "data/dynamic/bees.txt", p->myPos.x, p->myPos.y);
        break;
    case kSpellHealingWind:
        t[20] = 10000;
        aura(p, fixedOne, "data/dynamic/healing_wind.txt", 20);
        break;
    case kSpellMondoMana:
        if (t[21] <= 0) {
            p->moveSpeed = fixedMulDouble(def->movespeed, 1.1);
            t[21] = 3000;
            aura(p, def->diameter, "data/dynamic/mondo_mana.txt", 21);
        } else {
            // A recast while it runs adds 250 ms here, and the same to the aura so the two stay in
            // step: 1200 ms on each becomes 1450. Only the first matching aura is extended.
            t[21] = clampTimer(static_cast<int64_t>(t[21]) + kMondoManaTopUpMs);
            for (Critter* cr = gLiveCritterList; cr; cr = cr->next) {
                if (cr->attachedTo != p || cr->spellTimers[21] <= 0) continue;
                cr->spellTimers[21] = clampTimer(static_cast<int64_t>(cr->spellTimers[21]) + kMondoManaTopUpMs);
                break;
            }
        }
        break;
    case kSpellApesOfWrath: {
        blast(p, 3.0_fx, "data/dynamic/explosion_test.txt");
        const Fixed x = p->myPos.x, y = p->myPos.y;
        const Fixed corners[4][2] = {{x + fixedOne, y + fixedOne},
                                     {x + fixedOne, y - fixedOne},
                                     {x - fixedOne, y + fixedOne},
                                     {x - fixedOne, y - fixedOne}};
        for (const auto& c : corners) summon(p, "data/dynamic/havocmonkey.txt", c[0], c[1]);
        break;
    }
    case kSpellKey:
        if (p->keysHeld < 4) ++p->keysHeld;
        break;
    case kSpellNormalFire:
        // weaponShots is left alone; the next weapon pickup differs from type 0 and so starts its
        // own count.
        p->weaponType = 0;
        break;
    case kSpellRapidFire: selectWeapon(p, 1, 100); break;
    case kSpellSpreadGun: selectWeapon(p, 2, 30); break;
    case kSpellHomingMissile: selectWeapon(p, 3, 20); break;
    case kSpellLaser: selectWeapon(p, 4, 20); break;
    case kSpellShield: castShield(p); break;
    case kSpellFamiliar: castFamiliar(p); break;
    default: break;
    }
}

// Every ischild companion made from file goes, and the player lets go of it.
void killChildrenOf(const char* file, Critter* player) {
    for (Critter* cr = gLiveCritterList; cr; cr = cr->next) {
        // The definition's name is compared with the file path, so file must be spelled exactly as
        // the definition holds it.
        if (!cr->def || !cr->def->ischild || !cr->def->name || std::strcmp(cr->def->name, file) != 0) continue;
        // Both links are cut before the kill, so neither side still points at the other when
        // killCritter runs.
        cr->attachedTo = nullptr;
        player->attachedEffect = nullptr;
        killCritter(cr, nullptr);
    }
}

}  // namespace


// Tests come first and the charge last, so a refused cast costs nothing and changes nothing. The
// row's countdown starts before applyRow runs, because a row may write its own remainingMs there.
uint8_t AddSpellEffect(int32_t row, uint8_t free) {
    Critter* p = gPlayer;
    if (!p) return 0;
    // Pickup definitions name their row as a byte: one outside the table is looked up nowhere.
    if (row < 0 || row >= kSpellRowCount) return 1;
    SpellDef& spell = gSpellTable[row];
    // Only the low byte counts: a value of 0x100 would still read as not learned.
    if ((spell.learned & 0xFF) == 0) return 0;

    const Fixed healthBonus = gDifficulty == 1 ? 2.0_fx : fixedZero;
    const Fixed manaBonus = gDifficulty == 3 ? 4.0_fx : fixedZero;

    // Free casts skip this whole block. The tests for rows still running hold even under mondo
    // mana, which lifts only the cost. Mana equal to the cost is enough: 48 pays for a 48 spell
    // and leaves 0.
    if (!free) {
        // While mondo mana runs, spells cost nothing and need no mana.
        const bool mondoMana = p->spellTimers[kSpellMondoMana] > 0;
        const Fixed cost = fixedFromInt(static_cast<int32_t>(spell.manaCost));
        if (!mondoMana && p->mana < cost) return 0;
        if (row == kSpellApesOfWrath && spell.remainingMs > 0) return 0;
        if (row == kSpellBees && spell.remainingMs > 0) return 0;
        if (row == kSpellHealingWind && p->spellTimers[kSpellHealingWind] > 0) return 0;
        if (!mondoMana) p->mana -= cost;
    }

    // The cap keeps a huge unsigned duration from turning negative. A duration of 0 leaves the row
    // at 0, so updateSpellTimers passes over it and no ending runs, as for health and mana.
    spell.remainingMs = static_cast<int32_t>(std::min<uint32_t>(spell.durationMs, INT32_MAX));
    if (row >= kSpellSpeedFreak && row <= kSpellFamiliar) gSpellPopupPending = 1;
    gLastSpellCast = row;
    applyRow(row, p, healthBonus, manaBonus);
    return 1;
}

// Puts back base values from the definition and the stored weapon tables rather than reversing the
// arithmetic. Rows listed by number alone have nothing to restore but the light.
void RemoveSpellEffect(int32_t row) {
    if (row < 1 || row > 36) return;
    // A player without a definition counts as none, since the endings read base values from it;
    // the light is reset either way.
    Critter* p = gPlayer && gPlayer->def ? gPlayer : nullptr;
    switch (row) {
    case 1: case 2: case 4: case 6: case 8: case 9: case 10: case 11: case 12: case 14: case 15: case 16:
    case 19: case 20:
        lightReset();
        break;
    case kSpellSpeedFreak:
        lightReset();
        if (p) p->moveSpeed = p->def->movespeed;
        break;
    case kSpellLockAndLoad:
    case kSpellFireAspect:
        lightReset();
        if (p) restoreWeapons(p);
        break;
    case kSpellStElmosFire:
        lightReset();
        if (p) p->armor = defFixed(p->def->armor);
        break;
    case kSpellTimeLapse:
        lightReset();
        if (p) {
            p->moveSpeed = p->def->movespeed;
            restoreWeapons(p);
        }
        break;
    case kSpellSupersize:
        lightReset();
        if (p) {
            flash(p, 6.0_fx, 255_fx, 255_fx, 255_fx);
            p->armor = defFixed(p->def->armor);
            shrinkPlayerStep(p, 0, 0);
        }
        break;
    case kSpellMondoMana:
        lightReset();
        if (p) {
            for (Critter* cr = gLiveCritterList; cr; cr = cr->next) {
                if (cr == p || !cr->def) continue;
                cr->moveSpeed = cr->def->movespeed;
                cr->bulletSpeed = cr->def->bulletspeed;
            }
            p->moveSpeed = p->def->movespeed;
        }
        break;
    case kSpellApesOfWrath:
        lightReset();
        // Matches on ischild alone, whatever the critter was made from, unlike killChildrenOf,
        // which also compares the name.
        if (p)
            for (Critter* cr = gLiveCritterList; cr; cr = cr->next)
                if (cr->def && cr->def->ischild) killCritter(cr, nullptr);
        break;
    case kSpellShield:
        lightReset();
        if (p) {
            p->armor = defFixed(p->def->armor);
            killChildrenOf(kShieldDef, p);
        }
        break;
    case kSpellFamiliar:
        lightReset();
        if (p) killChildrenOf(kFamiliarDef, p);
        break;
    default:
        break;
    }
}

// Counts every row but 0 down and runs each ending once. With frames of 16 ms, a 5000 ms row has 8
// ms left after 312 frames and ends on the 313th.
void updateSpellTimers(int32_t dtMs) {
    for (int row = 1; row < kSpellRowCount; ++row) {
        SpellDef& spell = gSpellTable[row];
        if (spell.remainingMs <= 0) continue;
        spell.remainingMs = static_cast<int32_t>(std::max<int64_t>(int64_t{spell.remainingMs} - dtMs, INT32_MIN));
        if (spell.remainingMs < 1) {
            RemoveSpellEffect(row);
            // Written after the ending so that the row rests at exactly 0 and the test above skips
            // it from the next frame on.
            spell.remainingMs = 0;
        }
    }
}

void cancelOtherAspects(int32_t row) {
    if (row < kSpellFireAspect || row > kSpellMetalAspect) return;
    Critter* p = gPlayer;
    for (int r = kSpellFireAspect; r <= kSpellMetalAspect; ++r) {
        if (r == row) continue;
        // At 0 the row is skipped by updateSpellTimers, which is why its ending does not run. This
        // happens even without a player.
        gSpellTable[r].remainingMs = 0;
        if (!p) continue;
        p->spellTimers[r] = 0;
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next)
            if (cr->attachedTo == p && cr->spellTimers[r] != 0) cr->spellTimers[r] = kAuraFadeMs;
    }
}

void growPlayerStep(void* object, uint32_t, uint32_t) {
    auto* cr = static_cast<Critter*>(object);
    if (!cr) return;
    if (cr->lowerLayer.scale.x >= kSupersizeScale || cr->lowerLayer.scale.y >= kSupersizeScale) return;
    for (SpriteLayer* layer : {&cr->lowerLayer, &cr->upperLayer}) {
        layer->scale.x += kScaleStep;
        layer->scale.y += kScaleStep;
    }
    scheduleCallback(growPlayerStep, cr, 0, 0, kScaleStepMs);
}

// Takes the same step off both layers that growPlayerStep added, again judged by the lower layer
// alone, so the upper layer keeps its difference from it.
void shrinkPlayerStep(void* object, uint32_t, uint32_t) {
    auto* cr = static_cast<Critter*>(object);
    if (!cr) return;
    if (cr->lowerLayer.scale.x <= fixedOne || cr->lowerLayer.scale.y <= fixedOne) return;
    for (SpriteLayer* layer : {&cr->lowerLayer, &cr->upperLayer}) {
        layer->scale.x -= kScaleStep;
        layer->scale.y -= kScaleStep;
    }
    scheduleCallback(shrinkPlayerStep, cr, 0, 0, kScaleStepMs);
}

// With the player's slot at 0, the next castShield takes the branch that spawns a new shield
// instead of renewing the time of one that is gone. The row's remainingMs is left to run.
void endShieldTimers(Critter* critter, int32_t) {
    if (critter) critter->spellTimers[kSpellShield] = 0;
    if (gPlayer) gPlayer->spellTimers[kSpellShield] = 0;
}

// Does for the familiar what endShieldTimers does for the shield, so castFamiliar can spawn again.
void endFamiliarTimers(Critter* critter, int32_t) {
    if (critter) critter->spellTimers[kSpellFamiliar] = 0;
    if (gPlayer) gPlayer->spellTimers[kSpellFamiliar] = 0;
}
