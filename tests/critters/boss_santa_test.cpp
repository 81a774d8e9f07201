// Santa: the dashes and their dust blasts, the punches and rockets that re-arm them, the arms, and
// the talk and roar that come once per attempt.
#include <gtest/gtest.h>

#include <cmath>

#include "critters/boss_behaviours.h"
#include "critters/boss_santa.h"
#include "tests/critters/boss_fixture.h"
#include "world/level_services.h"

namespace {

class SantaTest : public BossTest {
protected:
    void SetUp() override {
        BossTest::SetUp();
        resetSantaDashTargets();
        gSantaTalkDone = gSantaRoarDone = gSantaBlastDone = 0;
        gSanta2RoarDone = gSanta2BlastDone = gSanta3BlastDone = 0;
        def = makeDef("data/dynamic/santa1.txt");
        def->movespeed = 6_fx;
        def->reloadtime = 50;
        def->bulletlife = 900;
        def->bulletspeed = 12_fx;
        addAnimation(def, "fire");
        player = makePlayer(100_fx, 100_fx);
    }
    void TearDown() override {
        resetSantaDashTargets();
        BossTest::TearDown();
    }
    Critter* santaAt(Fixed x, Fixed y) {
        Critter* c = make(def, x, y);
        resetLowerAnimation(c);
        c->bulletSpeed = 12_fx;
        return c;
    }
    static size_t dustBlasts() { return effectsOf(kSantaDustBlastFile).size(); }
    CritterDef* def = nullptr;
    Critter* player = nullptr;
};

TEST_F(SantaTest, StageOneDashesToTheMirrorPointTalksOnceAndBlastsOncePerRearm) {
    Critter* s = santaAt(110_fx, 100_fx);
    ai_santa_move_stage1(s);
    EXPECT_EQ(gSanta1DashTarget.x, 90_fx) << "the mirror image through the player";
    EXPECT_EQ(s->moveTarget.x, 90_fx);
    EXPECT_TRUE(bossConversations().empty()) << "10 tiles off";
    EXPECT_EQ(gSantaRoarDone, 1);

    setCritterPositionXY(s, 103_fx, 100_fx);
    ai_santa_move_stage1(s);
    ai_santa_move_stage1(s);
    EXPECT_EQ(bossConversations(), std::vector<std::string>{kSantaStage1Talk});

    // Arrival: one blast, then slow without a trail at every arriving decision.
    setCritterPositionXY(s, 90.5_fx, 100_fx);
    s->moveSpeed = 6_fx;
    s->bMissileTrail = 1;
    ai_santa_move_stage1(s);
    ai_santa_move_stage1(s);
    const std::vector<Critter*> dust = effectsOf(kSantaDustBlastFile);
    ASSERT_EQ(dust.size(), 1u);
    EXPECT_EQ(dust[0]->myPos.x, s->myPos.x);
    EXPECT_EQ(dust[0]->lowerLayer.scale.x, 2_fx);  // radius 2 on an effect of diameter 1
    EXPECT_EQ(s->moveSpeed, 2_fx);
    EXPECT_EQ(s->bMissileTrail, 0);

    // The punch: starts when reloaded, moves the dash target 1.5 beyond the player, and once the
    // animation has ended re-arms the blast.
    ai_santa_stage1(s, 25);
    ai_santa_stage1(s, 25);
    EXPECT_EQ(s->aiState[83], 0);
    ai_santa_stage1(s, 25);
    EXPECT_EQ(s->aiState[83], 1);
    EXPECT_EQ(s->onLowerAnimEvent, santaFists);
    EXPECT_EQ(s->bActing, 1);
    EXPECT_EQ(s->moveSpeed, fixedOne);
    ai_santa_move_stage1(s);
    EXPECT_NEAR(fx(gSanta1DashTarget.x), 101.5f, 0.01f);
    EXPECT_NEAR(fx(gSanta1DashTarget.y), 100.0f, 0.01f);
    ai_santa_stage1(s, 25);
    EXPECT_EQ(s->aiState[83], 1) << "still punching";
    s->bActing = 0;
    ai_santa_stage1(s, 25);
    EXPECT_EQ(s->aiState[83], 0);
    EXPECT_EQ(gSantaBlastDone, 0);
    EXPECT_EQ(s->moveSpeed, 6_fx);
    EXPECT_EQ(s->bMissileTrail, 1);
    EXPECT_EQ(s->attackTimer, 0);

    // The dash targets outlive the attempt; the level reset clears the flags only.
    gSantaTalkDone = 0;
    Critter* again = santaAt(120_fx, 100_fx);
    ai_santa_move_stage1(again);
    EXPECT_NEAR(fx(again->moveTarget.x), 101.5f, 0.01f);
}

TEST_F(SantaTest, AStageOnePunchOnTheArmsEndsWithItsAnimationAndReArms) {
    // The punch on the upper layer (four frames at 10 a second): once it has played out, the
    // lock is gone and the next decision re-arms the blast, with no lower animation in between.
    CritterDef* arms = makeDef("data/dynamic/santa1_arms.txt");
    arms->mainSprite = addAnimation(arms, "default");
    addAnimation(arms, "fire");
    def->child = arms;
    Critter* s = santaAt(105_fx, 100_fx);
    resetUpperAnimation(s);
    for (int i = 0; i < 3 && s->aiState[83] == 0; ++i) ai_santa_stage1(s, 25);
    ASSERT_EQ(s->aiState[83], 1);
    EXPECT_EQ(s->onUpperAnimEvent, santaFists);
    EXPECT_EQ(s->bActing, 1);
    for (int t = 0; t < 500; t += 20) {
        gGameClock += 20;
        advanceCritterAnimations(s, 20);
    }
    EXPECT_EQ(s->bActing, 0);
    ai_santa_stage1(s, 25);
    EXPECT_EQ(s->aiState[83], 0) << "re-armed";
    EXPECT_EQ(s->moveSpeed, 6_fx);
}

TEST_F(SantaTest, FistsAndRocketsFlyFromTheirOffsets) {
    Critter* s = santaAt(105_fx, 100_fx);
    s->facing = fixedZero;
    santaFists(s);
    ASSERT_EQ(shots().size(), 2u);
    EXPECT_EQ(shots()[0].file, lowerCased("data/dynamic/santa_fist_left.txt"));
    EXPECT_NEAR(fx(shots()[0].offsetX), 0.91f * std::cos(0.96f * 3.14159265f), 0.002f);
    EXPECT_NEAR(fx(shots()[0].offsetY), 0.91f * std::sin(0.96f * 3.14159265f) + 0.15f, 0.002f);
    EXPECT_EQ(shots()[1].file, lowerCased("data/dynamic/santa_fist_right.txt"));
    const float right = -1.5707963f - 0.91f * 3.14159265f;
    EXPECT_NEAR(fx(shots()[1].offsetX), 0.88f * std::cos(right), 0.002f);
    EXPECT_NEAR(fx(shots()[1].offsetY), 0.88f * std::sin(right) + 0.15f, 0.002f);
    for (const BossShot& shot : shots()) {
        EXPECT_NEAR(fx(shot.speed), fx(12_fx), 0.01f);
        EXPECT_EQ(shot.lifeMs, 900);
    }

    // The salvo: eight rockets, red and green, each jittered by its own draw.
    forgetShots();
    santaRocketSalvo(s);
    const int rolls[8] = {2, 0, 4, 0, 0, 0, 0, 0};
    std::vector<int> draws;  // each rocket's roll, then the two draws of its coming into play
    for (int r : rolls) draws.insert(draws.end(), {r, 0, 0});
    setGameRandScript(draws);
    runTimed(400);
    ASSERT_EQ(shots().size(), 8u);
    struct Rocket {
        const char* file;
        float offset;
        int32_t atMs;  // first 5 ms tick past the delay
    };
    const Rocket expected[8] = {
        {"data/dynamic/santa_rocket_R.txt", 0.436332f, 10},  {"data/dynamic/santa_rocket_R.txt", 0.261799f, 15},
        {"data/dynamic/santa_rocket_G.txt", 0.261799f, 130}, {"data/dynamic/santa_rocket_G.txt", 0.0872665f, 135},
        {"data/dynamic/santa_rocket_R.txt", -0.261799f, 250}, {"data/dynamic/santa_rocket_R.txt", -0.436332f, 255},
        {"data/dynamic/santa_rocket_G.txt", -0.0872665f, 370}, {"data/dynamic/santa_rocket_G.txt", -0.261799f, 375},
    };
    const float f = fx(s->facing);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shots()[i].file, lowerCased(expected[i].file));
        EXPECT_NEAR(fx(shots()[i].heading), (rolls[i] - 2) * 0.05f + expected[i].offset, 0.001f);
        // Fired at 12 - r + 1, then thrown: 300 up and 0.85 along Santa's facing.
        const Vec3 v = shots()[i].made->velocity;
        EXPECT_NEAR(std::hypot(fx(v.x) - 0.85f * std::cos(f), fx(v.y) - 0.85f * std::sin(f)), 12.0f - rolls[i] + 1.0f,
                    0.01f);
        EXPECT_EQ(shots()[i].clock, expected[i].atMs);
    }
    // A rocket that was made is thrown up.
    makeDef("data/dynamic/santa_rocket_R.txt");
    santaRedRocket(s, fixedZero);
    ASSERT_NE(shots().back().made, nullptr);
    EXPECT_GT(fx(shots().back().made->velocity.z), 0.0f);
}

