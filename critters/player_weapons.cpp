// The avatar's five weapons.
#include "critters/player_weapons.h"

#include <algorithm>

#include "critters/animation.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/projectiles.h"
#include "critters/spell_effects.h"
#include "critters/spell_table.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/sound.h"
#include "platform/host_keys.h"
#include "platform/keyboard_state.h"
#include "engine/timed_events.h"

// Turns the held shoot buttons into an aim and fires the current weapon along it. firePlayerWeapon
// sets the aim, checks gShotCooldown, charges the next interval, fires the player's bolts through
// fireProjectile and then has the familiar repeat them with the same aim and jitter. The spread
// gun and the laser leave the rest of their burst to timed callbacks, which look up gPlayer afresh
// when they run. The player's rapid bolt must go before the familiar's, since it sets the colour
// the familiar reads.
int32_t gRapidBoltColour = 0;

namespace {

constexpr const char* kBolt = "data/dynamic/bolt.txt";
constexpr const char* kRapidBolts[3] = {"data/dynamic/bolt_r.txt", "data/dynamic/bolt_g.txt",
                                        "data/dynamic/bolt_b.txt"};
constexpr const char* kShotBolt = "data/dynamic/shotbolt.txt";
constexpr const char* kHomingBolt = "data/dynamic/homingbolt.txt";
constexpr const char* kLaserBolt = "data/dynamic/laserbolt.txt";

constexpr Fixed kQuarterPi = fixedFromFloat(0.7853975f);
constexpr Fixed kDegreesToRadians = fixedFromFloat(0.0174533f);
constexpr Fixed kMuzzleAngle = fixedFromFloat(2.51327f);  // 144 degrees round from the aim
constexpr int32_t kFirePriority = 15;
constexpr int32_t kLaserFollowUps[4] = {50, 100, 150, 200};

// The jitter steps of weapons 0 to 2; homing missiles and the laser fly true.
constexpr Fixed kJitterStep[3] = {0.005_fx, 0.05_fx, 0.02_fx};

// A timed callback carries only two uint32_t arguments, so a Fixed travels as its raw bits;
// fromBits restores it, negative offsets included.
uint32_t bits(Fixed f) { return static_cast<uint32_t>(f.raw); }
Fixed fromBits(uint32_t b) { return Fixed::fromRaw(static_cast<int32_t>(b)); }

Fixed speedOf(const Critter* player, int weapon) { return fixedFromInt(player->weaponBulletSpeed[weapon]); }

Critter* fire(Critter* owner, const char* file, Fixed heading, Fixed speed, int32_t lifeMs, Fixed ox, Fixed oy) {
    return fireProjectile(owner, file, heading, speed, lifeMs, ox, oy, fixedZero, fixedZero);
}

// Whole milliseconds between two shots of the weapon. A delay below 1 (a definition that sets 0,
// or boosts piled up) would let the cooldown never turn positive: one millisecond is the least.
int32_t shotInterval(const Critter* player, int weapon) {
    // The first three weapons stretch their stored delay: 100 becomes 125 ms for normal and rapid,
    // 110 ms for spread. Homing and laser use it as it stands.
    int32_t d = 0;
    switch (weapon) {
    case WeaponNormal: d = fixedToInt(fixedMulDouble(player->weaponDelay[0], 1.25)); break;
    case WeaponRapid: d = fixedToInt(fixedMulDouble(player->weaponDelay[1], 1.25)); break;
    case WeaponSpread: d = fixedToInt(fixedMulDouble(player->weaponDelay[2], 1.1)); break;
    default: d = fixedToInt(player->weaponDelay[weapon]); break;
    }
    // The floor also keeps addCooldown from dividing by zero.
    return std::max(d, 1);
}

// Adds the interval until the cooldown is positive, in one step.
void addCooldown(int32_t interval) {
    if (gShotCooldown > 0) return;
    // Widened before negating, as the lowest int32_t has no positive counterpart.
    const int64_t owed = -static_cast<int64_t>(gShotCooldown);
    // Whole intervals are added, so lateness carries over into the next wait: at -130 with an
    // interval of 50, three intervals give 20. The extra one keeps exact multiples positive: -100
    // gives 50, and 0 gives 50.
    const int64_t next = gShotCooldown + (owed / interval + 1) * static_cast<int64_t>(interval);
    gShotCooldown = static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX));
}

