// Status effects: timers counting down and ending once, the stats they restore, effect critters
// following their host and dying with their timer, contagion that never restarts a running timer,
// and the auras' reach.
#include "tests/critters/damage_fixture.h"

#include <cmath>

namespace {

using StatusEffectsTest = CombatTest;

// Drives status effects by writing or spreading timers and then calling tickCritterSpellTimers
// with a frame length. Each critter keeps its timers in spellTimers, indexed by effect row, and a
// tick handles the critter it is given, so an attached effect is ticked itself and acts on its
// host from there. attachTimedEffect and applyTouchEffects start timers and create effect
// critters, whose definitions have to be registered first. Flash particles are the exception: they
// repeat through timed events, not through the tick.
TEST_F(StatusEffectsTest, TimersEndInTheFrameTheyRunOutAndRestoreTheirStatsOnce) {
    struct Case {
        const char* what;
        int row;
        int16_t start;
        int frameMs;
        int framesUntilRestored;
    };
    // 100 ms in frames of 33 leaves 1 ms after the third, so a fourth is needed. 66 ms reaches
    // exactly 0 in the second frame and ends there, without waiting for another.
    const std::vector<Case> cases = {
        {"1 ms wet in a 33 ms frame", kWetRow, 1, 33, 1},
        {"frozen for 100 ms", kFrozenRow, 100, 33, 4},
        {"electrified for exactly two frames", kElectrifiedRow, 66, 33, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the store, so critter pointers from the previous case must not be used after
        // this.
        resetCritterStore();
        Critter* orc = hostile("orc", 50.5_fx, 50.5_fx, 50, 10,
                               DefinitionText().set("movespeed", 2.0).set("rate_of_turning", 3.0).set("friction", 0.5));
        orc->spellTimers[c.row] = c.start;
        // Zero differs from the definition's 2.0, 3.0 and 0.5, so a stat that was not restored
        // shows up below.
        orc->moveSpeed = fixedZero;
        orc->turnRate = fixedZero;
        orc->friction = fixedZero;
        int frames = 0;
        // The limit of 100 frames keeps a timer that never falls from hanging the test.
        while (orc->spellTimers[c.row] > 0 && frames < 100) {
            tickCritterSpellTimers(orc, c.frameMs);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesUntilRestored);
        EXPECT_EQ(orc->spellTimers[c.row], 0);
        // Being wet gives back the friction; the other two rows give back the speed and the turn
        // rate.
        if (c.row == kWetRow) {
            EXPECT_EQ(orc->friction, orc->def->friction);
        } else {
            EXPECT_EQ(orc->moveSpeed, orc->def->movespeed);
            EXPECT_EQ(orc->turnRate, orc->def->rate_of_turning);
        }
        // Reported once: a later frame leaves the stats as they are set now.
        orc->moveSpeed = 7_fx;
        orc->friction = 7_fx;
        tickCritterSpellTimers(orc, c.frameMs);
        EXPECT_EQ(orc->moveSpeed, 7_fx);
        EXPECT_EQ(orc->friction, 7_fx);
    }
}

TEST_F(StatusEffectsTest, AnEffectFollowsItsHostFadesAndDiesWithItsTimer) {
    makePlayer(20.5_fx, 20.5_fx);
    Critter* orc = hostile("orc", 50.5_fx, 50.5_fx, 50);
    define(kOnFireEffect, DefinitionText::withTexture("flames").set("ispersistentaoe", 1).set("diameter", 1.0));
    // Starts the host's timer and returns the new effect critter. The checks below tick only that
    // critter, never the host.
    Critter* fire = attachTimedEffect(orc, kBurningRow, 2500, orc->diameter, kOnFireEffect);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->attachedTo, orc);
    EXPECT_EQ(orc->spellTimers[kBurningRow], 2500);

    // The host moves after the effect was attached, so the effect has to pick up the new position
    // in its own tick.
    setCritterPosition(orc, vec3Set(52.5_fx, 51.5_fx, fixedZero));
    tickCritterSpellTimers(fire, 100);
    EXPECT_EQ(fire->myPos.x, 52.5_fx);
    EXPECT_EQ(fire->myPos.y, 51.5_fx);
    // 0.0001 in 16.16 is 7 / 65536.
    EXPECT_NEAR(toDouble(fire->lowerLayer.alpha), std::sqrt(2400 * 7 / 65536.0), 0.001);
    // Burning hurts the host by 0.1 a frame.
    EXPECT_NEAR(toDouble(orc->hitpoints), 49.9, 0.001);

    // Together with the earlier 100 ms this uses up the full 2500, so the effect lets go of its
    // host, turns invisible and gets a limited life.
    tickCritterSpellTimers(fire, 2400);
    EXPECT_EQ(fire->attachedTo, nullptr);
    EXPECT_EQ(fire->lowerLayer.alpha, fixedZero);
    EXPECT_NE(fire->lifeTimer, kLifeUnlimited);  // dying
}

TEST_F(StatusEffectsTest, ABurningEffectOnThePlayerDoesNotHurtThePlayer) {
    Critter* player = makePlayer();
    define(kOnFireEffect, DefinitionText::withTexture("flames").set("ispersistentaoe", 1));
    Critter* fire = attachTimedEffect(player, kBurningRow, 1000, player->diameter, kOnFireEffect);
    ASSERT_NE(fire, nullptr);
    // Five frames take 165 of the 1000 ms, so the effect burns throughout; on an orc they would
    // cost 0.5 hit points.
    for (int i = 0; i < 5; ++i) tickCritterSpellTimers(fire, 33);
    EXPECT_EQ(player->hitpoints, 100_fx);
}

TEST_F(StatusEffectsTest, ContagionNeverRestartsARunningTimer) {
    makePlayer(20.5_fx, 20.5_fx);
    define(kOnIceEffect, DefinitionText::withTexture("ice").set("ispersistentaoe", 1));
    Critter* orc = hostile("orc", 50.5_fx, 50.5_fx, 50, 10, DefinitionText().set("movespeed", 2.0));
    defineAs("frost_shot", DefinitionText().set("damagenpc", 5).set("isbullet", 1));
    Critter* shot = make("frost_shot", 51_fx, 50.5_fx);
    // The shot carries the effect in its own timer. The 2000 only marks it as frozen: the orc gets
    // 5000, not the time the shot has left.
    shot->spellTimers[kFrozenRow] = 2000;

    applyTouchEffects(orc, shot);
    EXPECT_EQ(orc->spellTimers[kFrozenRow], 5000);
    // Multiplied in fixed point like the game's own values, so the comparison can be exact.
    EXPECT_EQ(orc->moveSpeed, orc->def->movespeed * 0.2_fx);
    EXPECT_EQ(countLive(kOnIceEffect), 1);

    // Lowered by hand so that a restart to 5000 would be visible. The second touch must also leave
    // the single ice effect alone.
    orc->spellTimers[kFrozenRow] = 1000;
    applyTouchEffects(orc, shot);
    EXPECT_EQ(orc->spellTimers[kFrozenRow], 1000);
    EXPECT_EQ(countLive(kOnIceEffect), 1);

    // A shot that hurts the player spreads nothing.
    defineAs("enemy_frost", DefinitionText().set("damagepc", 5).set("isbullet", 1));
    Critter* enemyShot = make("enemy_frost", 52_fx, 50.5_fx);
    enemyShot->spellTimers[kWetRow] = 2000;
    applyTouchEffects(orc, enemyShot);
    EXPECT_EQ(orc->spellTimers[kWetRow], 0);
}

TEST_F(StatusEffectsTest, TheFireAuraBurnsHostilesNearThePlayerOnly) {
    Critter* player = makePlayer(50.5_fx, 50.5_fx);
    player->spellTimers[kFireAuraRow] = 1000;
    define(kOnFireEffect, DefinitionText::withTexture("flames").set("ispersistentaoe", 1));
    struct Case {
        const char* what;
        Fixed dx;
        DefinitionText keys;
        bool burns;
    };
    // The reach is compared by squares: 2.4 squared is 5.76 and inside 6, 2.5 squared is 6.25 and
    // outside. Within reach, a target burns only if it hurts the player and does not hurt
    // critters.
    const std::vector<Case> cases = {
        {"hostile within sqrt 6", 2.4_fx, DefinitionText().set("damagepc", 5), true},
        {"hostile beyond sqrt 6", 2.5_fx, DefinitionText().set("damagepc", 5), false},
        {"harmless", 1_fx, DefinitionText(), false},
        {"hurts critters", 1_fx, DefinitionText().set("damagepc", 5).set("damagenpc", 5), false},
    };
    std::vector<Critter*> targets;
    // All targets must be in play before the single tick below, which settles every case at once.
    for (size_t i = 0; i < cases.size(); ++i) {
        defineAs("target" + std::to_string(i), DefinitionText().set("hitpoints", 50).line(cases[i].keys.text()));
        targets.push_back(make("target" + std::to_string(i), 50.5_fx + cases[i].dx, 50.5_fx + fixedFromInt(0)));
    }
    tickCritterSpellTimers(player, 40);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // Compared as a bool, so the cases that must not burn are checked by the same line.
        EXPECT_EQ(targets[i]->spellTimers[kBurningRow] == 3000, cases[i].burns);
        EXPECT_EQ(targets[i]->hitpoints < 50_fx, cases[i].burns);
    }
    // One hostile qualifies, so one flame effect exists.
    EXPECT_EQ(countLive(kOnFireEffect), 1);
    EXPECT_EQ(player->spellTimers[kFireAuraRow], 960);
}

