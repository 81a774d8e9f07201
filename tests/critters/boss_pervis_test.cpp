// Pervis: the hit-point stages and their retreats, regeneration, blinks around the player and the
// furniture it throws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "critters/boss_behaviours.h"
#include "critters/boss_pervis.h"
#include "tests/critters/boss_fixture.h"

namespace {

// Fixture for the Pervis tests. The stage lives in the global gPervisStage and not in the critter,
// so it outlasts any one Pervis and has to be set or cleared around each test.
class PervisTest : public BossTest {
protected:
    void SetUp() override {
        BossTest::SetUp();
        gPervisStage = 0;
        def = makeDef("data/dynamic/pervis.txt");
        // As the maximum is 100, the hit points given to pervisAt are percentages.
        def->hitpoints = 100;
        def->moveWhenClose = 3_fx;
        def->moveWhenFar = 6_fx;
        def->moveDelay = 100;
        def->diameter = 1.5_fx;
        // Hiding replaces both attack AIs and reappearing must bring this 78 back, which the
        // reappearance test checks.
        def->ai_close_attack = 78;
        def->ai_range_attack = 78;
        // The callbacks under test hang on these animations. A definition without them starts
        // nothing, as the "bare" one below shows.
        for (const char* a : {"tele", "spawn", "fire"}) addAnimation(def, a);
    }
    // Clears the global stage again so that a test's last value does not reach whatever runs next.
    void TearDown() override {
        gPervisStage = 0;
        BossTest::TearDown();
    }
    Critter* pervisAt(Fixed x, Fixed y, Fixed hp) {
        Critter* c = make(def, x, y);
        resetLowerAnimation(c);
        c->hitpoints = hp;
        return c;
    }
    CritterDef* def = nullptr;
};

// The limits fall by 20 percent a stage: 80, 60, 40 and 20 for stages 0 to 3, and stage 4 has none
// left. Only the current stage's limit is looked at, so a drop to 35 in stage 0 moves to stage 1
// and no further.
TEST_F(PervisTest, EachStageRetreatsOnceAndOnlyAfterThePreviousOne) {
    struct Case {
        int32_t stage;
        float hp;
        int32_t stageAfter;
        AnimEventCallback retreat;  // null: none
    };
    const std::vector<Case> cases = {
        {0, 85, 0, nullptr},
        {0, 80, 0, nullptr},  // not below 80 percent
        {0, 79.9f, 1, pervisRetreatTo100},
        {0, 35, 1, pervisRetreatTo100},  // a big hit starts the first retreat only
        {1, 59, 2, pervisRetreatTo80},
        {1, 61, 1, nullptr},
        {2, 39, 3, pervisRetreatTo60},
        {3, 19, 4, pervisRetreatTo40},
        {4, 1, 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " hp " << c.hp);
        gPervisStage = c.stage;
        Critter* p = pervisAt(20_fx, 20_fx, fixedFromFloat(c.hp));
        // A nonzero start separates the outcomes: a retreat clears the timer to 0, while a plain
        // decision makes it 40 + 25 = 65.
        p->moveTimer = 40;
        ai_pervismove(p, 25);  // no player: no blink
        EXPECT_EQ(gPervisStage, c.stageAfter);
        EXPECT_EQ(p->onLowerAnimEvent, c.retreat);
        EXPECT_EQ(p->moveTimer, c.retreat ? 0 : 65);
        destroyCritter(p);
    }
    // Without a "tele" animation the stage still advances.
    gPervisStage = 0;
    CritterDef* bare = makeDef("data/dynamic/pervis_bare.txt");
    bare->hitpoints = 100;
    Critter* p = make(bare, 20_fx, 20_fx);
    // Ten percent is below all four limits, yet one call still moves the stage by a single step.
    p->hitpoints = 10_fx;
    ai_pervismove(p, 25);
    EXPECT_EQ(gPervisStage, 1);
}

TEST_F(PervisTest, RetreatHidesBlastsAndRegeneratesToTheStageShare) {
    makePlayer(30_fx, 30_fx);
    Critter* p = pervisAt(20_fx, 22_fx, 50_fx);
    Critter* nearby = make(makeDef("data/dynamic/monster.txt"), 20_fx, 23_fx);
    // The callback is called by hand, without the stage decision that normally starts it, so
    // gPervisStage stays at 0 throughout this test.
    pervisRetreatTo80(p);
    // The blast where he stood, of his own diameter, pushes what is near away (force 2).
    const std::vector<Critter*> blasts = effectsOf(kPervisBlastFile);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0]->myPos.x, 20_fx);
    EXPECT_EQ(blasts[0]->myPos.y, 22_fx);
    EXPECT_EQ(blasts[0]->lowerLayer.scale.x, 1.5_fx);
    EXPECT_GT(nearby->velocity.y, fixedZero);
    EXPECT_EQ(lostHitpoints(nearby), fixedZero);
    // The hiding place is the fixed point (50, 50), far from both the player and the spot he left.
    EXPECT_EQ(p->myPos.x, 50_fx);
    EXPECT_EQ(p->myPos.y, 50_fx);
    // Both attacks are switched off while he is hidden, and aiState[28] marks him as hidden.
    EXPECT_EQ(p->closeAttackAi, kAiNoAttack);
    EXPECT_EQ(p->rangeAttackAi, kAiNoAttack);
    EXPECT_EQ(p->aiState[28], 1);

    // Hidden: circles, and no stage retreat whatever its hit points.
    p->hitpoints = 10_fx;
    // At 10 hit points a visible Pervis in stage 0 would retreat. The hidden flag must come first,
    // so he only picks a target on his circle, 10 to the right of the hiding place.
    ai_pervismove(p, 25);
    EXPECT_EQ(gPervisStage, 0);
    EXPECT_EQ(p->moveTarget.x, 60_fx);
    // Puts the hit points back so that the regeneration below starts from a known 50.
    p->hitpoints = 50_fx;

    runTimed(45);
    EXPECT_EQ(p->hitpoints, 50_fx);
    runTimed(10);
    // Nothing at 45 ms and one point at 55 ms: he gains a point about every 50 ms.
    EXPECT_EQ(p->hitpoints, 51_fx);
    runTimed(1000);
    // Another 1000 ms adds about 20 points to the 51, so roughly 71. The bounds are wide enough
    // not to depend on the exact tick.
    EXPECT_GT(p->hitpoints, 60_fx) << "about 20 points a second";
    EXPECT_LT(p->hitpoints, 75_fx);
    runTimed(1500);
    // From about 71 the missing 9 points take less than half a second. The rest of the 1500 ms
    // shows that the value stops at the share of this retreat.
    EXPECT_EQ(p->hitpoints, 80_fx) << "up to 80 percent and no further";

    // Five seconds after hiding it starts to come back.
    runTimed(5000 - 45 - 10 - 1000 - 1500 - 10);
    // The waits so far add up to 4990 ms, just short of five seconds. The next 20 ms pass that
    // mark.
    EXPECT_NE(p->onLowerAnimEvent, pervisReappear);
    runTimed(20);
    EXPECT_EQ(p->onLowerAnimEvent, pervisReappear);
}

