// Fred209's blow and volleys, Big Mother's spit and leaves, and the generators that heal her.
#include <gtest/gtest.h>

#include <cmath>

#include "critters/boss_behaviours.h"
#include "critters/boss_fred_mother.h"
#include "critters/boss_noggin.h"
#include "critters/boss_pervis.h"
#include "critters/boss_red_queen.h"
#include "critters/boss_santa.h"
#include "critters/death_handlers.h"
#include "engine/lighting.h"
#include "tests/critters/boss_fixture.h"

namespace {

// Every test gets a player at (100, 100) and a Fred definition. The AI functions and animation
// callbacks are called directly rather than through a game loop, so a test chooses each tick.
// Delayed shots appear only when runTimed advances the clock, and shots() reads them back. Light
// flashes are global state, so they are cleared at both ends of a test.
class FredMotherTest : public BossTest {
protected:
    void SetUp() override {
        BossTest::SetUp();
        clearLightFlashes();
        player = makePlayer(100_fx, 100_fx);
        fredDef = makeDef("data/dynamic/PlanetX/fred209.txt");
        fredDef->reloadtime = 50;
        fredDef->movespeed = 3_fx;
        fredDef->effectForce = 2_fx;
        fredDef->bulletlife = 800;
        fredDef->missile = const_cast<char*>("data/dynamic/PlanetX/fred_bullet.txt");
        addAnimation(fredDef, "melee");
        addAnimation(fredDef, "fire");
    }
    void TearDown() override {
        clearLightFlashes();
        BossTest::TearDown();
    }
    // Places Fred without running any AI. The speed of 3 is what the tests expect back once a blow
    // is over.
    Critter* fredAt(Fixed x, Fixed y) {
        Critter* f = make(fredDef, x, y);
        resetLowerAnimation(f);
        f->bulletSpeed = 14_fx;
        f->moveSpeed = 3_fx;
        return f;
    }
    Critter* player = nullptr;
    CritterDef* fredDef = nullptr;
};

TEST_F(FredMotherTest, FredStrikesOnlyWithinReachAndWalksOnWhenDone) {
    struct Case {
        float distance;
        bool strikes;
    };
    // 1.5 is exact in binary, so the first two cases straddle the edge of his reach: 1.5 still
    // strikes, 1.51 does not.
    for (const Case& c : std::vector<Case>{{1.5f, true}, {1.51f, false}, {0.5f, true}}) {
        SCOPED_TRACE(c.distance);
        Critter* f = fredAt(100_fx + fixedFromFloat(c.distance), 100_fx);
        // Three ticks of 25 add up to 75, past the reload time of 50; two would only reach it,
        // which does not yet start an attack.
        for (int i = 0; i < 3; ++i) ai_1_fred209(f, 25);
        EXPECT_EQ(f->aiState[79], c.strikes ? 1 : 0);
        EXPECT_EQ(f->onLowerAnimEvent == fredMeleeHit, c.strikes);
        EXPECT_EQ(f->moveSpeed, c.strikes ? fixedZero : 3_fx);
        if (c.strikes) {
            // Clearing bBusy by hand plays the part of the melee animation ending. The next tick
            // then drops the blow's state, gives back the walking speed and leaves the timer at 0.
            f->bBusy = 0;
            ai_1_fred209(f, 25);
            EXPECT_EQ(f->aiState[79], 0);
            EXPECT_EQ(f->moveSpeed, 3_fx);
            EXPECT_EQ(f->attackTimer, 0);
        }
        destroyCritter(f);
    }

    // The blow pushes the player away and does 10 damage, only within 1.5.
    Critter* f = fredAt(101_fx, 100_fx);
    // Starts from rest so that the sign of the velocity afterwards comes from this push alone.
    player->velocity = {};
    fredMeleeHit(f);
    EXPECT_EQ(lostHitpoints(player), 10_fx);
    EXPECT_LT(fx(player->velocity.x), 0.0f) << "pushed along -x, away from Fred";
    runTimed(600);  // past the hit's flash, when the player can be hurt again
    setCritterPositionXY(f, 102_fx, 100_fx);
    fredMeleeHit(f);
    // lostHitpoints counts from the maximum, so an unchanged total of 10 means the second blow,
    // from 2 away, took nothing.
    EXPECT_EQ(lostHitpoints(player), 10_fx);
}

TEST_F(FredMotherTest, FredVolleyFiresFourShotsPerMuzzleAndStopsWhenFredIsGone) {
    Critter* f = fredAt(105_fx, 100_fx);
    for (int i = 0; i < 3; ++i) ai_2_fred209(f, 25);
    EXPECT_EQ(f->onLowerAnimEvent, fredVolley);
    EXPECT_EQ(f->aiState[80], 1);

    f->aim = fixedZero;
    // Taken before the volley, because its first pair is fired at once and is seen by runTimed
    // before the clock moves, giving a time of 0.
    const int32_t start = gGameClock;
    setGameRandScript(std::vector<int>(60, 2));  // no jitter, whatever else draws
    fredVolley(f);
    runTimed(300);
    ASSERT_EQ(shots().size(), 8u);
    // With aim at 0 the two muzzles lie 0.88 from Fred's centre: the first at angle pi, so (-0.88,
    // 0), the second at -3pi/2, so (0, 0.88). runTimed moves no critters, so later shots are still
    // at their muzzle when seen.
    const float m1x = 0.88f * std::cos(3.14159265f), m1y = 0.88f * std::sin(3.14159265f);
    const float m2x = 0.88f * std::cos(-4.712389f), m2y = 0.88f * std::sin(-4.712389f);
    std::vector<int32_t> times;
    for (const BossShot& s : shots()) {
        const bool first = std::fabs(fx(s.offsetX) - m1x) < 0.002f && std::fabs(fx(s.offsetY) - m1y) < 0.002f;
        const bool second = std::fabs(fx(s.offsetX) - m2x) < 0.002f && std::fabs(fx(s.offsetY) - m2y) < 0.002f;
        EXPECT_TRUE(first || second);
        EXPECT_EQ(s.file, lowerCased("data/dynamic/PlanetX/fred_bullet.txt"));
        EXPECT_EQ(s.heading, fixedZero);
        times.push_back(s.clock - start);
    }
    // The pairs are 75 ms apart. Those due at 75, 150 and 225 are seen one 5 ms step later, at 80,
    // 155 and 230.
    EXPECT_EQ(times, (std::vector<int32_t>{0, 0, 80, 80, 155, 155, 230, 230}));

    forgetShots();
    fredVolley(f);
    // 100 ms lets the pair at 80 out but stops short of the one at 155, so Fred is destroyed with
    // half his volley still pending.
    runTimed(100);
    destroyCritter(f);
    runTimed(300);
    EXPECT_EQ(shots().size(), 4u) << "two now, two at 75 ms, none after Fred went";
}

TEST_F(FredMotherTest, BigMotherSpitsThreeTimesInFiveAndOtherwiseThrowsLeaves) {
    CritterDef* motherDef = makeDef("data/dynamic/PlanetX/bigmother.txt");
    motherDef->reloadtime = 25;
    addAnimation(motherDef, "fire");
    addAnimation(motherDef, "throw");
    struct Case {
        int roll;
        AnimEventCallback callback;
    };
    // The roll counts modulo 5: remainders 0 to 2 spit, 3 and 4 throw leaves. So 7 gives 2 and
    // spits, while 9 gives 4 and throws.
    for (const Case& c : std::vector<Case>{{0, motherSpit}, {2, motherSpit}, {3, motherLeaves}, {9, motherLeaves},
                                           {7, motherSpit}}) {
        SCOPED_TRACE(c.roll);
        Critter* m = make(motherDef, 100_fx, 105_fx);
        resetLowerAnimation(m);
        // The choice uses the second number; the 100 goes to an earlier draw. Were it used for the
        // choice, its remainder of 0 would make every case spit.
        setGameRandScript({100, c.roll});
        ai_bigmotherattack(m, 25);
        EXPECT_EQ(m->onLowerAnimEvent, nullptr);
        ai_bigmotherattack(m, 25);
        EXPECT_EQ(m->onLowerAnimEvent, c.callback);
        EXPECT_EQ(m->attackTimer, 0);
        destroyCritter(m);
    }

    Critter* m = make(motherDef, 100_fx, 105_fx);
    m->facing = fixedZero;
    motherSpit(m);
    runTimed(260);
    ASSERT_EQ(shots().size(), 7u);
    // Shots are sorted by heading only within one look, so the four of the first volley stay ahead
    // of the three of the second, whose headings fall in the gaps between them.
    const float spit[7] = {0.6f, 0.2f, -0.2f, -0.6f, 0.4f, 0.0f, -0.4f};  // each volley by heading
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(fx(shots()[i].heading), spit[i], 0.001f);
        EXPECT_EQ(shots()[i].file, lowerCased(kMotherSpitFile));
        EXPECT_EQ(shots()[i].offsetX, 0.02_fx);
        EXPECT_NEAR(fx(shots()[i].speed), fx(i < 4 ? 30_fx : 27_fx), 0.01f);
        EXPECT_EQ(shots()[i].lifeMs, i < 4 ? 5000 : 6000);
    }
    forgetShots();
    motherLeaves(m);
    ASSERT_EQ(shots().size(), 4u);
    // All four leaves leave at once, without runTimed, at 3pi/2, 5pi/4, 3pi/4 and pi/4 with her
    // facing at 0.
    const float leaves[4] = {4.712389f, 3.9269908f, 2.3561945f, 0.7853982f};  // by heading
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(fx(shots()[i].heading), leaves[i], 0.002f);
        EXPECT_EQ(shots()[i].file, lowerCased(kMotherLeafFile));
        EXPECT_EQ(shots()[i].lifeMs, 10000);
    }
}