TEST_F(StatusEffectsTest, RegenerationHealsUpToTheDefinitionsValues) {
    Critter* player = makePlayer();
    player->spellTimers[kRegenerationRow] = 100;
    player->hitpoints = 99.9_fx;
    player->mana = 10_fx;
    tickCritterSpellTimers(player, 33);
    // The gain would pass the maximum, so health stops at the definition's 100; mana is far from
    // its limit and shows the plain 0.2 a frame.
    EXPECT_EQ(player->hitpoints, 100_fx);
    EXPECT_EQ(player->mana, 10.2_fx);
}

TEST_F(StatusEffectsTest, FlashParticlesRepeatEveryTenMillisecondsWhileTheCritterLives) {
    Critter* orc = hostile("orc", 50.5_fx, 50.5_fx, 50);
    orc->def->flash_R = 255_fx;
    auto count = [] {
        int n = 0;
        for (LightFlash* f = gParticleList; f; f = f->next) ++n;
        return n;
    };
    // Fixes the random sequence, so the particle counts are the same on every run.
    gameSrand(7);
    emitFlashParticles(orc, 4_fx, 0);
    const int first = count();
    // 11 ms is just past the ten millisecond repeat.
    tickTimedEvents(11);
    tickTimedEvents(11);
    EXPECT_GT(count(), first);
    // Drops the events that refer to the orc; the 50 ms afterwards would otherwise have room for
    // several repeats.
    forgetTimedEventObject(orc);
    const int stopped = count();
    tickTimedEvents(50);
    EXPECT_EQ(count(), stopped);
}