TEST_F(PervisTest, ReappearsAtOneOfEightPointsAroundThePlayer) {
    makePlayer(30_fx, 40_fx);
    // Both distances build on moveWhenClose, which is 3, plus 0.1. The diagonal points are 3.1 off
    // on each axis, about 4.38 away, and the straight ones are 4.34 away, so all eight lie nearly
    // equally far from the player.
    const float a = 3.1f, e = 1.4142135f * 3.0f + 0.1f;
    const float expected[8][2] = {{a, a}, {a, -a}, {-a, a}, {-a, -a}, {0, e}, {0, -e}, {e, 0}, {-e, 0}};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        Critter* p = pervisAt(50_fx, 50_fx, 60_fx);
        // Hides him first, so that the restored attacks and the cleared hidden flag checked below
        // are the work of pervisReappear.
        pervisHide(p);
        // Counted after hiding, and afresh for each point, so only the blast of the return itself
        // is compared.
        const size_t blastsBefore = effectsOf(kPervisBlastFile).size();
        // The point's draw (the blast's effect draws too as it comes in: the same value).
        setGameRandScript({k + 8, k + 8, k + 8, k + 8});
        pervisReappear(p);
        // A draw of k + 8 has to pick point k: 8 gives the corner (3.1, 3.1) and 15 gives (-4.34,
        // 0).
        EXPECT_NEAR(fx(p->myPos.x) - 30.0f, expected[k][0], 0.002f);
        EXPECT_NEAR(fx(p->myPos.y) - 40.0f, expected[k][1], 0.002f);
        EXPECT_EQ(p->closeAttackAi, 78);
        EXPECT_EQ(p->rangeAttackAi, 78);
        EXPECT_EQ(p->aiState[28], 0);
        EXPECT_EQ(effectsOf(kPervisBlastFile).size(), blastsBefore + 1);
        destroyCritter(p);
    }
}

