// What the spells do to the player and the critters around it, and how their endings undo it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/critters/spell_fixture.h"
#include "critters/movement.h"

namespace {

// Clears the timers on the critter only; the rows in gSpellTable keep their remaining time.
void resetPlayerTimers(Critter* p) {
    for (int16_t& t : p->spellTimers) t = 0;
}

// Casts each row and checks that one aura appears at the player, attached to it, with the same
// time on its own timer as the player has for that row.
TEST_F(SpellTest, EachAuraFollowsThePlayerWithTheRowsTimer) {
    learnEverything();
    struct Case {
        int row;
        const char* file;
        Fixed radius;
        int16_t timer;
    };
    const Case cases[] = {
        {3, "data/dynamic/sf.txt", fixedOne, 5000},
        {4, "data/dynamic/woh.txt", fixedOne, 5000},
        {5, "data/dynamic/lal.txt", fixedOne, 5000},
        {7, "data/dynamic/flame_aspect_buff_aura.txt", fixedOne, 10000},
        {8, "data/dynamic/frost_aspect_buff_aura.txt", fixedOne, 10000},
        {9, "data/dynamic/water_aspect_buff_aura.txt", fixedOne, 10000},
        {10, "data/dynamic/lightning_aspect_buff_aura.txt", fixedOne, 10000},
        {11, "data/dynamic/metal_aspect_buff_aura.txt", fixedOne, 10000},
        {13, "data/dynamic/fire_shield.txt", 3.0_fx, 3000},
        {14, "data/dynamic/lightning_storm.txt", 3.0_fx, 2000},
        {15, "data/dynamic/tornado.txt", 3.0_fx, 5000},
        {20, "data/dynamic/healing_wind.txt", fixedOne, 10000},
        {21, "data/dynamic/mondo_mana.txt", 1.5_fx, 3000},  // the player's own diameter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        resetPlayerTimers(player);
        // A second argument of 1 casts without charging mana, as a pickup does; 0 charges it. The
        // return value 1 means the spell was cast.
        ASSERT_EQ(AddSpellEffect(c.row, 1), 1);
        EXPECT_EQ(player->spellTimers[c.row], c.timer);
        const std::vector<Critter*> auras = effectsOf(c.file);
        // Stops the test here if the aura is missing, because the lines below index the first
        // element.
        ASSERT_EQ(auras.size(), 1u);
        EXPECT_EQ(auras[0]->attachedTo, player);
        EXPECT_EQ(auras[0]->myPos.x, player->myPos.x);
        EXPECT_EQ(auras[0]->lowerLayer.scale.x, c.radius);  // the blast's radius over the effect's diameter of 1
        EXPECT_EQ(auras[0]->spellTimers[c.row], c.timer);
    }
}

TEST_F(SpellTest, AnAuraWithoutItsDefinitionStillCasts) {
    clearDefinitionRegistry();  // nothing defined, and the card has no such file
    // The boost and the timer belong to the player and must not depend on the aura having been
    // created: the speed still rises from 2.0 to 3.0.
    ASSERT_EQ(AddSpellEffect(kSpellSpeedFreak, 1), 1);
    EXPECT_EQ(player->spellTimers[3], 5000);
    EXPECT_EQ(player->moveSpeed, 3.0_fx);
    EXPECT_TRUE(effectsOn(player).empty());
}

// A recast refills the row's time but must not boost again: the first weapon's delay goes from
// 1000 to 670, and the same factor applied twice would leave about 449. The ending has to bring
// back 1000 and 35 for each weapon.
TEST_F(SpellTest, BoostsApplyOnceWhileTheRowRunsAndTheEndingRestoresTheWeapons) {
    learnEverything();
    const int32_t boostedDelay[5] = {670, 750, 600, 500, 500};
    const int32_t boostedSpeed[5] = {43, 43, 40, 43, 61};
    for (int row : {kSpellLockAndLoad, kSpellFireAspect, kSpellTimeLapse}) {
        SCOPED_TRACE(row);
        resetPlayerTimers(player);
        player->moveSpeed = 2.0_fx;
        ASSERT_EQ(AddSpellEffect(row, 1), 1);
        // Uses up part of the time first, so the check for the full duration can tell a refill
        // from a row that was left as it was.
        updateSpellTimers(1000);
        ASSERT_EQ(AddSpellEffect(row, 1), 1);  // again while it runs: full time, no second boost
        EXPECT_EQ(gSpellTable[row].remainingMs, static_cast<int32_t>(gSpellTable[row].durationMs));
        for (int k = 0; k < 5; ++k) {
            EXPECT_NEAR(fixedToFloat(player->weaponDelay[k]), boostedDelay[k], 0.01) << k;
            EXPECT_EQ(player->weaponBulletSpeed[k], boostedSpeed[k]) << k;
        }
        if (row == kSpellTimeLapse) { EXPECT_EQ(player->moveSpeed, 4.0_fx); }
        // Passing exactly the full duration brings the row to 0, and that is the moment its ending
        // runs.
        updateSpellTimers(static_cast<int32_t>(gSpellTable[row].durationMs));
        EXPECT_EQ(gSpellTable[row].remainingMs, 0);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(player->weaponDelay[k], 1000_fx) << k;
            EXPECT_EQ(player->weaponBulletSpeed[k], 35) << k;
        }
        if (row == kSpellTimeLapse) { EXPECT_EQ(player->moveSpeed, 2.0_fx); }
    }
}