TEST_F(SantaTest, StageTwoStopsRoarsOnceAndPunchesWithTheRightFist) {
    Critter* s = santaAt(110_fx, 100_fx);
    ai_santa_move_stage2(s, 25);
    EXPECT_EQ(gSanta2DashTarget.x, 90_fx);
    EXPECT_EQ(gSanta2RoarDone, 1);
    EXPECT_EQ(s->bMissileTrail, 1);

    setCritterPositionXY(s, 91_fx, 100_fx);  // d2 1.0: within 1.5
    ai_santa_move_stage2(s, 25);
    EXPECT_EQ(s->aiState[35], 1);
    EXPECT_EQ(dustBlasts(), 1u);
    EXPECT_EQ(s->moveSpeed, 2_fx);
    ai_santa_move_stage2(s, 25);
    EXPECT_EQ(dustBlasts(), 1u) << "once until re-armed";

    // Stopped within 1.0: the next dash goes 2.2 beyond the player.
    setCritterPositionXY(s, 90.5_fx, 100_fx);
    ai_santa_move_stage2(s, 25);
    EXPECT_EQ(s->aiState[35], 0);
    EXPECT_EQ(s->moveSpeed, 6_fx);
    EXPECT_NEAR(fx(gSanta2DashTarget.x), 102.2f, 0.01f);
    EXPECT_EQ(s->moveTimer, 0);

    // Far from the target the dash is renewed once the timer passes 100.
    setCritterPositionXY(s, 80_fx, 100_fx);
    for (int i = 0; i < 4; ++i) ai_santa_move_stage2(s, 25);
    EXPECT_EQ(s->moveTimer, 100);
    ai_santa_move_stage2(s, 25);
    EXPECT_EQ(s->moveTimer, 0);
    EXPECT_NEAR(fx(gSanta2DashTarget.x), 102.2f, 0.01f);

    // The right fist, done 500 ms later, re-arms the blast.
    gSanta2BlastDone = 1;
    for (int i = 0; i < 3; ++i) ai_santa_stage2(s, 25);
    EXPECT_EQ(s->aiState[84], 1);
    EXPECT_EQ(s->onLowerAnimEvent, santaRightFist);
    santaRightFist(s);
    EXPECT_EQ(shots().size(), 1u);
    runTimed(495);
    ai_santa_stage2(s, 25);
    EXPECT_EQ(s->aiState[84], 1);
    runTimed(10);
    EXPECT_EQ(s->aiState[84], 2);
    ai_santa_stage2(s, 25);
    EXPECT_EQ(s->aiState[84], 0);
    EXPECT_EQ(gSanta2BlastDone, 0);
    EXPECT_EQ(s->attackTimer, 0);
}