TEST_F(PervisTest, BlinksWhenTooNearTooFarOrTooLongWithThreeChancesInFour) {
    struct Case {
        const char* name;
        float distance;
        int32_t moveTimer;
        // The values for the chance. In the cases below 1, 2 and 3 let him blink and 4 holds him
        // back.
        std::vector<int> rolls;
        bool blinks;
    };
    // moveWhenClose 3 and moveWhenFar 6: Rn = 1.414 x 2.25 = 3.18, Rf = 1.414 x 6.75 = 9.55.
    const std::vector<Case> cases = {
        {"too near, lucky draw", 2.0f, 0, {1}, true},
        {"too near, the one draw in four", 2.0f, 0, {4}, false},
        {"between, timer not up", 5.0f, 75, {1}, false},
        {"between, timer up", 5.0f, 76, {3}, true},
        {"too far", 10.0f, 0, {2}, true},
    };
    // The cases place him 2, 5 and 10 from the player: inside Rn, between the two radii and
    // outside Rf. Between them only time counts, and 75 + 25 = 100 is not above the moveDelay of
    // 100 while 76 + 25 = 101 is.
    Critter* player = makePlayer(100_fx, 100_fx);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Full hit points keep the stage retreat out of the way, as it would start a different
        // callback.
        Critter* p = pervisAt(player->myPos.x + fixedFromFloat(c.distance), 100_fx, 100_fx);
        p->moveTimer = c.moveTimer;
        setGameRandScript(c.rolls);
        ai_pervismove(p, 25);
        EXPECT_EQ(p->onLowerAnimEvent == pervisBlink, c.blinks);
        EXPECT_EQ(p->moveTimer, c.blinks ? 0 : c.moveTimer + 25);
        if (c.blinks) {
            resetLowerAnimation(p);  // the "tele" animation has played out
            pervisBlink(p);
            runTimed(495);
            EXPECT_NE(p->onLowerAnimEvent, pervisReappear);
            runTimed(10);
            EXPECT_EQ(p->onLowerAnimEvent, pervisReappear) << "back 500 ms later";
        }
        clearGameRandScript();
        destroyCritter(p);
        // A return may still be scheduled for the Pervis just destroyed, so pending events are
        // dropped before the next case.
        clearTimedEvents();
    }
}