TEST_F(SpellTest, FrostCastWhileFireRunsEndsFireButKeepsItsBoost) {
    learnEverything();
    ASSERT_EQ(AddSpellEffect(kSpellFireAspect, 1), 1);
    // Collected before frost is cast, because frost puts an aura of its own on the player and the
    // fire aura would then have to be told apart.
    std::vector<Critter*> fire = effectsOn(player);
    ASSERT_EQ(fire.size(), 1u);
    ASSERT_EQ(AddSpellEffect(kSpellFrostAspect, 1), 1);

    EXPECT_EQ(gSpellTable[kSpellFireAspect].remainingMs, 0);
    EXPECT_EQ(player->spellTimers[kSpellFireAspect], 0);
    EXPECT_EQ(fire[0]->spellTimers[kSpellFireAspect], 100);  // the fire aura fades 100 ms later
    EXPECT_EQ(player->spellTimers[kSpellFrostAspect], 10000);
    EXPECT_EQ(gSpellTable[kSpellFrostAspect].remainingMs, 10000);
    EXPECT_NEAR(fixedToFloat(player->weaponDelay[0]), 670, 0.01);
    // The cancelled row's ending never runs: its time is already 0.
    updateSpellTimers(20000);
    EXPECT_NEAR(fixedToFloat(player->weaponDelay[0]), 670, 0.01);

    // Casting an aspect cancels only the other four.
    for (int r = kSpellFireAspect; r <= kSpellMetalAspect; ++r) {
        resetPlayerTimers(player);
        for (int o = kSpellFireAspect; o <= kSpellMetalAspect; ++o) player->spellTimers[o] = 500;
        cancelOtherAspects(r);
        for (int o = kSpellFireAspect; o <= kSpellMetalAspect; ++o)
            EXPECT_EQ(player->spellTimers[o], o == r ? 500 : 0) << r << " " << o;
    }
    player->spellTimers[kSpellFireAspect] = 500;
    // Frostbite lies outside the aspect range. Without a check for that, no row would equal the
    // one cast and all five would be cancelled.
    cancelOtherAspects(kSpellFrostbite);
    EXPECT_EQ(player->spellTimers[kSpellFireAspect], 500);
}

