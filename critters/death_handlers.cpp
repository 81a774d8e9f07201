// The death handlers of the bosses' parts, boxes, toy soldiers and spell scrolls: what a dying
// critter leaves behind. The level scripts' own handlers (boss deaths) live with the scripts.
#include "critters/damage.h"
#include "critters/death_handlers.h"

#include <cstddef>

#include "critters/attack_behaviours.h"
#include "critters/behaviour_maths.h"
#include "critters/boss_common.h"
#include "critters/boss_noggin.h"
#include "critters/boss_santa.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/projectiles.h"
#include "critters/spell_table.h"
#include "engine/globals.h"
#include "engine/random.h"
#include "engine/timed_events.h"

namespace {

// Turns a critter's death into what follows it: a replacement creature, a thrown item, an
// explosion, a cut in its owner's hit points or a learned spell. DeathHandlerTable, at the end,
// pairs the names used by definitions with these functions and closes with a null handler. The
// dying critter supplies the position, and for many replacements also the heading or velocity, so
// it must still exist during the call. Handlers that read the critter return early on null. State
// that outlives the call sits in globals: gGrubCount, gSpellTable and gScreenFlipTarget.
constexpr Fixed kHalfPi = 1.5707964_fx;
constexpr Fixed kQuarterPi = 0.7853982_fx;

// Reads the lower layer's heading, not the facing field that the toy soldier handlers pass on, so
// a replacement takes over the turn of that layer.
Fixed drawnFacing(const Critter* c) { return c->lowerLayer.heading; }

// A card that fell becomes a soldier of its suit where it lies.
void cardBecomesSoldier(Critter* card, const char* soldierFile) {
    if (card) spawnBossPartAt(soldierFile, card->myPos, drawnFacing(card));
}

// A thrown-out item flies with a share of the box's motion and hops up.
void throwOutOfBox(Critter* item, const Critter* box, Fixed velocityShare, Fixed upward) {
    // Both lines assign, so any velocity the item was spawned with is lost, and the box's vertical
    // speed is dropped too. A box moving at (10, 4, -6) with share 2 and upward 75 gives the item
    // (20, 8, 75).
    item->velocity = vec3Scale(box->velocity, velocityShare);
    item->velocity.z = upward;
}

// The scroll teaches its spell the first time; the tutorial opens with it.
void learnFromScroll(int row, const char* tutorial) {
    // The row is a plain index into gSpellTable with no range check here, so callers must pass a
    // valid one.
    SpellDef& spell = gSpellTable[row];
    // Only the low byte decides: a value of 0x100 still counts as unlearned, and the next line
    // then replaces the whole field with 1. A second scroll of the same spell returns here, so its
    // tutorial does not open again.
    if ((spell.learned & 0xFF) != 0) return;
    spell.learned = 1;
    openBossConversation(tutorial);
}

// Each band starts just after the previous one's last roll, so the rows must stay in ascending
// order and the final last must be 99 to cover every roll.
struct PickupBand {
    int last;          // highest roll of the band
    const char* file;  // null: nothing comes out
};
// Widths follow from the gaps between neighbours: {24, TeddyBear} after {9, ...} covers 10 to 24,
// which is 15 rolls in 100, while {26, shield_pickup} after {25, nullptr} covers one. The four
// null rows (25, 52, 79, 99) make 4 rolls in 100 yield nothing. Widening a band means moving every
// later last that should keep its own width.
constexpr PickupBand kPickupBands[] = {
    {9, "data/static/278 - homing_pickup.txt"}, {24, "data/static/418 - TeddyBear.txt"}, {25, nullptr},
    {26, "data/static/282 - shield_pickup.txt"}, {36, "data/static/279 - rapid_pickup.txt"},
    {51, "data/static/431 - Doll1.txt"},        {52, nullptr},
    {53, "data/static/283 - familiar_pickup.txt"}, {63, "data/static/280 - spread_pickup.txt"},
    {78, "data/static/435 - toycar.txt"},       {79, nullptr},
    {89, "data/static/281 - laser_pickup.txt"}, {98, "data/static/419 - doll.txt"},
    {99, nullptr},
};

constexpr const char* kDarkElves[3] = {"data/dynamic/XMas/dark_elf02_no_balloon.txt",
                                       "data/dynamic/XMas/dark_elf03.txt", "data/dynamic/XMas/dark_elf01.txt"};
constexpr const char* kToys[4] = {"data/static/418 - TeddyBear.txt", "data/static/431 - Doll1.txt",
                                  "data/static/435 - toycar.txt", "data/static/419 - doll.txt"};

// Both dark elf box handlers end up here, so either box can release any of the three elves,
// whatever its handler's name says.
void darkElfOutOfBox(Critter* box) {
    const char* file = kDarkElves[gameRand() % 3];
    // A whole degree from 0 to 359, converted to radians because the spawn call is given radians
    // elsewhere too.
    const Fixed facing = fixedFromInt(gameRand() % 360) * kRadiansPerDegree;
    Critter* elf = spawnBossPartAtXY(file, box->myPos.x, box->myPos.y, facing);
    if (elf) elf->velocity.z = 100_fx;  // it jumps out
}

constexpr Fixed kBoltBurstRadius = 7_fx;
constexpr Fixed kBoltBurstDamage = 24_fx;
constexpr Fixed kBoltBurstForce = 20_fx;
constexpr Fixed kBoltHitDamage = 12_fx;
// The two reaches are squared distances, to compare with distance2XY without a square root: 16
// means a reach of 4, and 2.25 means 1.5. To change a reach, store its square.
constexpr Fixed kBoltReach2 = 16_fx;
constexpr Fixed kBoltFlipReach2 = 2.25_fx;
constexpr const char* kBoltBurstFile = "data/dynamic/noggin_bullet_eggburster_hit_01.txt";

}  // namespace