TEST_F(FredMotherTest, GeneratorsFindTheirMotherHealHerUpToHerMaximumAndSpareADyingOne) {
    CritterDef* genDef = makeDef("data/dynamic/PlanetX/bm_healthgen.txt");
    genDef->reloadtime = 50;
    genDef->flash_R = 10_fx;
    genDef->flash_G = 200_fx;
    genDef->flash_B = 30_fx;
    Critter* gen = make(genDef, 110_fx, 100_fx);

    // Before Big Mother exists it pulses without healing and keeps looking.
    for (int i = 0; i < 3; ++i) ai_motherBeacon(gen, 25);
    EXPECT_EQ(gen->owner, nullptr);
    EXPECT_TRUE(shots().empty());
    // The timer back at 0 shows that a pulse did come due, so the missing shot is not just a
    // matter of too few ticks.
    EXPECT_EQ(gen->attackTimer, 0);

    CritterDef* motherDef = makeDef("data/dynamic/PlanetX/bigmother.txt");
    motherDef->hitpoints = 100;
    // makeDef gives no range attack, which is how the dying mother looks further down; the living
    // one needs an attack to differ from her.
    motherDef->ai_range_attack = 81;
    Critter* mother = make(motherDef, 110_fx, 105_fx);
    mother->hitpoints = 50_fx;
    for (int i = 0; i < 3; ++i) ai_motherBeacon(gen, 25);
    EXPECT_EQ(gen->owner, mother);
    // The same three ticks find her and give one pulse, worth 16 points: 50 becomes 66. From 95 it
    // would reach 111, hence the cap tested next.
    EXPECT_EQ(mother->hitpoints, 66_fx);
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_EQ(shots()[0].file, lowerCased(kHealthGenBulletFile));
    EXPECT_NEAR(fx(shots()[0].speed), fx(15_fx), 0.01f);
    EXPECT_EQ(shots()[0].lifeMs, 1000);
    // heading -pi/4 - atan2(dx, dy) sends a shot along (dx, dy): here straight along +y.
    EXPECT_NEAR(fx(shots()[0].heading), -0.7853982f, 0.002f);

    mother->hitpoints = 95_fx;
    for (int i = 0; i < 3; ++i) ai_motherBeacon(gen, 25);
    EXPECT_EQ(mother->hitpoints, 100_fx) << "capped at her maximum";

    // Destroying the generator costs her 30 percent.
    BMGenDeathHandler(gen, 0);
    // The handler is called directly and the generator stays in play, so it can pulse again below.
    EXPECT_NEAR(fx(mother->hitpoints), 70.0f, 0.001f);

    // A dying mother (killed: no attacks, 10000 points) is not healed back to life.
    mother->hitpoints = 10000_fx;
    mother->rangeAttackAi = kAiNoAttack;
    mother->moveAi = kAiNoMove;
    for (int i = 0; i < 3; ++i) ai_motherBeacon(gen, 25);
    EXPECT_EQ(mother->hitpoints, 10000_fx);
}

}  // namespace