void fireSpreadFan(Critter* owner, Fixed aim, Fixed j, Fixed speed, Fixed ox, Fixed oy) {
    // One jitter is shared by the four bolts, so the fan swings as a whole and keeps its 0.2
    // radian gaps.
    for (Fixed spread : {0.3_fx, 0.1_fx, -0.1_fx, -0.3_fx})
        fire(owner, kShotBolt, aim + spread + j, speed, 1200, ox, oy);
}

// The familiar fires its copy of the player's shot from where it is.
void fireFamiliarCopy(Critter* player, Critter* familiar, int32_t weapon, Fixed aim, Fixed j) {
    switch (weapon) {
    case WeaponNormal: fire(familiar, kBolt, aim + j, speedOf(player, 0), 1000, fixedZero, fixedZero); break;
    case WeaponRapid:
        // The index is a global that other code can write, so it is clamped before it picks a
        // file.
        fire(familiar, kRapidBolts[std::clamp(gRapidBoltColour, 0, 2)], aim + j, speedOf(player, 1), 1000, fixedZero,
             fixedZero);
        break;
    case WeaponSpread:
        fireSpreadFan(familiar, aim, j, speedOf(player, 2), fixedZero, fixedZero);
        scheduleCallback(fireSpreadVolley, familiar, 0, 0, 135 - player->weaponBulletSpeed[2]);
        break;
    case WeaponHoming: fire(familiar, kHomingBolt, aim, speedOf(player, 3), 1200, fixedZero, fixedZero); break;
    case WeaponLaser:
        fire(familiar, kLaserBolt, aim, speedOf(player, 4), 1200, fixedZero, fixedZero);
        for (int32_t delay : kLaserFollowUps) scheduleCallback(fireLaserBolt, familiar, 0, 0, delay);
        break;
    default: break;
    }
}

}  // namespace