// ---- Santa's stages ----

void santaStage1Death(Critter* body, int32_t) {
    if (!body) return;
    const Fixed facing = drawnFacing(body);
    spawnBossPartAt(kSanta2File, body->myPos, facing);
    // The arm is shifted along x only, by twice the cosine of the heading: +2 at heading 0,
    // nothing at a quarter turn, -2 at a half turn. Stage two subtracts the same term, which puts
    // the other arm on the opposite side.
    spawnBossPartAtXY(kSantaRightArmFile, body->myPos.x + 2_fx * fixedCosRad(facing), body->myPos.y, facing);
}

void santaStage2Death(Critter* body, int32_t) {
    if (!body) return;
    const Fixed facing = drawnFacing(body);
    spawnBossPartAt(kSanta3File, body->myPos, facing);
    spawnBossPartAtXY(kSantaLeftArmFile, body->myPos.x - 2_fx * fixedCosRad(facing), body->myPos.y, facing);
    openBossConversation(kSantaStage2Talk);
}

// ---- The Red Queen's cards and the Cheshire ----

void redQueen_cardClubs_deathHandler(Critter* card, int32_t) {
    cardBecomesSoldier(card, "data/dynamic/Wonderland/card_clubs_rq.txt");
}
void redQueen_cardDiamonds_deathHandler(Critter* card, int32_t) {
    cardBecomesSoldier(card, "data/dynamic/Wonderland/card_diamonds_rq.txt");
}
void redQueen_cardHearts_deathHandler(Critter* card, int32_t) {
    cardBecomesSoldier(card, "data/dynamic/Wonderland/card_hearts_rq.txt");
}
void redQueen_cardSpades_deathHandler(Critter* card, int32_t) {
    cardBecomesSoldier(card, "data/dynamic/Wonderland/card_spades_rq.txt");
}

void cheshire_deathHandler(Critter* cat, int32_t) {
    // The companion is the body that has to die along with the cat; without one there is nothing
    // to do.
    if (!cat || !cat->companion) return;
    Critter* body = cat->companion;
    // The cat's own kill may have taken the body already: it must not die (and drop) twice.
    if (isCritterDying(body)) return;
    // killCritter stages a death and the body stays in play until the life pass removes it, so its
    // movement is switched off first. The null killer means nobody is named for this death.
    body->moveAi = kAiNoMove;
    killCritter(body, nullptr);
}