// The first cast costs 48 of the 50 mana. While its timer runs, a spell costing 28 succeeds with
// only 2 left and takes nothing, and a recast adds 250 ms to the player and to the aura already
// there.
TEST_F(SpellTest, MondoManaMakesSpellsFreeAndARecastTopsItUp) {
    learnEverything();
    player->mana = 50_fx;
    ASSERT_EQ(AddSpellEffect(kSpellMondoMana, 0), 1);
    EXPECT_EQ(player->mana, 2_fx);
    EXPECT_EQ(player->spellTimers[21], 3000);
    // Computed with fixedMulDouble so that the expected 2.2 has fixed-point rounding and can be
    // compared exactly.
    EXPECT_EQ(player->moveSpeed, fixedMulDouble(2.0_fx, 1.1));
    std::vector<Critter*> auras = effectsOn(player);
    ASSERT_EQ(auras.size(), 1u);

    ASSERT_EQ(AddSpellEffect(kSpellTwister, 0), 1);  // 28 mana, with 2
    EXPECT_EQ(player->mana, 2_fx);
    ASSERT_EQ(AddSpellEffect(kSpellMondoMana, 0), 1);
    EXPECT_EQ(effectsOf("data/dynamic/mondo_mana.txt").size(), 1u);  // no second aura
    EXPECT_EQ(player->spellTimers[21], 3250);
    EXPECT_EQ(auras[0]->spellTimers[21], 3250);

    // The timers are 16-bit: topping up stops at the largest they hold.
    player->spellTimers[21] = 32700;
    auras[0]->spellTimers[21] = 32700;
    // 32700 + 250 = 32950 does not fit; stored in 16 bits it would become -32586, and a negative
    // timer would not read as a running spell.
    ASSERT_EQ(AddSpellEffect(kSpellMondoMana, 0), 1);
    EXPECT_EQ(player->spellTimers[21], 32767);
    EXPECT_EQ(auras[0]->spellTimers[21], 32767);
}

// The ending writes speeds from the definition instead of undoing a factor: nothing could be
// scaled back from the zeros set here, yet the monster gets 1 and 9 again.
TEST_F(SpellTest, MondoManaEndingPutsEveryonesSpeedsBack) {
    learnEverything();
    Critter* m = monsterAt(3_fx, fixedZero);
    m->def->bulletspeed = 9_fx;
    m->moveSpeed = fixedZero;
    m->bulletSpeed = fixedZero;
    ASSERT_EQ(AddSpellEffect(kSpellMondoMana, 1), 1);
    updateSpellTimers(3000);
    EXPECT_EQ(m->moveSpeed, fixedOne);
    EXPECT_EQ(m->bulletSpeed, 9_fx);
    EXPECT_EQ(player->moveSpeed, 2.0_fx);
}