TEST_F(PervisTest, ThrowsEverySecondDecisionBarragesOrAHomingPiece) {
    makePlayer(100_fx, 100_fx);
    Critter* p = pervisAt(104_fx, 100_fx, 100_fx);
    // With the same timing, the values 3 and 1 lead to the barrage, and 0 and 2 further down lead
    // to the homing volley.
    setGameRandScript({3, 1});
    ai_pervisattack(p, 25);
    EXPECT_EQ(p->onLowerAnimEvent, nullptr);
    EXPECT_EQ(p->attackTimer, 25);
    ai_pervisattack(p, 25);
    EXPECT_EQ(p->onLowerAnimEvent, furnitureBarrage) << "above 49 at the second decision; a draw of 1: barrage";
    EXPECT_EQ(p->attackTimer, 0);
    // Clears the callback of the first throw, so that the volley has to set its own.
    resetLowerAnimation(p);
    setGameRandScript({0, 2});
    ai_pervisattack(p, 25);
    ai_pervisattack(p, 25);
    EXPECT_EQ(p->onLowerAnimEvent, furnitureVolley);

    struct Piece {
        const char* file;
        float speed, x, y;
    };
    const float s = 1.414f;
    // The row number is the draw that selects it. Each muzzle lies 2 from the centre, either
    // straight along an axis or at 1.414 on both, since the root of 1.414 squared twice is 2.
    const std::vector<std::vector<Piece>> barrages = {
        {{"chair_purple", 16, 0, -2}, {"wardrobe1", 13, s, s}, {"ArmoirFly", 13, -s, s}},
        {{"wardrobe1", 13, 0, 2}, {"chair_green", 17, s, -s}, {"CandleabraFly", 18, -s, -s}},
        {{"ArmoirFly", 13, 2, 0}, {"chair_red", 15, -s, s}, {"chair_purple", 16, -s, -s}},
        {{"CandleabraFly", 18, -2, 0}, {"chair_purple", 16, s, s}, {"chair_red", 15, s, -s}},
        {{"chair_red", 15, s, s}, {"chair_green", 17, -2, 0}, {"CandleabraFly", 18, 0, -2}},
        {{"wardrobe1", 13, s, -s}, {"ArmoirFly", 13, -2, 0}, {"chair_green", 17, 0, 2}},
        {{"chair_red", 15, -s, s}, {"chair_purple", 16, 2, 0}, {"chair_green", 17, 0, -2}},
        {{"wardrobe1", 13, -s, -s}, {"ArmoirFly", 13, 2, 0}, {"CandleabraFly", 18, 0, 2}},
    };
    // A facing other than zero shows that the pieces take it as their heading while their muzzle
    // offsets stay as listed, not turned with him.
    p->facing = 0.3_fx;
    for (const char* piece : {"chair_purple", "chair_green", "chair_red", "wardrobe1", "ArmoirFly", "CandleabraFly"})
        defineShot((std::string("data/dynamic/") + piece + ".txt").c_str());
    for (int r = 0; r < 8; ++r) {
        SCOPED_TRACE(r);
        forgetShots();
        setGameRandScript({r});
        furnitureBarrage(p);
        ASSERT_EQ(shots().size(), 3u);
        // All three fly along the facing at once, so each piece is found by its file and muzzle.
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(barrages[r][i].file);
            const std::string file = lowerCased(std::string("data/dynamic/") + barrages[r][i].file + ".txt");
            const auto shot = std::find_if(shots().begin(), shots().end(), [&](const BossShot& b) {
                return b.file == file && std::fabs(fx(b.offsetX) - barrages[r][i].x) < 0.001f &&
                       std::fabs(fx(b.offsetY) - barrages[r][i].y) < 0.001f;
            });
            // Stops the test when a piece is not found, because the checks below read through the
            // iterator.
            ASSERT_NE(shot, shots().end());
            EXPECT_NEAR(fx(shot->speed), barrages[r][i].speed, 0.01f);
            EXPECT_EQ(shot->heading, 0.3_fx);
            EXPECT_EQ(shot->lifeMs, 3000);
        }
    }

    // The homing piece chases the player; a piece that cannot be made is skipped.
    clearDefinitionRegistry();  // no furniture on the card but the one piece defined now
    makeDef("data/dynamic/chair_green.txt");
    forgetShots();
    // A draw of 1 picks chair_green, the one piece now defined, and the 0 further down picks
    // wardrobe1.
    setGameRandScript({1});
    furnitureVolley(p);
    ASSERT_EQ(shots().size(), 1u);
    ASSERT_NE(shots()[0].made, nullptr);
    // Thrown as a homing piece the green chair flies at 16, where the barrages give it 17.
    EXPECT_NEAR(fx(shots()[0].speed), fx(16_fx), 0.01f);
    EXPECT_EQ(shots()[0].offsetX, 1.5_fx);
    EXPECT_EQ(shots()[0].made->moveAi, 11);
    EXPECT_EQ(shots()[0].made->moveSpeed, 4_fx);
    EXPECT_EQ(shots()[0].made->friction, 0.05_fx);
    EXPECT_EQ(shots()[0].made->turnRate, 0.1_fx);
    setGameRandScript({0});
    furnitureVolley(p);  // wardrobe1 is not defined: nothing flies
    EXPECT_EQ(shots().size(), 1u);
}

}  // namespace