// ---- The Noggin's eggs and bolts ----

void alienEgg_deathHandler(Critter* egg, int32_t) {
    if (!egg) return;
    // The count stays right without a recount: a grub that leaves play off screen lowers it too.
    if (gGrubCount > kGrubHatchLimit) return;
    // Two to four grubs.
    const int n = gameRand() % 3 + 2;
    for (int i = 0; i < n; ++i) {
        Critter* grub = spawnRandomGrub(egg->myPos.x, egg->myPos.y);
        // A failed spawn is skipped before the count goes up, so gGrubCount includes only grubs
        // that exist.
        if (!grub) continue;
        const Vec3 t = randomThrowVector();
        addImpulse(grub, t.x * 5_fx, t.y * 5_fx, t.z * 5_fx);
        gGrubCount += 1;
        // Raising the count and installing grubDeath belong together: keepsLiveCount recognises a
        // counted grub by this very pointer. It replaces any handler the grub already had.
        grub->deathHandler = grubDeath;
        // Set after the impulse, so the upward speed is 50 whatever the throw contributed.
        grub->velocity.z = 50_fx;
    }
}

void nogginEgg_deathHandler(Critter* egg, int32_t) {
    if (egg) spawnBossPartAt(kAlienEggFile, egg->myPos, drawnFacing(egg));
}

void nogginBolt_deathHandler(Critter* bolt, int32_t) {
    if (!bolt) return;
    // The burst comes before the list head is read, so the loop below walks the list as the
    // explosion left it. The bolt's own hit of 12 is separate from the burst's 24.
    explodeAtCritter(bolt, kBoltBurstRadius, kBoltBurstDamage, kBoltBurstForce, kBoltBurstFile);
    for (Critter* c = gLiveCritterList; c;) {
        Critter* following = c->next;  // a hit may take c away
        const int64_t d2 = distance2XY(c->myPos, bolt->myPos);
        const bool isPlayer = c == gPlayer;
        const CritterDef* def = c->def;
        // In effect only the player and critters running kAiAlienEgg can be hit. The player is
        // exempt from the damagepc test but not from the ethereal, bullet and boss tests.
        if (c != bolt && d2 < wide(kBoltReach2) && !c->bEthereal && (def->damagepc != 0 || isPlayer) &&
            !def->isbullet && !def->isboss && (c->moveAi == kAiAlienEgg || isPlayer)) {
            damageCritter(bolt, c, kBoltHitDamage);
            // Uses the distance measured before the hit, so being moved by the damage cannot
            // change the outcome. At a distance of 2 (squared 4) the player is hurt but the screen
            // stays upright; at 1 it flips, and the flip back is scheduled with a delay of 3000 to
            // 8999.
            if (isPlayer && d2 < wide(kBoltFlipReach2)) {
                gScreenFlipTarget = fixedOne;
                scheduleCallback(screenFlipBack, nullptr, 0, 0, 3000 + gameRand() % 6000);
            }
        }
        c = following;
    }
}

// ---- Big Mother's generators ----

void BMGenDeathHandler(Critter* generator, int32_t) {
    // Each generator lost takes 30 percent of what the owner has left, not of its full total: 1000
    // becomes 700, then 490. The value is written directly, bypassing damageCritter, so armour
    // plays no part.
    if (generator && generator->owner) generator->owner->hitpoints = fixedMulDouble(generator->owner->hitpoints, 0.7);
}

// ---- Boxes and toy soldiers ----

void box_darkElf02_deathHandler(Critter* box, int32_t) {
    if (box) darkElfOutOfBox(box);
}
void box_darkElf03_deathHandler(Critter* box, int32_t) {
    if (box) darkElfOutOfBox(box);
}