// Who the area spells reach: the letters name the critters set out below.
TEST_F(SpellTest, AreaSpellsReachOnlyTheCrittersTheyAimAt) {
    learnEverything();
    // The map is ordered by key, so the strings built by walking it come out in alphabetical order
    // and can be compared with the expected letters directly.
    std::map<char, Critter*> c;
    c['A'] = monsterAt(fixedOne, fixedZero);  // hostile, d2 1
    CritterDef* friendly = makeDef("data/dynamic/friend.txt");
    c['B'] = spawnCritterFromDef(friendly);    // harmless, d2 4
    placeCritterXY(c['B'], player->myPos.x, player->myPos.y + 2_fx);
    CritterDef* shot = makeDef("data/dynamic/my_shot.txt");
    shot->damagenpc = 3;
    c['C'] = spawnCritterFromDef(shot);  // one of the player's shots
    placeCritterXY(c['C'], player->myPos.x - fixedOne, player->myPos.y);
    c['D'] = monsterAt(fixedZero, -fixedOne);  // ethereal
    c['D']->bEthereal = 1;
    c['E'] = monsterAt(fixedOne, fixedOne);  // an effect on the player
    c['E']->attachedTo = player;
    // F, G and H test the two reaches. F at 2.5 tiles has a square of 6.25, outside a squared
    // limit of 6 but inside a distance of 6; G at 5.9 and H at 6.1 lie on either side of that
    // distance.
    c['F'] = monsterAt(2.5_fx, fixedZero);   // d2 6.25: beyond sqrt 6, within 6
    c['G'] = monsterAt(fixedZero, 5.9_fx);
    c['H'] = monsterAt(-6.1_fx, fixedZero);
    // Values unlike those of the definitions, so an untouched critter can be recognised. They also
    // show where a spell starts from: Frostbite gives A 1 x 0.2, not 7 x 0.2.
    for (auto& [name, cr] : c) {
        cr->moveSpeed = 7_fx;
        cr->turnRate = 7_fx;
        cr->friction = 0.3_fx;
    }

    auto reached = [&](auto test) {
        std::string out;
        for (auto& [name, cr] : c)
            if (test(cr)) out += name;
        return out;
    };
    struct Case {
        int row;
        std::string expected;
    };
    // B stands within reach but is harmless, so the two spells that strike enemies leave it out
    // while the other three affect it. C, D and E are close too and are in none of the lists: a
    // shot, an ethereal critter and an attached effect.
    const Case cases[] = {{kSpellFrostbite, "AB"}, {kSpellStElmosFire, "A"}, {kSpellStormyWeather, "A"},
                          {kSpellTwister, "AB"}, {kSpellSurfsUp, "ABFG"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.row);
        std::map<char, Fixed> hitpointsBefore;
        // Restores what the next case measures. Move speed, turn rate and friction carry over,
        // which is why Frostbite's check that F still has 7 belongs to the first case.
        for (auto& [name, cr] : c) {
            hitpointsBefore[name] = cr->hitpoints;
            for (int16_t& t : cr->spellTimers) t = 0;
            cr->velocity = {};
            cr->steerVelocity = {};
        }
        ASSERT_EQ(AddSpellEffect(k.row, 1), 1);
        switch (k.row) {
        case kSpellFrostbite:
            EXPECT_EQ(reached([](Critter* cr) { return cr->spellTimers[8] == 7500; }), k.expected);
            EXPECT_EQ(c['A']->moveSpeed, fixedMulDouble(fixedOne, 0.2));
            EXPECT_EQ(c['A']->turnRate, fixedMulDouble(fixedOne, 0.33));
            EXPECT_EQ(effectsOn(c['A']).size(), 1u);
            EXPECT_EQ(c['F']->moveSpeed, 7_fx);
            break;
        case kSpellStElmosFire: {
            std::string hit;
            for (auto& [name, cr] : c) {
                const Fixed lost = hitpointsBefore[name] - cr->hitpoints;
                if (lost == fixedZero) continue;
                hit += name;
                EXPECT_EQ(lost, fixedOne) << name;
            }
            EXPECT_EQ(hit, k.expected);
            EXPECT_EQ(reached([](Critter* cr) { return cr->spellTimers[7] == 3000; }), k.expected);
            break;
        }
        case kSpellStormyWeather:
            EXPECT_EQ(reached([](Critter* cr) { return cr->spellTimers[10] == 3000; }), k.expected);
            EXPECT_EQ(c['A']->moveSpeed, fixedZero);
            EXPECT_EQ(c['A']->turnRate, 0.1_fx);
            break;
        case kSpellTwister:
            // The push may land in either velocity or steerVelocity, so a change in one of them is
            // enough.
            EXPECT_EQ(reached([](Critter* cr) { return cr->velocity.x != fixedZero || cr->velocity.y != fixedZero ||
                                                       cr->steerVelocity.x != fixedZero ||
                                                       cr->steerVelocity.y != fixedZero; }),
                      k.expected);
            break;
        case kSpellSurfsUp:
            EXPECT_EQ(reached([](Critter* cr) { return cr->spellTimers[9] == 5000; }), k.expected);
            // Divides the raw integer, so the expected value is cut off at the same bit as an
            // integer division by 3.
            EXPECT_EQ(c['F']->friction, Fixed::fromRaw((0.3_fx).raw / 3));
            EXPECT_EQ(c['H']->friction, 0.3_fx);
            break;
        }
    }
}