TEST_F(SantaTest, StageThreeAndTheArmsRedrawTheirTargetsAroundThePlayer) {
    Critter* s = santaAt(100_fx, 110_fx);
    ai_santa_move_stage3(s, 25);
    EXPECT_EQ(gSanta3DashTarget.y, 90_fx);
    for (int i = 0; i < 5; ++i) ai_santa_move_stage3(s, 25);
    EXPECT_EQ(dustBlasts(), 0u);
    ai_santa_move_stage3(s, 25);  // timer 175 > 150
    EXPECT_EQ(dustBlasts(), 1u);
    EXPECT_EQ(s->moveTimer, 0);
    s->aiState[85] = 1;
    setCritterPositionXY(s, 100_fx, 104_fx);
    ai_santa_move_stage3(s, 25);
    EXPECT_EQ(gSanta3DashTarget.y, 96_fx) << "the mirror point while the salvo is under way";

    CritterDef* armDef = makeDef(kSantaRightArmFile);
    armDef->movespeed = 7_fx;
    Critter* arm = make(armDef, 104_fx, 100_fx);
    ai_santa_arm_move(arm);
    EXPECT_EQ(gSantaArmTarget.x, 96_fx);
    struct Case {
        float x;
        float speed;
        int trail;
        float targetAfter;
    };
    const std::vector<Case> cases = {
        {97.5f, 7.0f, 1, 96.0f},  // d2 2.25: dashing on
        {97.0f, 2.0f, 0, 96.0f},  // d2 1.0: slowing
        {96.5f, 7.0f, 1, 102.0f}, // d2 0.25: there; 2.0 beyond the player
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        arm->moveSpeed = 7_fx;
        arm->bMissileTrail = 1;
        setCritterPositionXY(arm, fixedFromFloat(c.x), 100_fx);
        ai_santa_arm_move(arm);
        EXPECT_NEAR(fx(arm->moveSpeed), c.speed, 0.001f);
        EXPECT_EQ(arm->bMissileTrail, c.trail);
        EXPECT_NEAR(fx(gSantaArmTarget.x), c.targetAfter, 0.01f);
    }
}

TEST_F(SantaTest, WithoutAPlayerNothingMoves) {
    Critter* s = santaAt(110_fx, 100_fx);
    gPlayer = nullptr;
    const Vec3 before = s->moveTarget;
    ai_santa_move_stage1(s);
    ai_santa_move_stage2(s, 25);
    ai_santa_move_stage3(s, 25);
    ai_santa_arm_move(s);
    for (int i = 0; i < 4; ++i) ai_santa_stage1(s, 25);
    EXPECT_EQ(s->moveTarget, before);
    EXPECT_TRUE(bossConversations().empty());
}

}  // namespace