void firePlayerWeapon(int32_t) {
    Critter* player = gPlayer;
    if (!player) return;
    // The keyboard's space bar shoots right as well. It is read as held, never latched into
    // gShootRight, so letting go of it stops the shooting.
    const bool right = isHostKeyHeld(hostkey::Space) || gShootRight;
    if (player->bStance) return;

    Fixed dx = fixedZero, dy = fixedZero;
    if (gShootLeft) dx -= fixedOne;
    if (right) dx += fixedOne;
    if (gShootUp) dy -= fixedOne;
    if (gShootDown) dy += fixedOne;
    if (gScreenFlip > 0.5_fx) {
        dx = -dx;
        dy = -dy;
    }
    // Opposite buttons cancel out and count as no shooting. Clearing the cooldown drops any
    // overdue time, so the next press starts from a full interval.
    if (dx == fixedZero && dy == fixedZero) {
        setCritterAim(player, player->facing);
        gShotCooldown = 0;
        return;
    }
    // fixedAtan2 answers in degrees. Right alone gives 90, so theta is half pi and aim is -3/4 pi;
    // fireProjectile takes off another quarter pi and negates the cosine, which sends the bolt
    // along +x.
    const Fixed theta = fixedMul(fixedAtan2(dx, dy), kDegreesToRadians);
    const Fixed aim = -kQuarterPi - theta;
    // Set before the cooldown check, so the aim follows the buttons between shots too.
    setCritterAim(player, aim);
    if (gShotCooldown > 0) return;

    playUpperAnimation(player, "fire", false, kFirePriority);
    // Unsigned subtraction keeps the gap right when the clock wraps.
    if (static_cast<uint32_t>(gGameClock) - player->lastChatterTime > kCombatChatterGapMs) {
        playSoundVariant(gCameraFocus, kCombatChatter, 1, 0, 0);
        player->lastChatterTime = static_cast<uint32_t>(gGameClock);
    }
    Critter* familiar = player->spellTimers[kSpellFamiliar] > 0 ? player->companion : nullptr;
    if (familiar) familiar->facing = player->aim;

    const int32_t weapon = player->weaponType;
    // Must stay ahead of the lookups below, which use weapon as an array index.
    if (weapon < WeaponNormal || weapon > WeaponLaser) return;

    // The draw gives -2 to 2 steps, so a rapid bolt strays by at most 0.1 radians either way.
    const Fixed j = weapon <= WeaponSpread ? fixedMulInt(kJitterStep[weapon], gameRand() % 5 - 2) : fixedZero;
    addCooldown(shotInterval(player, weapon));
    // The muzzle runs round an ellipse, 0.54 by 0.47, centred 0.1 along y from the player.
    const Fixed mx = fixedMul(0.54_fx, fixedCosRad(aim + kMuzzleAngle));
    const Fixed my = fixedMul(0.47_fx, fixedSinRad(aim + kMuzzleAngle)) + 0.1_fx;

    switch (weapon) {
    case WeaponNormal: fire(player, kBolt, aim + j, speedOf(player, 0), 1000, mx, my); break;
    case WeaponRapid: {
        const int n = gameRand() % 3;
        fire(player, kRapidBolts[n], aim + j, speedOf(player, 1), 1000, mx, my);
        gRapidBoltColour = (n + 1) % 3;  // the familiar answers in the next colour
        break;
    }
    case WeaponSpread:
        fireSpreadFan(player, aim, j, speedOf(player, 2), mx, my);
        scheduleCallback(fireSpreadVolley, player, 0, 0, player->weaponBulletSpeed[2] + 100);
        break;
    case WeaponHoming: fire(player, kHomingBolt, aim, speedOf(player, 3), 1200, mx, my); break;
    case WeaponLaser:
        fire(player, kLaserBolt, aim, speedOf(player, 4), 2000, mx, my);
        // The offset is fixed now for the whole burst of five, while each later bolt reads the aim
        // anew.
        for (int32_t delay : kLaserFollowUps) scheduleCallback(fireLaserBolt, player, bits(mx), bits(my), delay);
        break;
    default: break;
    }
    // Special weapons use up one shot per trigger, however many bolts follow. The last one
    // switches weaponType back to normal, but the local weapon keeps its value, so the familiar
    // still copies that shot.
    if (weapon != WeaponNormal && --player->weaponShots <= 0) player->weaponType = WeaponNormal;

    if (familiar) fireFamiliarCopy(player, familiar, weapon, aim, j);
}

void fireSpreadVolley(void* object, uint32_t, uint32_t) {
    const Critter* player = gPlayer;
    if (!player) return;
    const Fixed j = fixedMulInt(0.02_fx, gameRand() % 5 - 2);
    const Fixed a = player->aim;
    const Fixed mx = fixedMul(0.54_fx, fixedCosRad(a + kMuzzleAngle)) - 0.1_fx;
    const Fixed my = fixedMul(0.47_fx, fixedSinRad(a + kMuzzleAngle)) + 0.1_fx;
    auto* owner = static_cast<Critter*>(object);
    if (!owner) return;
    // With an unchanged aim and no jitter, these three headings fall midway between the four of
    // the first fan: 0.2 lies between 0.3 and 0.1.
    for (Fixed spread : {0.2_fx, fixedZero, -0.2_fx})
        fire(owner, kShotBolt, a + spread + j, speedOf(player, 2), 1200, mx, my);
}

void fireLaserBolt(void* object, uint32_t offsetX, uint32_t offsetY) {
    auto* owner = static_cast<Critter*>(object);
    const Critter* player = gPlayer;
    if (!owner || !player) return;
    // The speed comes from the laser's own slot, not weaponType, so a burst finishes as laser even
    // after its last shot has switched the weapon.
    fire(owner, kLaserBolt, player->aim, speedOf(player, 4), 2000, fromBits(offsetX), fromBits(offsetY));
}