// The full damage is 1, as in the area test, so a fire-proof critter at the same distance loses
// 0.5.
TEST_F(SpellTest, FireProofCrittersTakeHalfTheFlameShieldsDamage) {
    gSpellTable[kSpellStElmosFire].learned = 1;
    Critter* m = monsterAt(fixedOne, fixedZero, "data/dynamic/fireproof.txt");
    m->def->fireProof = 1;
    ASSERT_EQ(AddSpellEffect(kSpellStElmosFire, 1), 1);
    EXPECT_EQ(lostHitpoints(m), 0.5_fx);
}

// Squares of far distances do not fit 16.16: a critter across the map is out of reach however
// its distance would wrap.
TEST_F(SpellTest, ACritterAcrossTheMapIsOutOfReach) {
    gSpellTable[kSpellFrostbite].learned = 1;
    // The player has to move first, since monsterAt places relative to it: 10 + 235 = 245 is still
    // on the map. The square, 55225, would wrap to -10311 in 16.16 and look closer than any limit.
    setCritterPosition(player, vec3Set(10_fx, 10_fx, player->myPos.z));
    Critter* far = monsterAt(235_fx, fixedZero);
    far->moveSpeed = 7_fx;
    ASSERT_EQ(AddSpellEffect(kSpellFrostbite, 1), 1);
    EXPECT_EQ(far->moveSpeed, 7_fx);
    EXPECT_EQ(far->spellTimers[8], 0);
}

TEST_F(SpellTest, BeesAndApesArriveWithAPuff) {
    learnEverything();
    makeDef("data/dynamic/bees.txt")->ischild = 1;
    makeDef("data/dynamic/havocmonkey.txt")->ischild = 1;
    constexpr const char* kPuff = "data/dynamic/explosion_test.txt";
    // A puff where each ally stands, the size of the ally.
    auto puffAt = [&](const Critter* at, Fixed size) {
        // Position and size are both compared, because puffs of different spells can share a spot:
        // the bees' puffs and the apes' own blast are both at the player.
        const std::vector<Critter*> puffs = effectsOf(kPuff);
        return std::count_if(puffs.begin(), puffs.end(), [&](const Critter* e) {
            return e->myPos.x == at->myPos.x && e->myPos.y == at->myPos.y && e->lowerLayer.scale.x == size;
        });
    };

    ASSERT_EQ(AddSpellEffect(kSpellBees, 1), 1);
    const std::vector<Critter*> bees = CombatContent::liveOf("data/dynamic/bees.txt");
    ASSERT_EQ(bees.size(), 5u);
    for (Critter* bee : bees) {
        EXPECT_EQ(bee->owner, player);
        EXPECT_EQ(bee->myPos.x, player->myPos.x);
        EXPECT_EQ(bee->myPos.y, player->myPos.y);
    }
    EXPECT_EQ(effectsOf(kPuff).size(), 5u);
    EXPECT_EQ(puffAt(player, bees[0]->def->diameter), 5);

    ASSERT_EQ(AddSpellEffect(kSpellApesOfWrath, 1), 1);
    // Five from the bees, one for each of the four apes, and the apes' own blast at the player.
    EXPECT_EQ(effectsOf(kPuff).size(), 10u);
    EXPECT_EQ(puffAt(player, 3.0_fx), 1);  // the apes' own blast of radius 3 at the player
    const std::vector<Critter*> apes = CombatContent::liveOf("data/dynamic/havocmonkey.txt");
    ASSERT_EQ(apes.size(), 4u);
    const Fixed offsets[4][2] = {{1_fx, 1_fx}, {1_fx, -1_fx}, {-1_fx, 1_fx}, {-1_fx, -1_fx}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Looks each ape up by its offset, so the order in which the live list returns them does
        // not matter. Whole-tile offsets are exact in fixed point.
        auto ape = std::find_if(apes.begin(), apes.end(), [&](const Critter* a) {
            return a->myPos.x - player->myPos.x == offsets[i][0] && a->myPos.y - player->myPos.y == offsets[i][1];
        });
        ASSERT_NE(ape, apes.end());
        EXPECT_EQ((*ape)->owner, player);
        EXPECT_EQ(puffAt(*ape, (*ape)->def->diameter), 1);
    }

    // When the apes' time is up every summoned ally goes, bees included.
    updateSpellTimers(10000);
    EXPECT_EQ(dying().size(), 9u);
}