TEST_F(StatusEffectsTest, TheShieldOrbitsInFrontOfItsOwnersAimAndIsNotCountedDown) {
    Critter* player = makePlayer(50.5_fx, 50.5_fx);
    defineAs("shield_orb", DefinitionText().set("ispersistentaoe", 1));
    Critter* orb = make("shield_orb", 52.5_fx, 52.5_fx);
    orb->owner = player;
    // A single millisecond would run out in the first 33 ms tick if this row were counted down
    // like the others.
    orb->spellTimers[kShieldRow] = 1;
    for (const Fixed aim : {fixedZero, 1.5_fx, -2_fx}) {
        SCOPED_TRACE(toDouble(aim));
        player->upperLayer.heading = aim;
        tickCritterSpellTimers(orb, 33);
        EXPECT_EQ(orb->spellTimers[kShieldRow], 1);
        // The orb is placed from its owner's position on each tick, at 0.33 and an angle of 2.356
        // from the aim. For aim 0 that is about (50.267, 50.733), wherever the orb stood before.
        EXPECT_NEAR(toDouble(orb->myPos.x), 50.5 + 0.33 * std::cos(toDouble(aim) + 2.356), 0.002);
        EXPECT_NEAR(toDouble(orb->myPos.y), 50.5 + 0.33 * std::sin(toDouble(aim) + 2.356), 0.002);
        EXPECT_EQ(orb->facing, aim);
        EXPECT_EQ(orb->lowerLayer.heading, aim);
    }
}

TEST_F(StatusEffectsTest, MissileTrailsPuffEveryFourthFrameUnlessDetailIsFading) {
    defineAs("puff", DefinitionText().set("diameter", 1.0));
    define("data/dynamic/blood_green_impact.txt", DefinitionText::withTexture("green"));
    define("data/dynamic/blood_red_impact.txt", DefinitionText::withTexture("red"));
    struct Case {
        const char* what;
        const char* trail;
        Fixed detailFade;
        int puffs, green, red;  // over eight frames
    };
    // Eight frames hold two full rounds of four, hence two puffs. The festive trail leaves two
    // green and two red in the same time, and any fading of detail suppresses trails altogether.
    const std::vector<Case> cases = {
        {"a plain trail", "data/dynamic/puff.txt", fixedZero, 2, 0, 0},
        {"the festive trail alternates", "data/dynamic/xmas.txt", fixedZero, 0, 2, 2},
        {"detail fading", "data/dynamic/puff.txt", 0.5_fx, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the critters, so each count starts at zero; the definitions registered before the
        // loop are still found afterwards.
        resetCritterStore();
        gDetailFade = c.detailFade;
        defineAs("rocket", DefinitionText().set("animMissileTrail", c.trail).set("hasmissiletrail", 1));
        Critter* rocket = make("rocket", 50.5_fx, 50.5_fx);
        rocket->bMissileTrail = 1;
        for (int frame = 0; frame < 8; ++frame) tickCritterSpellTimers(rocket, 33);
        EXPECT_EQ(countLive("data/dynamic/puff.txt"), c.puffs);
        EXPECT_EQ(countLive("data/dynamic/blood_green_impact.txt"), c.green);
        EXPECT_EQ(countLive("data/dynamic/blood_red_impact.txt"), c.red);
        EXPECT_EQ(rocket->trailCounter, 0u);
    }
    // A global, put back so that later tests get their trails.
    gDetailFade = fixedZero;
}

}  // namespace
