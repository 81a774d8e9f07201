// Damage and death: armour and difficulty scaling, the player's hit protection, the death
// sequence with its drops, bullets used up, touch effects and the spawn generator's refill.
#include "tests/critters/damage_fixture.h"

#include <cmath>

namespace {

using DamageTest = CombatTest;

// The remaining hit points follow from damage x 100 / armour x the difficulty factor. Armour 200
// turns 10 into 5 and leaves 45 of 50, while difficulty 3 makes the player's side deal 6 and
// leaves 44. The factor works the other way round when the player is the victim: 1.4 on difficulty
// 3, 0.6 on difficulty 1.
TEST_F(DamageTest, DamageIsScaledByArmourAndDifficulty) {
    struct Case {
        const char* what;
        bool playerVictim;
        int difficulty;
        int armour;
        int attackerDamage;  // damagenpc (critter victims) or damagepc (the player)
        int hitpoints;
        double expectedLeft;  // < 0: the victim dies
    };
    // Armour 0 is the edge of the division: taken as 1 it gives 10 x 100 / 1 = 1000, far above the
    // 50 hit points, so the victim dies. The row with 10 damage against 10 hit points fixes the
    // boundary: reaching zero exactly is already death.
    const std::vector<Case> cases = {
        {"plain", false, 2, 100, 10, 50, 40.0},
        {"double armour halves", false, 2, 200, 10, 50, 45.0},
        {"half armour doubles", false, 2, 50, 10, 50, 30.0},
        {"hard: the player deals 0.6 x", false, 3, 100, 10, 50, 44.0},
        {"easy: the player deals 1.4 x", false, 1, 100, 10, 50, 36.0},
        {"equal to the hit points kills", false, 2, 100, 10, 10, -1},
        {"armour 0 counts as 1", false, 2, 0, 10, 50, -1},
        {"player plain", true, 2, 100, 10, 100, 90.0},
        {"player on hard takes 1.4 x", true, 3, 100, 10, 100, 86.0},
        {"player on easy takes 0.6 x", true, 1, 100, 10, 100, 94.0},
        {"player armour 200", true, 2, 200, 10, 100, 95.0},
    };
    // Critters and pending timed events are dropped before each row, so protection or timers
    // started by one hit cannot reach into the next. The difficulty is set again in every row
    // because it is a global.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetCritterStore();
        clearTimedEvents();
        gDifficulty = c.difficulty;
        Critter* victim = nullptr;
        Critter* attacker = nullptr;
        // The brute is flagged as a bullet, which keeps the hit from starting the player's
        // protection or pulling him; only the damage is left to measure.
        if (c.playerVictim) {
            victim = makePlayer(50.5_fx, 50.5_fx, DefinitionText().set("armor", c.armour));
            victim->hitpoints = fixedFromInt(c.hitpoints);
            attacker = hostile("brute", 51.5_fx, 50.5_fx, 50, c.attackerDamage, DefinitionText().set("isbullet", 1));
        } else {
            // The player stands 30 tiles off in both directions and takes no part. The dart has no
            // firedBy, yet the difficulty rows still expect its damage to be scaled.
            makePlayer(20.5_fx, 20.5_fx);
            victim = hostile("orc", 50.5_fx, 50.5_fx, c.hitpoints, 10, DefinitionText().set("armor", c.armour));
            defineAs("dart", DefinitionText().set("damagenpc", c.attackerDamage));
            attacker = make("dart", 51.5_fx, 50.5_fx);
        }
        victim->armor = fixedFromInt(c.armour);  // the parser keeps armour as it is given
        damageCritter(attacker, victim, fixedZero);
        // A critter's death does not show as hit points at or below zero: dying sets them to
        // 10000, so that value is the sign to look for. The player's death shows as a recorded UI
        // state instead.
        if (c.expectedLeft < 0) {
            EXPECT_TRUE(c.playerVictim ? !gRecordedUiStates.empty() : victim->hitpoints == 10000_fx);
        } else {
            EXPECT_NEAR(toDouble(victim->hitpoints), c.expectedLeft, 0.001);
            EXPECT_TRUE(gRecordedUiStates.empty());
        }
    }
}

