// The loot a dead critter throws around it.
#include <cstdint>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/damage.h"
#include "critters/movement.h"
#include "engine/random.h"

namespace {

constexpr Fixed kLootThrow = 0.5_fx;

// A null from a failed spawn is ignored, so callers can pass spawn results straight in. A critter
// that ignores force or is non-moveable stays where it was put, because addImpulse returns early
// for it.
void throwPickup(Critter* c) {
    if (!c) return;
    const Vec3 v = randomThrowVector(kLootThrow);
    addImpulse(c, v.x, v.y, v.z);
}

void dropMany(const char* file, int count, const Critter* dead) {
    for (int i = 0; i < count; ++i) throwPickup(spawnDropAt(file, dead->myPos.x, dead->myPos.y));
}

}  // namespace

// The angle is a whole number of degrees, 0 to 359. Strength 0.5 gives 8 across and 8 up;
// addImpulse then keeps 0.85 of the horizontal part, 6.8, and all of the lift.
Vec3 randomThrowVector(Fixed strength) {
    const Fixed t = fixedFromInt(gameRand() % 360);
    const Fixed s = fixedMulInt(strength, 16);
    return vec3Set(s * fixedCos(t), s * fixedSin(t), s);
}

void dropManaDust(Critter* dead) {
    const CritterDef* def = dead->def;
    // The roll is 0 to 99, so 0 percent never drops and 100 always passes. It is drawn even when
    // the quantity is zero.
    if (gameRand() % 100 < def->lootDropPercentage && def->lootDropQuantity > 0)
        dropMany("data/dynamic/mana.txt", def->lootDropQuantity, dead);
}

void dropHealth(Critter* dead) {
    const CritterDef* def = dead->def;
    if (gameRand() % 100 < def->healthDropPercentage && def->healthDropQuantity > 0)
        dropMany("data/dynamic/health.txt", def->healthDropQuantity, dead);
}

void dropSpellPickup(Critter* dead) {
    if (gameRand() % 100 >= dead->def->spellDropPercentage) return;
    // Bands run 3 to 30, giving the five files 4, 8, 8, 4 and 4 chances in 28.
    const int band = gameRand() % 28 + 3;
    const char* file = band <= 6    ? "data/dynamic/spell_pickup1.txt"
                       : band <= 14 ? "data/dynamic/spell_pickup2.txt"
                       : band <= 22 ? "data/dynamic/spell_pickup3.txt"
                       : band <= 26 ? "data/dynamic/spell_pickup4.txt"
                                    : "data/dynamic/spell_pickup5.txt";
    dropMany(file, 1, dead);
}

void dropWeaponPickup(Critter* dead) {
    if (gameRand() % 100 >= dead->def->weaponDropPercentage) return;
    static constexpr const char* kWeaponFiles[] = {"data/dynamic/weapon1.txt", "data/dynamic/weapon2.txt",
                                                   "data/dynamic/weapon3.txt", "data/dynamic/weapon4.txt"};
    const int type = dead->def->weaponDropType;
    // Types count from 1; a value outside 1 to 4 drops nothing.
    if (type >= 1 && type <= 4) dropMany(kWeaponFiles[type - 1], 1, dead);
}

void dropRandomWeaponPickup(Critter* dead) {
    const int percentage = dead->def->randomWeaponDropPercentage;
    // A zero percentage returns before drawing a random number.
    if (percentage == 0 || gameRand() % 101 >= percentage) return;
    static constexpr const char* kPickups[] = {
        "data/static/281 - laser_pickup.txt", "data/static/278 - homing_pickup.txt",
        "data/static/279 - rapid_pickup.txt", "data/static/280 - spread_pickup.txt"};
    Critter* c = spawnCritter(kPickups[gameRand() % 4]);
    if (!c) return;
    // spawnCritter is given no position, so the pickup is placed at the body before it is thrown.
    placeCritterXY(c, dead->myPos.x, dead->myPos.y);
    throwPickup(c);
}