void box_toy_deathHandler(Critter* box, int32_t) {
    if (!box) return;
    const char* file = kToys[gameRand() % 4];
    // Subtracting a quarter of pi centres the draw on heading zero: a draw of 0 gives -45 degrees,
    // and one close to half pi gives almost +45.
    const Fixed facing = randomFraction(kHalfPi) - kQuarterPi;
    Critter* toy = spawnBossPartAtXY(file, box->myPos.x, box->myPos.y, facing);
    if (toy) throwOutOfBox(toy, box, 2_fx, 75_fx);
}

void box_pickup_deathHandler(Critter* box, int32_t) {
    if (!box) return;
    const int r = gameRand() % 100;
    const char* file = nullptr;
    // The first band whose last is not below the roll wins: 25 stops at a null row and leaves the
    // box empty, 26 gives the shield pickup.
    for (const PickupBand& band : kPickupBands) {
        if (r <= band.last) {
            file = band.file;
            break;
        }
    }
    if (!file) return;
    Critter* item = spawnBossPartAtXY(file, box->myPos.x, box->myPos.y, fixedZero);
    // A pickup keeps a quarter of the box's motion where a toy gets double, so it lands nearer the
    // box's path; both hop up at 75.
    if (item) throwOutOfBox(item, box, 0.25_fx, 75_fx);
}

void toySoldier_static_deathHandler(Critter* soldier, int32_t) {
    if (soldier)
        spawnBossPartAtXY("data/dynamic/XMas/toysoldier.txt", soldier->myPos.x, soldier->myPos.y, soldier->facing);
}
// Leaves the static_toysoldier definition, where the handler above leaves toysoldier.
void toySoldier_staticBoss_deathHandler(Critter* soldier, int32_t) {
    if (soldier)
        spawnBossPartAtXY("data/dynamic/XMas/static_toysoldier.txt", soldier->myPos.x, soldier->myPos.y,
                          soldier->facing);
}

// ---- Spell scrolls ----

void spell_flame_aspect_deathHandler(Critter*, int32_t) { learnFromScroll(7, "Spell_01_GreatBallsOfFire.txt"); }
// For all the scroll handlers the row is the tutorial's number plus 6: Spell_02 goes with row 8,
// Spell_16 with row 22. The critter is ignored, so a null one does no harm.
void spell_frost_aspect_deathHandler(Critter*, int32_t) { learnFromScroll(8, "Spell_02_IceScream.txt"); }
void spell_water_aspect_deathHandler(Critter*, int32_t) { learnFromScroll(9, "Spell_03_SuperSoaker.txt"); }
void spell_lightning_aspect_deathHandler(Critter*, int32_t) { learnFromScroll(10, "Spell_04_Electroshock.txt"); }
void spell_metal_aspect_deathHandler(Critter*, int32_t) {
    learnFromScroll(11, "Spell_05_EveryoneLovesRayguns.txt");
}
// This pair, and the tornado and lightning storm pair below, are not in row order; match them by
// row number, not by position.
void spell_flame_shield_deathHandler(Critter*, int32_t) { learnFromScroll(13, "Spell_07_StElmosFire.txt"); }
void spell_cold_snap_deathHandler(Critter*, int32_t) { learnFromScroll(12, "Spell_06_Frostbite.txt"); }
void spell_tornado_deathHandler(Critter*, int32_t) { learnFromScroll(15, "Spell_09_ItsATwister.txt"); }
void spell_lightning_storm_deathHandler(Critter*, int32_t) { learnFromScroll(14, "Spell_08_StormyWeather.txt"); }
void spell_time_slow_deathHandler(Critter*, int32_t) { learnFromScroll(16, "Spell_10_SloMo.txt"); }
void spell_time_fast_deathHandler(Critter*, int32_t) { learnFromScroll(17, "Spell_11_TimeLapse.txt"); }
void spell_invulnerability_deathHandler(Critter*, int32_t) { learnFromScroll(18, "Spell_12_SuperSizeMe.txt"); }
void spell_nova_deathHandler(Critter*, int32_t) { learnFromScroll(19, "Spell_13_ILuvBs.txt"); }
void spell_healing_wind_deathHandler(Critter*, int32_t) { learnFromScroll(20, "Spell_14_HealingWind.txt"); }
void spell_berserk_deathHandler(Critter*, int32_t) { learnFromScroll(21, "Spell_15_MondoMana.txt"); }
void spell_cry_havoc_deathHandler(Critter*, int32_t) { learnFromScroll(22, "Spell_16_ApesOfWrath.txt"); }