// The player has one companion at a time. With mana, casting the other spell sends the old
// companion away and clears its timer; without mana the companion stays and only timers change.
// The death handlers each clear one row's timers, on the critter and on the player.
TEST_F(SpellTest, ShieldAndFamiliarTakeTurnsAsTheCompanion) {
    CritterDef* shieldDef = makeDef(kShieldDef);
    shieldDef->ischild = 1;
    CritterDef* familiarDef = makeDef(kFamiliarDef);
    familiarDef->ischild = 1;
    // Different values, so the checks can tell which one is used: the shield's heading copies
    // facing, while its place comes from aim.
    player->facing = 0.5_fx;
    player->aim = fixedZero;

    ASSERT_EQ(AddSpellEffect(kSpellShield, 1), 1);
    Critter* shield = player->companion;
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->def, shieldDef);
    EXPECT_EQ(player->spellTimers[29], 20000);
    EXPECT_EQ(shield->spellTimers[29], 20000);
    EXPECT_EQ(shield->owner, player);
    EXPECT_EQ(shield->facing, 0.5_fx);
    EXPECT_EQ(shield->lowerLayer.heading, 0.5_fx);
    EXPECT_EQ(shield->deathHandler, &endShieldTimers);
    // The shield stands 0.33 tiles out at aim + 3 pi / 4, which for aim 0 is about (-0.233,
    // 0.233). Using the facing of 0.5 would give about -0.317 in x and fail.
    EXPECT_NEAR(fixedToFloat(shield->myPos.x - player->myPos.x), 0.33 * std::cos(2.35619), 0.01);
    EXPECT_NEAR(fixedToFloat(shield->myPos.y - player->myPos.y), 0.33 * std::sin(2.35619), 0.01);

    ASSERT_EQ(AddSpellEffect(kSpellFamiliar, 1), 1);
    Critter* familiar = player->companion;
    ASSERT_NE(familiar, nullptr);
    EXPECT_EQ(familiar->def, familiarDef);
    EXPECT_EQ(dying(), std::vector<Critter*>{shield});
    EXPECT_EQ(player->spellTimers[29], 0);
    EXPECT_EQ(player->spellTimers[30], 20000);
    EXPECT_EQ(familiar->myPos.x, player->myPos.x + fixedOne);
    EXPECT_EQ(familiar->myPos.y, player->myPos.y + fixedOne);
    EXPECT_EQ(familiar->deathHandler, &endFamiliarTimers);

    // Without mana a shield pickup only refreshes the timers, the companion's too.
    player->mana = fixedZero;
    ASSERT_EQ(AddSpellEffect(kSpellShield, 1), 1);
    EXPECT_EQ(player->companion, familiar);
    EXPECT_EQ(player->spellTimers[29], 20000);
    EXPECT_EQ(familiar->spellTimers[29], 20000);
    EXPECT_EQ(dying().size(), 1u);

    // Called directly, as the handler would be on death. It must leave row 29 alone, since the
    // shield pickup's time runs separately.
    endFamiliarTimers(familiar, 0);
    EXPECT_EQ(familiar->spellTimers[30], 0);
    EXPECT_EQ(player->spellTimers[30], 0);
    EXPECT_EQ(player->spellTimers[29], 20000);
    endShieldTimers(familiar, 0);
    EXPECT_EQ(player->spellTimers[29], 0);
}