// Each row hits three times: once fresh, once at the same moment, and once after the half second
// has run out. The second hit shows whether protection holds, the third that it has ended.
TEST_F(DamageTest, AHitProtectsThePlayerForHalfASecondUnlessItWasAPlainBullet) {
    struct Case {
        const char* what;
        DefinitionText attacker;
        bool protects;
        bool pulls;
    };
    // Protection and pull are separate results. The explosive bullet gives protection like a melee
    // blow but does not pull, so one cannot be derived from the other.
    const std::vector<Case> cases = {
        {"melee", DefinitionText().set("damagepc", 10), true, true},
        {"plain bullet", DefinitionText().set("damagepc", 10).set("isbullet", 1), false, false},
        {"explosive bullet", DefinitionText().set("damagepc", 10).set("isbullet", 1).set("isexplosive", 1), true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetCritterStore();
        // The last hit of the previous row leaves its half-second event pending. It has to go
        // together with the critters it was made for.
        clearTimedEvents();
        Critter* player = makePlayer();
        defineAs("hitter", c.attacker);
        Critter* attacker = make("hitter", 52.5_fx, 50.5_fx);
        damageCritter(attacker, player, fixedZero);
        EXPECT_EQ(player->hitpoints, 90_fx);
        // Only bInvulnerable depends on the kind of attacker. The dimming to 0.8 and
        // bIgnoresBulletForce come with every hit here, the plain bullet's included, so a dimmed
        // player is not necessarily a protected one.
        EXPECT_EQ(player->bInvulnerable, c.protects ? 1 : 0);
        EXPECT_EQ(player->bIgnoresBulletForce, 1);
        EXPECT_EQ(player->lowerLayer.alpha, 0.8_fx);
        EXPECT_EQ(player->velocity.x > fixedZero, c.pulls);  // toward the attacker at +x

        damageCritter(attacker, player, fixedZero);  // at once again
        // A protected player stays at 90. After a plain bullet the second one counts in full, 90 -
        // 10 = 80, even with no time between them.
        EXPECT_EQ(player->hitpoints, c.protects ? 90_fx : 80_fx);

        // The two ticks bracket the end of the effect: at 499 ms the player is still dimmed, at
        // 501 ms alpha is back to one and the protection is off.
        tickTimedEvents(499);
        EXPECT_EQ(player->lowerLayer.alpha, 0.8_fx);
        tickTimedEvents(2);
        EXPECT_EQ(player->lowerLayer.alpha, fixedOne);
        EXPECT_EQ(player->bInvulnerable, 0);
        damageCritter(attacker, player, fixedZero);
        EXPECT_LT(player->hitpoints, c.protects ? 90_fx : 80_fx);
    }
}

// A hit lands when the player or the shot itself can see the victim; it fails only when both are
// cut off.
TEST_F(DamageTest, SightDecidesWhetherAHitLands) {
    // A wall column at x = 60 between the player's side and the far side.
    for (int y = 0; y < 256; ++y) world.tile(60, y).wallHeight = 20;
    // With the wall at x = 60, a victim at 62.5 is hidden from the player at 50.5. A shot at 58.5
    // is on the player's side and misses, one at 63.5 is beyond the wall with the victim and
    // lands. The wall is built once, so the rows rely on resetCritterStore leaving the tiles
    // alone.
    struct Case {
        const char* what;
        Fixed victimX;   // hostile victim
        Fixed shotX;     // where the player's bullet is
        bool hits;
    };
    const std::vector<Case> cases = {
        {"in the open", 55.5_fx, 56.5_fx, true},
        {"behind the wall from the player and the shot", 62.5_fx, 58.5_fx, false},
        {"shot beside it, player cannot see it", 62.5_fx, 63.5_fx, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetCritterStore();
        makePlayer(50.5_fx, 50.5_fx);
        Critter* victim = hostile("orc", c.victimX, 50.5_fx, 50);
        defineAs("shot", DefinitionText().set("damagenpc", 10).set("isbullet", 1));
        Critter* shot = make("shot", c.shotX, 50.5_fx);
        // firedBy is what ties the shot to the player; make() only places it in the world.
        shot->firedBy = gPlayer;
        damageCritter(shot, victim, fixedZero);
        EXPECT_EQ(victim->hitpoints < 50_fx, c.hits);
    }
}

// Spending the bullet does not depend on doing damage: a busy victim keeps all 50 hit points, but
// the shot is finished all the same.
TEST_F(DamageTest, ABusyVictimTakesNothingButTheBulletIsUsedUp) {
    makePlayer(20.5_fx, 20.5_fx);
    Critter* victim = hostile("orc", 50.5_fx, 50.5_fx, 50);
    victim->bBusy = 1;
    defineAs("shot", DefinitionText().set("damagenpc", 10).set("isbullet", 1));
    Critter* shot = make("shot", 51.5_fx, 50.5_fx);
    shot->firedBy = gPlayer;
    damageCritter(shot, victim, fixedZero);
    EXPECT_EQ(victim->hitpoints, 50_fx);
    // Two marks make a bullet used up: the life timer asks for removal at the next expiry, and
    // bEthereal is set at once, in the same call.
    EXPECT_EQ(shot->lifeTimer, kLifeExpireNext);
    EXPECT_EQ(shot->bEthereal, 1);
}

// Ten damage against 5 hit points is fatal, but the player does not go through the death sequence
// of other critters.
TEST_F(DamageTest, ThePlayersDeathGoesToTheUserInterfaceAndKeepsTheRecord) {
    Critter* player = makePlayer();
    player->hitpoints = 5_fx;
    Critter* brute = hostile("brute", 51.5_fx, 50.5_fx, 50, 10);
    damageCritter(brute, player, fixedZero);
    EXPECT_EQ(gRecordedUiStates, std::vector<int>{21});
    EXPECT_EQ(gScreenFlipTarget, 0.5_fx);
    // The player's record survives: it is not set to expire, and the fatal damage is not
    // subtracted, so the hit points still read 5 and not -5 or 10000.
    EXPECT_EQ(player->lifeTimer, kLifeUnlimited);
    EXPECT_EQ(player->hitpoints, 5_fx);
}

// Each drop is decided by a roll that must be below its percentage: 49 passes against 50, 50 does
// not. The rolls come in the order mana, health, spell, and a passed roll is followed at once by
// the draws of the pickups it makes.
TEST_F(DamageTest, DeathPlaysDieFadesAndThrowsItsLootOnce) {
    animation("orc_die", DefinitionText::withTexture("orc_die").set("framecount", 4).set("framerate", 8));
    define("data/dynamic/orc.txt", DefinitionText::withTexture("orc")
                                       .set("hitpoints", 20)
                                       .set("damagepc", 5)
                                       .set("lootDropPercentage", 50)
                                       .set("lootDropQuantity", 2)
                                       .set("healthDropPercentage", 30)
                                       .set("healthDropQuantity", 1)
                                       .set("spellDropPercentage", 10)
                                       .set("weaponDropPercentage", 100)
                                       .set("weaponDropType", 9)
                                       .anim("die", "orc_die"));
    // Every pickup that a row can drop needs a definition before the kill. Only the spell pickups
    // 1, 2 and 5 are defined, because the band draws used below (3, 4 and 27) lead to no others.
    for (const char* f : {"data/dynamic/mana.txt", "data/dynamic/health.txt", "data/dynamic/spell_pickup1.txt",
                          "data/dynamic/spell_pickup2.txt", "data/dynamic/spell_pickup5.txt"})
        define(f, DefinitionText::withTexture("pickup"));
    struct Case {
        const char* what;
        std::vector<int> draws;  // the rolls, and each pickup's four draws (its spawn effect's angle among them)
        int mana, health, spell1, spell2, spell5;
    };
    // Four draws per pickup must sit directly behind the roll that drops it. One too few or too
    // many would shift all later rolls of the script onto the wrong decision.
    const std::vector<int> pickup = {0, 0, 0, 0};
    auto script = [&](std::initializer_list<std::vector<int>> parts) {
        std::vector<int> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // In the third row 99 fails for mana, 29 passes for health (below 30) and takes four draws,
    // then 0 passes for the spell and 3 picks the lowest band. A band draw of 4 already belongs to
    // the second band, so the border lies between 3 and 4.
    const std::vector<Case> cases = {
        {"two mana", script({{49}, pickup, pickup, {99, 99, 0}}), 2, 0, 0, 0, 0},
        {"roll equal to the percentage drops nothing", {50, 30, 10, 0}, 0, 0, 0, 0, 0},
        {"health and the lowest spell band", script({{99, 29}, pickup, {0, 3}, pickup, {0}}), 0, 1, 1, 0, 0},
        {"the second spell band", script({{99, 99, 9, 4}, pickup, {0}}), 0, 0, 0, 1, 0},
        {"the last spell band", script({{99, 99, 9, 27}, pickup, {0}}), 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetCritterStore();
        makePlayer(20.5_fx, 20.5_fx);
        Critter* orc = make("orc", 50.25_fx, 50.25_fx);
        // The script is set only after the orc has been made, since spawning may draw as well and
        // would use up the first rolls. It is cleared right after the kill for the same reason.
        setGameRandScript(c.draws);
        killCritter(orc, nullptr);  // without a killer: no crater, whose tile preparation draws too
        clearGameRandScript();
        EXPECT_EQ(orc->lifeTimer, 500_fx);  // 4 frames at 8 a second
        // While the die animation runs the critter stays in the live list, so it is made inert:
        // 10000 hit points and no movement or close attack.
        EXPECT_EQ(orc->hitpoints, 10000_fx);
        EXPECT_EQ(orc->moveAi, kAiNoMove);
        EXPECT_EQ(orc->closeAttackAi, kAiNoAttack);
        EXPECT_EQ(countLive("data/dynamic/mana.txt"), c.mana);
        EXPECT_EQ(countLive("data/dynamic/health.txt"), c.health);
        EXPECT_EQ(countLive("data/dynamic/spell_pickup1.txt"), c.spell1);
        EXPECT_EQ(countLive("data/dynamic/spell_pickup2.txt"), c.spell2);
        EXPECT_EQ(countLive("data/dynamic/spell_pickup5.txt"), c.spell5);
        // Everything in the list besides the orc and the player came from the drop, so this loop
        // checks the upward speed of each pickup without knowing its kind.
        for (Critter* p = gLiveCritterList; p; p = p->next)
            if (p != orc && p != gPlayer) {
                EXPECT_EQ(p->velocity.z, 8_fx) << "thrown up";
            }

        // A dying critter is not killed twice: the die animation runs on, no more loot.
        const int before = gLiveCritterCount;
        setGameRandScript({0, 0, 0, 0, 0});  // every roll would drop again
        killCritter(orc, nullptr);
        clearGameRandScript();
        // Both values matter: an unchanged count means no second loot, and a life timer still at
        // 500 means the second kill did not restart the animation either.
        EXPECT_EQ(gLiveCritterCount, before);
        EXPECT_EQ(orc->lifeTimer, 500_fx);
    }
}

// Both critters spawn on a tile with the same trigger, and only their distance from the spawn
// point differs when they die.
TEST_F(DamageTest, TheSpawnTileDeathTriggerFiresOnlyForACritterStillOnItsSpawnPoint) {
    makePlayer(20.5_fx, 20.5_fx);
    world.tile(30, 30).triggerId = 112;
    world.tile(30, 31).triggerId = 112;
    Critter* stayed = hostile("orc", 30_fx, 30_fx, 10);
    Critter* moved = make("orc", 30_fx, 31_fx);
    // Half a unit along x is enough. The critter is still between x 30 and 31, but no longer
    // exactly where it spawned, and its trigger stays silent.
    setCritterPosition(moved, vec3Set(30.5_fx, 31_fx, fixedZero));
    killCritter(stayed, gPlayer);
    killCritter(moved, gPlayer);
    ASSERT_EQ(gRecordedTileFires.size(), 1u);
    // The critter handed to the trigger is the killer, not the one that died; the event number for
    // a death is 5.
    EXPECT_EQ(gRecordedTileFires[0], std::make_tuple(30, 30, gPlayer, 5));
}

// spawnCritter makes a critter without giving it a position, so it is not in play. Killing it must
// end in ExitRequested instead of running the death sequence.
TEST_F(DamageTest, KillingACritterOutOfPlayIsAProgramError) {
    defineAs("orc", DefinitionText().set("hitpoints", 10));
    Critter* unplaced = spawnCritter("data/dynamic/orc.txt");
    ASSERT_NE(unplaced, nullptr);
    EXPECT_THROW(killCritter(unplaced, nullptr), ExitRequested);
    // The exception leaves the critter as it was, so the test still holds it and has to release it
    // by hand.
    releaseCritter(unplaced);
}

// The first kill is not a death: the noggin's life timer stays unlimited, while the player is
// healed from 3 to the full 100 and becomes ethereal. Only the second kill lets the noggin expire.
TEST_F(DamageTest, TheNogginsFirstDeathGivesThePlayerASecondWind) {
    Critter* player = makePlayer();
    player->hitpoints = 3_fx;
    Critter* noggin = hostile("noggin", 60.5_fx, 60.5_fx, 100);
    noggin->rangeAttackAi = 92;
    killCritter(noggin, player);
    EXPECT_EQ(player->bEthereal, 1);
    EXPECT_EQ(player->hitpoints, 100_fx);
    EXPECT_EQ(noggin->lifeTimer, kLifeUnlimited);
    killCritter(noggin, player);
    EXPECT_EQ(noggin->lifeTimer, kLifeExpireNext);
}

// The threshold is half of the starting 100 hit points, and bBossEventDone records that it was
// reached. The hit that opens the conversation still does its full damage, which is why 40 are
// left.
TEST_F(DamageTest, ThePervisConversationOpensOnceOnTheHitThatReachesHalf) {
    makePlayer(20.5_fx, 20.5_fx);
    Critter* pervis = hostile("pervis", 50.5_fx, 50.5_fx, 100);
    pervis->moveAi = 28;
    defineAs("dart", DefinitionText().set("damagenpc", 30));
    Critter* dart = make("dart", 51.5_fx, 50.5_fx);
    damageCritter(dart, pervis, fixedZero);  // 100 - 30 = 70 > 50
    EXPECT_EQ(pervis->bBossEventDone, 0u);
    damageCritter(dart, pervis, fixedZero);  // 70 - 30 = 40 <= 50
    EXPECT_EQ(pervis->bBossEventDone, 1u);
    EXPECT_NEAR(toDouble(pervis->hitpoints), 40.0, 0.001);
}

// The result of applyBulletHit tells whether the bolt was spent, not whether the target was hurt.
// The crate returns true with all 50 hit points left; the shield loses 7 and keeps 43.
TEST_F(DamageTest, ABulletHittingAHarmlessCritterIsUsedUpAndOnlyTheShieldTakesDamage) {
    makePlayer(20.5_fx, 20.5_fx);
    defineAs("enemy_bolt", DefinitionText().set("damagepc", 7).set("isbullet", 1));
    // The shield and the crate have the same hit points and differ only in file name and texture,
    // so their different outcomes rest on which definition was hit.
    define("data/dynamic/shield.txt", DefinitionText::withTexture("shield").set("hitpoints", 50));
    defineAs("crate", DefinitionText().set("hitpoints", 50));
    struct Case {
        const char* target;
        bool hit;
        Fixed left;
    };
    for (const Case& c : std::vector<Case>{{"data/dynamic/shield.txt", true, 43_fx},
                                           {"data/dynamic/crate.txt", true, 50_fx},
                                           {"data/dynamic/player.txt", false, 100_fx}}) {
        SCOPED_TRACE(c.target);
        Critter* bolt = make("enemy_bolt", 40.5_fx, 40.5_fx);
        // The player row uses the existing player, as makePlayer has already spawned him. For him
        // the call returns false and the bolt flies on, although its damagepc is meant to hurt
        // him.
        Critter* target = std::string(c.target) == "data/dynamic/player.txt" ? gPlayer : spawnAt(c.target, 41_fx, 40.5_fx);
        EXPECT_EQ(applyBulletHit(target, bolt), c.hit);
        EXPECT_EQ(bolt->lifeTimer == kLifeExpireNext, c.hit);
        EXPECT_EQ(target->hitpoints, c.left);
    }
}

// The value of auto_key selects the role: 1 opens, 2 is opened, 4 is collected and counted in
// keysHeld. The touches are called directly, so the distance between the critters plays no part.
TEST_F(DamageTest, KeysLocksAndCollectibles) {
    Critter* player = makePlayer(40.5_fx, 40.5_fx);
    defineAs("key", DefinitionText().set("auto_key", 1));
    defineAs("lock", DefinitionText().set("auto_key", 2));
    defineAs("coin", DefinitionText().set("auto_key", 4));
    Critter* coin = make("coin", 41_fx, 40.5_fx);
    applyTouchEffects(coin, player);
    applyTouchEffects(coin, player);  // carried already: counted once
    EXPECT_EQ(player->keysHeld, 1);
    EXPECT_EQ(coin->carrier, player);

    // The reset removes every critter, so the old player pointer is stale and must be replaced
    // before it is used again.
    resetCritterStore();
    player = makePlayer(40.5_fx, 40.5_fx);
    Critter* lock = make("lock", 45_fx, 45_fx);
    applyTouchEffects(lock, player);  // no key: nothing
    EXPECT_EQ(gDoorsShut, 1u);
    Critter* key = make("key", 41_fx, 40.5_fx);
    applyTouchEffects(key, player);
    // Touching the key only puts it into carriedItem; nothing opens until the lock is touched with
    // it in hand.
    ASSERT_EQ(player->carriedItem, key);
    // The same call that did nothing before now opens the doors and spends both key and lock. The
    // lock's spawn tile, not the tile it may have moved to, receives item 602.
    applyTouchEffects(lock, player);
    EXPECT_EQ(gDoorsShut, 0u);
    EXPECT_EQ(key->lifeTimer, kLifeExpireNext);
    EXPECT_EQ(lock->lifeTimer, kLifeExpireNext);
    EXPECT_EQ(gLastUnlockPos.x, lock->myPos.x);
    EXPECT_EQ(world.tile(lock->spawnTileX, lock->spawnTileY).item, 602);
}

// The player's mana is set to zero, so a cast that charged for the spell could not pass. The
// item's PC or NPC key decides who may set it off.
TEST_F(DamageTest, TouchSpellsCastTheirRowForFreeAndUseUpThePickup) {
    Critter* player = makePlayer(40.5_fx, 40.5_fx);
    player->mana = fixedZero;
    defineAs("weapon_pickup", DefinitionText().set("spellEffectOnTouchPC", kSpellRapidFire));
    defineAs("potion", DefinitionText().set("spellEffectOnTouchNPC", kSpellSpreadGun));
    Critter* pickup = make("weapon_pickup", 41_fx, 40.5_fx);
    Critter* potion = make("potion", 42_fx, 40.5_fx);
    Critter* orc = hostile("orc", 43_fx, 40.5_fx);
    // In this test the one who touches comes first and the item second; the keys test passes them
    // the other way round.
    applyTouchEffects(player, potion);  // an NPC's spell: not for the player
    // A refused touch must not spend the item: the potion stays and can still serve the orc
    // further down.
    EXPECT_EQ(potion->lifeTimer, kLifeUnlimited);
    applyTouchEffects(player, pickup);
    EXPECT_EQ(gLastSpellCast, kSpellRapidFire);
    EXPECT_EQ(pickup->lifeTimer, kLifeExpireNext);
    applyTouchEffects(orc, potion);
    EXPECT_EQ(gLastSpellCast, kSpellSpreadGun);
    EXPECT_EQ(potion->lifeTimer, kLifeExpireNext);
}

// A killed spawn gives its place back, and the refill then picks one candidate position, removes
// it from the list and fires the spawn trigger there after a delay.
TEST_F(DamageTest, TheGeneratorRefillsFromItsCandidatesAndItsLastOneOpensEveryDoor) {
    makePlayer(100.5_fx, 100.5_fx);
    defineAs("door", DefinitionText().set("isdoor", 1));
    Critter* door = make("door", 10.5_fx, 10.5_fx);
    gSpawnGenerator = {};
    gSpawnGenerator.bActive = 1;
    gSpawnGenerator.group = 3;
    gSpawnGenerator.limit = 5;
    gSpawnGenerator.spawned = 2;
    gSpawnGenerator.candidateCount = 2;
    gGeneratorCandidates[0] = vec3Set(20_fx, 20_fx, fixedZero);
    gGeneratorCandidates[1] = vec3Set(30_fx, 30_fx, fixedZero);
    // Only this tile matches the generator's group 3, so it is the only one of the two candidates
    // whose trigger can fire.
    world.tile(30, 30).triggerId = 120;
    world.tile(30, 30).triggerGroup = 3;
    world.tile(20, 20).triggerId = 120;
    world.tile(20, 20).triggerGroup = 4;  // another group: not fired
    defineTargetTrigger(
        120, "Spawn", "Spawn, test imp",
        [](uint16_t, uint8_t, int32_t x, int32_t y, Critter* who, int32_t event) {
            gRecordedTileFires.emplace_back(x, y, who, event);
        },
        triggerColour(255, 0, 0));

    defineAs("imp", DefinitionText().set("hitpoints", 5).set("damagepc", 1));
    Critter* imp = make("imp", 60.5_fx, 60.5_fx);
    // These two fields mark the imp as one of the generator's own. They are what makes its death
    // lower spawned from 2 to 1 and start a refill.
    imp->bSpawned = 1;
    imp->group = 3;
    setGameRandScript({1, 700});  // candidate 1, fired after 700 ms
    killCritter(imp, nullptr);
    clearGameRandScript();
    EXPECT_EQ(gSpawnGenerator.spawned, 1);
    EXPECT_EQ(gSpawnGenerator.candidateCount, 1);
    // Taking candidate 1 leaves candidate 0 in place; the entries in use stay packed at the front
    // of the array.
    EXPECT_EQ(gGeneratorCandidates[0], vec3Set(20_fx, 20_fx, fixedZero));
    // The delay is exclusive: with 700 ms drawn, nothing has fired at 700 and the trigger fires at
    // 701.
    tickTimedEvents(700);
    EXPECT_TRUE(gRecordedTileFires.empty());
    tickTimedEvents(1);
    ASSERT_EQ(gRecordedTileFires.size(), 1u);
    // The spawn trigger is handed the player although the imp was killed without a killer. Firing
    // also clears the tile's trigger, so the position cannot be used twice.
    EXPECT_EQ(gRecordedTileFires[0], std::make_tuple(30, 30, gPlayer, 4));
    EXPECT_EQ(world.tile(30, 30).triggerId, 0);
    EXPECT_EQ(gSpawnGenerator.bActive, 1);

    // No script is needed here, since one remaining candidate leaves nothing to choose. Using it
    // up switches the generator off and opens the door, however far away that stands.
    refillSpawnGenerator();  // the last candidate ends the generator
    EXPECT_EQ(gSpawnGenerator.candidateCount, 0);
    EXPECT_EQ(gSpawnGenerator.bActive, 0);
    EXPECT_EQ(door->doorState, 2);
    tickTimedEvents(2001);
    EXPECT_EQ(gRecordedTileFires.size(), 1u);  // (20, 20) is of another group
    // The candidate is gone from the list, yet its tile keeps the trigger: a tile of another group
    // is neither fired nor cleared.
    EXPECT_EQ(world.tile(20, 20).triggerId, 120);
}

}  // namespace

namespace {

using SplatTest = CombatTest;

// The struck critter is passed as the killer of the shot, and the splat is what the shot's death
// leaves behind.
TEST_F(SplatTest, APlayersShotSplatsInTheColourOfItsTextureAndItsWeapon) {
    const char* colours[] = {"red", "org", "blu", "grn", "cyn", "mag", "yel", "wht"};
    // All eight colours are defined so that a wrong choice shows up as a wrong name. A diameter of
    // 1.0 makes the splat's scale readable as its size.
    for (const char* c : colours) {
        const std::string file = std::string("data/dynamic/energy_splat_01_") + c + "_01.txt";
        define(file, DefinitionText::withTexture("splat").set("diameter", 1.0).set("hasrandomrotation", 0));
    }
    struct Case {
        const char* what;
        const char* file;     // the shot's definition
        const char* texture;  // its lower animation's
        int weaponType;
        bool killed;          // by a hostile, else without a killer
        bool killerInvulnerable;
        const char* colour;   // of the splat made
        double size;          // its scale: the splat definition's diameter is 1.0
    };
    // The texture decides first: fire gives org, frost gives blu, and the buffed fire doubles the
    // size. The normal texture leaves the colour to the weapon, so type 4 turns it red. An
    // invulnerable target or a missing killer overrides the fire colour with white.
    const std::vector<Case> cases = {
        {"fire", "data/dynamic/shot_a.txt", "bullet_fire", 0, true, false, "org", 1.0},
        {"fire, buffed", "data/dynamic/shot_b.txt", "bullet_fire_buff", 0, true, false, "org", 2.0},
        {"frost", "data/dynamic/shot_c.txt", "bullet_frost", 0, true, false, "blu", 1.0},
        {"rapid fire's red bolt", "data/dynamic/shot_d.txt", "bullet_r", 0, true, false, "red", 10.0},
        {"normal shot of the laser is red", "data/dynamic/shot_e.txt", "bullet_normal", 4, true, false, "red", 1.0},
        {"bolt weapon: the blue bolt's own splat", "data/dynamic/bolt_b.txt", "bullet_normal", 1, true, false, "blu",
         10.0},
        {"an invulnerable target: white", "data/dynamic/shot_f.txt", "bullet_fire", 0, true, true, "wht", 1.0},
        {"no killer: white at twice the size", "data/dynamic/shot_g.txt", "bullet_fire", 0, false, false, "wht", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetCritterStore();
        Critter* player = makePlayer(20.5_fx, 20.5_fx);
        // The weapon is read from the player who fired, which is why firedBy must be set before
        // the shot is killed.
        player->weaponType = c.weaponType;
        define(c.file, DefinitionText::withTexture(c.texture).set("isbullet", 1).set("damagenpc", 5).set("diameter", 0.5));
        Critter* shot = spawnAt(c.file, 40.5_fx, 40.5_fx);
        shot->firedBy = player;
        Critter* orc = hostile("orc", 41_fx, 40.5_fx);
        orc->bInvulnerable = c.killerInvulnerable ? 1 : 0;
        setGameRandScript({0});  // the first of the three splat files
        killCritter(shot, c.killed ? orc : nullptr);
        clearGameRandScript();
        const std::string expected = std::string("data/dynamic/energy_splat_01_") + c.colour + "_01.txt";
        Critter* splat = nullptr;
        // The store was emptied at the start of the row, so a splat found here can only come from
        // this shot.
        for (Critter* o = gLiveCritterList; o; o = o->next)
            if (std::string(o->def->name).find("energy_splat") != std::string::npos) splat = o;
        ASSERT_NE(splat, nullptr);
        EXPECT_EQ(splat->def->name, expected);
        EXPECT_NEAR(toDouble(splat->lowerLayer.scale.x), c.size, 0.001);
    }
}

// A blow is head on when the attacker faces exactly opposite to the shield, that is, when the two
// headings differ by pi. It is blocked while the deviation from that stays within an arc ending
// between 0.94 and 0.95 radians on the side tested.
TEST_F(SplatTest, AForwardShieldTurnsAwayBlowsFromTheFront) {
    makePlayer(20.5_fx, 20.5_fx);
    const Fixed pi = 3.14159265_fx;
    struct Case {
        const char* what;
        Fixed shieldHeading;  // the shielded critter's drawn facing
        Fixed blowFacing;     // the attacker's facing
        bool blocked;
    };
    // Headings must be compared as angles on a circle. 6.2 is about 0.08 short of a full turn, so
    // against a blow at pi + 0.1 the real deviation is about 0.18; plain subtraction would give
    // about 6.1 and let the blow through.
    const std::vector<Case> cases = {
        {"head on", fixedZero, pi, true},
        {"just inside the arc", fixedZero, pi + 0.94_fx, true},
        {"just outside the arc", fixedZero, pi + 0.95_fx, false},
        {"from behind", fixedZero, fixedZero, false},
        {"headings beyond a turn are brought back", 2_fx * pi + 0.5_fx, pi + 0.5_fx, true},
        {"either side of heading 0", 6.2_fx, pi + 0.1_fx, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetCritterStore();
        makePlayer(20.5_fx, 20.5_fx);
        Critter* knight = hostile("knight", 40.5_fx, 40.5_fx, 50, 5, DefinitionText().set("forwardShield", 1));
        defineAs("spear", DefinitionText().set("damagenpc", 10));
        Critter* spear = make("spear", 41_fx, 40.5_fx);
        // The shield follows the heading of the drawn lower layer, while the blow uses the
        // attacker's facing; setting the knight's facing would not turn its shield.
        knight->lowerLayer.heading = c.shieldHeading;
        spear->facing = c.blowFacing;
        // The victim comes first here, the reverse of damageCritter, which takes the attacker
        // first. An unblocked spear takes 10 and leaves 40, so exactly 50 means blocked.
        applyContactDamage(knight, spear);
        EXPECT_EQ(knight->hitpoints == 50_fx, c.blocked);
    }
}

}  // namespace