namespace {

// Every boss behaviour and callback runs without a player and without a crash.
TEST_F(FredMotherTest, EveryBossBehaviourRunsWithoutAPlayer) {
    CritterDef* any = makeDef("data/dynamic/anyboss.txt");
    any->hitpoints = 100;
    any->reloadtime = 10;
    // One definition stands in for every boss, so it carries the animation names of them all.
    for (const char* a : {"tele", "spawn", "fire", "melee", "throw", "trans", "throwOneHand", "throwRapid",
                          "mushEat", "mushThrow", "spawnUp", "throwOverHand", "egg"})
        addAnimation(any, a);
    Critter* owner = make(any, 50_fx, 50_fx);
    Critter* c = make(any, 52_fx, 50_fx);
    c->owner = owner;
    c->companion = owner;
    // The player made in SetUp is still in the critter list; only the global pointer is gone.
    gPlayer = nullptr;
    const AiId ids[] = {28, 34, 35, 36, 37, 38, 39, 40, 43, 44, 45, 46, 47, 48, 49, 50, 51,
                        78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 92, 98};
    for (int round = 0; round < 8; ++round) {
        for (AiId id : ids) {
            // Hitpoints are set again before each behaviour, so damage from one does not carry
            // into the next. They fall from 90 in the first round to 20 in the last, taking
            // health-dependent branches through several levels.
            c->hitpoints = fixedFromInt(90 - round * 10);
            // Steps the owner's state through 0 to 6, and back to 0 in the eighth round.
            owner->aiState[92] = static_cast<uint8_t>(round % 7);
            dispatchAI(c, id);
            resetLowerAnimation(c);
        }
        runTimed(250);
    }
    for (AnimEventCallback cb : {fredMeleeHit, fredVolley, motherSpit, motherLeaves, pervisReappear, pervisBlink,
                                 pervisRetreatTo100, rqMushBlast, rqCardThrowFast, rqCardThrowSlow, rqCardBarrage,
                                 rqMushEatDone, santaFists, santaRightFist, santaRocketSalvo, tentacleBoltRing,
                                 nogginEggSalvo, nogginDrainRing, nogginSpreadTripleA})
        cb(c);
    // Lets the delayed parts of the callbacks run as well, still without a player.
    runTimed(1000);
    SUCCEED();
}

}  // namespace