// Compares function addresses, so a new handler that maintains a live count must be added here.
// Handlers that spawn, explode or teach must stay out, since a critter leaving play without dying
// should not set them off.
bool keepsLiveCount(void (*handler)(Critter* critter, int32_t code)) {
    return handler == grubDeath || handler == generatorChildDeath;
}

// The names a definition's "deathhandler" value may give; the definition parser reads them.
const DeathHandlerRow DeathHandlerTable[41] = {
    {"caterpillarDeath", caterpillarDeath},
    {"pervisDeath", pervisDeath},
    {"motherDeath", motherDeath},
    {"fredDeath", fredDeath},
    {"santaDeath", santaDeath},
    {"redQueenDeath", redQueenDeath},
    {"shubnogginsplitterDeath", shubnogginsplitterDeath},
    {"santaStage1Death", santaStage1Death},
    {"santaStage2Death", santaStage2Death},
    {"redQueen_cardClubs_deathHandler", redQueen_cardClubs_deathHandler},
    {"redQueen_cardDiamonds_deathHandler", redQueen_cardDiamonds_deathHandler},
    {"redQueen_cardHearts_deathHandler", redQueen_cardHearts_deathHandler},
    {"redQueen_cardSpades_deathHandler", redQueen_cardSpades_deathHandler},
    {"cheshire_deathHandler", cheshire_deathHandler},
    {"alienEgg_deathHandler", alienEgg_deathHandler},
    {"nogginEgg_deathHandler", nogginEgg_deathHandler},
    {"nogginBolt_deathHandler", nogginBolt_deathHandler},
    {"BMGenDeathHandler", BMGenDeathHandler},
    {"box_darkElf02_deathHandler", box_darkElf02_deathHandler},
    {"box_darkElf03_deathHandler", box_darkElf03_deathHandler},
    {"box_toy_deathHandler", box_toy_deathHandler},
    {"box_pickup_deathHandler", box_pickup_deathHandler},
    {"toySoldier_static_deathHandler", toySoldier_static_deathHandler},
    {"toySoldier_staticBoss_deathHandler", toySoldier_staticBoss_deathHandler},
    {"spell_flame_aspect_deathHandler", spell_flame_aspect_deathHandler},
    {"spell_frost_aspect_deathHandler", spell_frost_aspect_deathHandler},
    {"spell_water_aspect_deathHandler", spell_water_aspect_deathHandler},
    {"spell_lightning_aspect_deathHandler", spell_lightning_aspect_deathHandler},
    {"spell_metal_aspect_deathHandler", spell_metal_aspect_deathHandler},
    {"spell_flame_shield_deathHandler", spell_flame_shield_deathHandler},
    {"spell_cold_snap_deathHandler", spell_cold_snap_deathHandler},
    {"spell_tornado_deathHandler", spell_tornado_deathHandler},
    {"spell_lightning_storm_deathHandler", spell_lightning_storm_deathHandler},
    {"spell_time_slow_deathHandler", spell_time_slow_deathHandler},
    {"spell_time_fast_deathHandler", spell_time_fast_deathHandler},
    {"spell_invulnerability_deathHandler", spell_invulnerability_deathHandler},
    {"spell_nova_deathHandler", spell_nova_deathHandler},
    {"spell_healing_wind_deathHandler", spell_healing_wind_deathHandler},
    {"spell_berserk_deathHandler", spell_berserk_deathHandler},
    {"spell_cry_havoc_deathHandler", spell_cry_havoc_deathHandler},
    {"", nullptr},
};