TEST_F(SpellTest, TheFamiliarsRowEndingSendsItAway) {
    makeDef(kFamiliarDef)->ischild = 1;
    makeDef(kShieldDef)->ischild = 1;
    ASSERT_EQ(AddSpellEffect(kSpellFamiliar, 1), 1);
    Critter* familiar = player->companion;
    ASSERT_NE(familiar, nullptr);
    // The ending must clear this pointer as well, or the player would go on referring to a critter
    // that has been sent away.
    player->attachedEffect = familiar;
    // The familiar's row lasts 100000 ms, more than a 16-bit critter timer can hold. One
    // millisecond short of that nothing may happen yet.
    updateSpellTimers(99999);
    EXPECT_TRUE(dying().empty());
    updateSpellTimers(1);
    EXPECT_EQ(dying(), std::vector<Critter*>{familiar});
    EXPECT_EQ(player->attachedEffect, nullptr);
}

// Two clocks are at work: updateSpellTimers ends the row, and tickTimedEvents carries out the
// growing and shrinking. Armour changes at once, from 10 to 200 and back, while the size follows
// in 16 steps of 0.05, up to 1.8.
TEST_F(SpellTest, SupersizeGrowsInStepsAndShrinksBackWhenItEnds) {
    gSpellTable[kSpellSupersize].learned = 1;
    ASSERT_EQ(AddSpellEffect(kSpellSupersize, 1), 1);
    EXPECT_EQ(player->armor, 200_fx);
    EXPECT_EQ(player->lowerLayer.scale.x, fixedOne + 0.05_fx);  // the first step at once
    EXPECT_EQ(player->spellTimers[kSpellSupersize], 0);

    // Sixteen times the rounded step, not 0.8 rounded once; the two differ in the last bits and
    // the comparison is exact.
    const Fixed full = fixedOne + fixedMulInt(0.05_fx, 16);
    // Starts at 1 because the cast has already taken the first step.
    int steps = 1;
    Fixed last = player->lowerLayer.scale.x;
    for (int ms = 0; ms < 3000; ms += 10) {
        tickTimedEvents(10);
        if (player->lowerLayer.scale.x != last) ++steps;
        last = player->lowerLayer.scale.x;
    }
    EXPECT_EQ(steps, 16);
    EXPECT_EQ(player->lowerLayer.scale.x, full);
    EXPECT_EQ(player->lowerLayer.scale.y, full);
    EXPECT_EQ(player->upperLayer.scale.x, full);
    EXPECT_EQ(player->upperLayer.scale.y, full);
    EXPECT_EQ(player->lowerLayer.scale.z, fixedOne);

    updateSpellTimers(5000);
    EXPECT_EQ(player->armor, 10_fx);
    for (int ms = 0; ms < 3000; ms += 10) tickTimedEvents(10);
    // Taking away the same rounded step as often as it was added returns to exactly 1, with no
    // remainder.
    EXPECT_EQ(player->lowerLayer.scale.x, fixedOne);
    EXPECT_EQ(player->upperLayer.scale.y, fixedOne);
    EXPECT_EQ(gTimedEvents, nullptr);
}

TEST_F(SpellTest, ScaleStepsOfACritterThatWentAwayDoNothing) {
    // A step for a missing critter must also not schedule the next one, or the chain of events
    // would keep going; the empty event list shows that it stops.
    growPlayerStep(nullptr, 0, 0);
    shrinkPlayerStep(nullptr, 0, 0);
    EXPECT_EQ(gTimedEvents, nullptr);
}

TEST_F(SpellTest, EndingsWithoutAPlayerOnlyResetTheLight) {
    ASSERT_EQ(AddSpellEffect(kSpellLockAndLoad, 1), 1);
    // Lock and Load's ending normally restores the player's weapons, so it is a row that would
    // reach for the missing player. The light and the row's time must still be reset.
    gPlayer = nullptr;
    gAvatarLightColour[1] = 12;
    updateSpellTimers(5000);
    EXPECT_EQ(gAvatarLightColour[1], 255);
    EXPECT_EQ(gSpellTable[kSpellLockAndLoad].remainingMs, 0);
    // gPlayer is global and outlives the test body, so it is pointed back at the fixture's player.
    gPlayer = player;
}

}  // namespace
