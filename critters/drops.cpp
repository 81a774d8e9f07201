// The loot a dead critter throws around it, and the spawn generator's refill after one of its
// critters died.
#include <cstdint>

#include "critters/combat_seams.h"
#include "critters/critter.h"
#include "critters/critter_seams.h"
#include "critters/critter_store.h"
#include "critters/damage.h"
#include "critters/movement.h"
#include "engine/globals.h"
#include "engine/random.h"
#include "engine/timed_events.h"
#include "world/level_services.h"
#include "world/trigger_fire.h"
#include "world/world.h"

namespace {

constexpr Fixed kLootThrow = 0.5_fx;
constexpr int32_t kGeneratorDoorsOpen = 2;
constexpr int32_t kGeneratorFireSpreadMs = 2000;

void throwPickup(Critter* c) {
    if (!c) return;
    const Vec3 v = randomThrowVector(kLootThrow);
    addImpulse(c, v.x, v.y, v.z);
}

void dropMany(const char* file, int count, const Critter* dead) {
    for (int i = 0; i < count; ++i) throwPickup(spawnDropAt(file, dead->myPos.x, dead->myPos.y));
}

// Squared x-y distance of a candidate to the player at most r^2, in 64 bits.
bool isCandidateNearPlayer(const Vec3& p, Fixed r) {
    if (!gPlayer) return false;
    const int64_t dx = static_cast<int64_t>(p.x.raw) - gPlayer->myPos.x.raw;
    const int64_t dy = static_cast<int64_t>(p.y.raw) - gPlayer->myPos.y.raw;
    const int64_t rr = static_cast<int64_t>(r.raw) * r.raw;
    return dx * dx + dy * dy <= rr;
}

void endSpawnGenerator() {
    gSpawnGenerator.bActive = 0;
    gWorldRebuildRequest = 1;
    for (Critter* c = gLiveCritterList; c; c = c->next)
        if (c->def->isdoor) c->doorState = kGeneratorDoorsOpen;
}

}  // namespace

Vec3 randomThrowVector(Fixed strength) {
    const Fixed t = fixedFromInt(gameRand() % 360);
    const Fixed s = fixedMulInt(strength, 16);
    return vec3Set(s * fixedCos(t), s * fixedSin(t), s);
}

void dropManaDust(Critter* dead) {
    const CritterDef* def = dead->def;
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
    if (type >= 1 && type <= 4) dropMany(kWeaponFiles[type - 1], 1, dead);
}

void dropRandomWeaponPickup(Critter* dead) {
    const int percentage = dead->def->randomWeaponDropPercentage;
    if (percentage == 0 || gameRand() % 101 >= percentage) return;
    static constexpr const char* kPickups[] = {
        "data/static/281 - laser_pickup.txt", "data/static/278 - homing_pickup.txt",
        "data/static/279 - rapid_pickup.txt", "data/static/280 - spread_pickup.txt"};
    Critter* c = spawnCritter(kPickups[gameRand() % 4]);
    if (!c) return;
    placeCritterXY(c, dead->myPos.x, dead->myPos.y);
    throwPickup(c);
}

Vec3 removeGeneratorCandidate(int32_t index) {
    int32_t& count = gSpawnGenerator.candidateCount;
    if (count > kGeneratorCandidateCount) count = kGeneratorCandidateCount;
    if (index < 0 || index >= count) return vec3Zero();
    const Vec3 taken = gGeneratorCandidates[index];
    for (int32_t i = index; i + 1 < count; ++i) gGeneratorCandidates[i] = gGeneratorCandidates[i + 1];
    --count;
    return taken;
}

void refillSpawnGenerator() {
    SpawnGenerator& g = gSpawnGenerator;
    if (!g.bActive || g.spawned >= g.limit) return;
    if (g.candidateCount <= 0) {
        endSpawnGenerator();
        return;
    }
    const int32_t count = g.candidateCount;
    int32_t i = gameRand() % count;
    // Not too close to the player: a nearby tile gets two more draws, a very near one three.
    const Vec3 first = gGeneratorCandidates[i];
    if (isCandidateNearPlayer(first, 3_fx)) {
        i = gameRand() % count;
        i = gameRand() % count;
        if (isCandidateNearPlayer(first, 2_fx)) i = gameRand() % count;
    }
    const Vec3 tile = removeGeneratorCandidate(i);
    scheduleCallback(fireGeneratorTile, gPlayer, static_cast<uint32_t>(fixedToInt(tile.x)),
                     static_cast<uint32_t>(fixedToInt(tile.y)), gameRand() % kGeneratorFireSpreadMs);
    if (g.candidateCount == 0) endSpawnGenerator();
}

void fireGeneratorTile(void* player, uint32_t x, uint32_t y) {
    const int tx = static_cast<int32_t>(x), ty = static_cast<int32_t>(y);
    if (!gWorld || !gWorld->tiles || !isInsideMap(tx, ty)) return;
    MapTile& tile = gWorld->tiles[mapTileIndex(tx, ty)];
    if (tile.triggerGroup != gSpawnGenerator.group || !isTargetTriggerKind(tile.triggerId)) return;
    fireTriggerAt(tx, ty, static_cast<Critter*>(player), 4);
    tile.triggerId = 0;
    tile.triggerGroup = 0;
}
