// The Red Queen and the Cheshire: waiting and transforming, near and far throws, the barrage, the
// mushroom's flip or shrink and the grow back, card rotation; the cat's two phases and its paws.
#include <gtest/gtest.h>

#include "critters/boss_behaviours.h"
#include "critters/boss_red_queen.h"
#include "tests/critters/boss_fixture.h"

namespace {

// Fixture for the Red Queen and Cheshire tests. Move AI 39 is her waiting stage and 40 the fight,
// and aiState[40] is 1 while she is shrunk. The tests call the decisions and the animation
// callbacks by hand and let timed events run in between.
class RedQueenTest : public BossTest {
protected:
    void SetUp() override {
        BossTest::SetUp();
        def = makeDef("data/dynamic/Wonderland/red_queen.txt");
        def->ai_move = 39;
        // Each decision hangs its callback on one of these animations, so they must be present
        // before a queen is made.
        for (const char* a :
             {"trans", "throwOneHand", "throwRapid", "mushEat", "mushThrow", "spawnUp", "throwOverHand"})
            addAnimation(def, a);
        player = makePlayer(100_fx, 100_fx);
    }
    Critter* queenAt(Fixed x, Fixed y) {
        Critter* q = make(def, x, y);
        resetLowerAnimation(q);
        return q;
    }
    CritterDef* def = nullptr;
    Critter* player = nullptr;
};

TEST_F(RedQueenTest, WaitsOnHerSpotUntilThePlayerComesWithinFour) {
    Critter* q = queenAt(105_fx, 100_fx);
    // Set beforehand so that the waiting decision has to switch it off again and send her back to
    // her spawn tile.
    q->bTrackingAvatar = 1;
    ai_red_queen_move_stage1(q, 25);
    EXPECT_EQ(q->bTrackingAvatar, 0);
    EXPECT_EQ(q->moveTarget.x, fixedFromInt(q->spawnTileX));
    EXPECT_EQ(q->onLowerAnimEvent, nullptr);

    // 3.9 is just inside the limit of four, where the 5 above was outside it.
    setCritterPositionXY(q, 103.9_fx, 100_fx);
    q->bEthereal = 1;
    ai_red_queen_move_stage1(q, 25);
    EXPECT_EQ(q->onLowerAnimEvent, rqTransformDone);
    EXPECT_EQ(q->bTrackingAvatar, 1);
    EXPECT_EQ(q->bEthereal, 0);
    // The decision only starts the transformation. Its callback is what moves her on to AI 40, so
    // the test calls it as the finished animation would.
    rqTransformDone(q);
    EXPECT_EQ(q->moveAi, 40);
    EXPECT_EQ(q->moveSpeed, 2_fx);
}

TEST_F(RedQueenTest, FightChoosesThrowsByDistanceAndTheMushroomByTime) {
    struct Case {
        const char* name;
        float distance;
        uint8_t state;
        uint8_t acting;
        int32_t moveTimer;  // before the decision's 25
        std::vector<int> rolls;
        AnimEventCallback started;
        uint8_t stateAfter;
        uint8_t etherealAfter;
    };
    // With the 25 added, the mushroom is due at 1000 (974 gives 999, 975 gives 1000) and growing
    // back at 667 (641 gives 666, 642 gives 667). A draw of 9 makes her eat it and a 10 makes her
    // throw it.
    const std::vector<Case> cases = {
        {"near: the fast throw", 1.0f, 0, 0, 0, {}, rqCardThrowFast, 0, 0},
        {"far: the slow throw", 5.0f, 0, 0, 0, {}, rqCardThrowSlow, 0, 0},
        {"near but busy: nothing yet", 1.0f, 0, 1, 0, {}, nullptr, 0, 0},
        {"between, not yet time", 3.0f, 0, 0, 974, {}, nullptr, 0, 0},
        {"between, time: eats (draw 9)", 3.0f, 0, 0, 975, {9}, rqMushEatDone, 1, 1},
        {"between, time: throws the mushroom (draw 10)", 3.0f, 0, 0, 975, {10}, rqMushBlast, 0, 0},
        {"shrunk, 667 units on: grows back", 3.0f, 1, 0, 642, {}, rqSpawnUpDone, 0, 1},
        {"shrunk, not yet", 3.0f, 1, 0, 641, {}, nullptr, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Critter* q = queenAt(100_fx + fixedFromFloat(c.distance), 100_fx);
        q->aiState[40] = c.state;
        q->bActing = c.acting;
        q->moveTimer = c.moveTimer;
        setGameRandScript(c.rolls);
        ai_red_queen_move_stage2(q, 25);
        EXPECT_EQ(q->onLowerAnimEvent, c.started);
        // The shrunk state changes as soon as the animation starts, before its callback has run.
        EXPECT_EQ(q->aiState[40], c.stateAfter);
        EXPECT_EQ(q->bEthereal, c.etherealAfter);
        clearGameRandScript();
        destroyCritter(q);
        // A started throw leaves timed events behind, such as the hop back. They are dropped along
        // with the queen so they cannot act in the next case.
        clearTimedEvents();
    }
}

TEST_F(RedQueenTest, NearThrowHopsBackAndLeadsToTheBarrage) {
    Critter* q = queenAt(101_fx, 100_fx);
    // This decision both starts the throw and schedules the hop and the later rapid throw, so the
    // rest of the test depends on it.
    ai_red_queen_move_stage2(q, 25);
    ASSERT_EQ(q->bActing, 1);
    // Cleared so that any speed measured afterwards comes from the scheduled hop.
    q->velocity = {};
    runTimed(505);
    EXPECT_GT(fx(q->velocity.x), 0.0f) << "away from the player";
    EXPECT_GT(fx(q->velocity.z), 0.0f);

    // With a facing of zero the heading of each card is simply its offset in the fan, from 0.45 to
    // -0.45 in steps of 0.3.
    q->facing = fixedZero;
    rqCardThrowFast(q);
    ASSERT_EQ(shots().size(), 4u);
    const std::vector<std::pair<const char*, float>> cards = {{kQueenCardHearts, 0.45f},
                                                              {kQueenCardClubs, 0.15f},
                                                              {kQueenCardSpades, -0.15f},
                                                              {kQueenCardDiamonds, -0.45f}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(shots()[i].file, lowerCased(cards[i].first));
        EXPECT_NEAR(fx(shots()[i].heading), cards[i].second, 0.001f);
        EXPECT_NEAR(fx(shots()[i].speed), fx(30_fx), 0.01f);
        EXPECT_EQ(shots()[i].lifeMs, 1000);
    }
    // Clears the earlier callback, since the check after the wait must see the one set by the
    // scheduled barrage.
    resetLowerAnimation(q);
    runTimed(1005);
    EXPECT_EQ(q->onLowerAnimEvent, rqCardBarrage) << "the rapid throw a second later";

    forgetShots();
    const int32_t start = gGameClock;
    rqCardBarrage(q);
    runTimed(2100);
    // Shots with the same clock are folded into one entry, so this lists the volleys by file and
    // time and leaves their sizes to the total below.
    std::vector<std::pair<std::string, int32_t>> seen;
    for (const BossShot& s : shots())
        if (seen.empty() || seen.back().second != s.clock - start) seen.push_back({s.file, s.clock - start});
    // The four suits come round twice. Volleys are about 250 ms apart, except for the 500 ms pause
    // between the first diamonds at 505 and the first clubs at 1005.
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {kQueenSpadeBullet, 15},    {kQueenHeartBullet, 255},   {kQueenDiamondBullet, 505},
        {kQueenClubBullet, 1005},   {kQueenSpadeBullet, 1255},  {kQueenHeartBullet, 1505},
        {kQueenDiamondBullet, 1755}, {kQueenClubBullet, 2005},
    };
    std::vector<std::pair<std::string, int32_t>> expectedLower;
    for (const auto& [file, at] : expected) expectedLower.push_back({lowerCased(file), at});
    EXPECT_EQ(seen, expectedLower);
    // One spade, two hearts, four diamonds and three clubs make 10 for a round and 20 for both.
    EXPECT_EQ(shots().size(), 2u * (1 + 2 + 4 + 3));
}

TEST_F(RedQueenTest, MushroomBlastFlipsTheScreenOnlyNearThePlayer) {
    // 3.9 from the player, just inside the range at which the blast turns the screen.
    Critter* q = queenAt(103.9_fx, 100_fx);
    // The lowest draw for the flip's time, and for the draws the blast's effect makes coming in.
    setGameRandScript({0, 0, 0, 0});
    rqMushBlast(q);
    std::vector<Critter*> blasts = effectsOf(kQueenBlastFile);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0]->myPos.x, q->myPos.x);
    EXPECT_EQ(blasts[0]->lowerLayer.scale.x, 5_fx);  // radius 5 on an effect of diameter 1
    EXPECT_EQ(gScreenFlipTarget, fixedOne);
    // Together with the next wait this brackets the end of the flip: still on after 1995 ms, off
    // after 2005.
    runTimed(1995);
    EXPECT_EQ(gScreenFlipTarget, fixedOne);
    runTimed(10);
    EXPECT_EQ(gScreenFlipTarget, fixedZero) << "2000 ms with the lowest draw";

    setCritterPositionXY(q, 104_fx, 100_fx);
    rqMushBlast(q);
    EXPECT_EQ(gScreenFlipTarget, fixedZero) << "4.0 away is not within";
    // Being out of range only spares the player the flip. The blast itself is still made, so there
    // are now two.
    EXPECT_EQ(effectsOf(kQueenBlastFile).size(), 2u);
}

TEST_F(RedQueenTest, ShrinksToAFifthGrowsBackAndANewChainEndsTheOldOne) {
    Critter* q = queenAt(105_fx, 100_fx);
    // Eating ends with her ethereal and quicker, at 3 instead of 2, while the shrinking itself
    // runs on in timed events.
    rqMushEatDone(q);
    EXPECT_EQ(q->bEthereal, 1);
    EXPECT_EQ(q->moveSpeed, 3_fx);
    runTimed(2000);
    EXPECT_LE(fx(q->lowerLayer.scale.x), 0.2f + 0.001f);
    // The size falls in steps, so the last one may carry it somewhat under a fifth. The lower
    // bound keeps that overshoot small.
    EXPECT_GT(fx(q->lowerLayer.scale.x), 0.14f);
    EXPECT_EQ(q->upperLayer.scale.y, q->lowerLayer.scale.y);

    rqSpawnUpDone(q);
    EXPECT_EQ(q->moveSpeed, 2_fx);
    runTimed(2000);
    EXPECT_GE(fx(q->lowerLayer.scale.x), 1.0f - 0.001f);
    // Growing begins with her still ethereal, and the flag is only checked after 2000 ms, when she
    // has reached full size.
    EXPECT_EQ(q->bEthereal, 0) << "hittable again once grown";

    // A shrink begun while a grow runs takes over: the grow stops instead of fighting it.
    q->lowerLayer.scale.x = q->lowerLayer.scale.y = 0.5_fx;
    rqGrow(q);
    runTimed(205);
    // The grow has had 205 ms and is not yet finished. If both chains kept running they would pull
    // the size in opposite directions, so the newer one has to end the older.
    rqShrink(q);
    runTimed(3000);
    EXPECT_LE(fx(q->lowerLayer.scale.x), 0.2f + 0.001f);
    EXPECT_EQ(q->bEthereal, 0);
}

TEST_F(RedQueenTest, OverhandThrowsRotateTheCardBulletsAndWaitWhileShrunk) {
    Critter* q = queenAt(105_fx, 100_fx);
    // Puts her in the fight by hand, because the overhand throw is only made under move AI 40.
    q->moveAi = 40;
    for (int i = 0; i < 3; ++i) ai_red_queen_stage1(q, 25);
    EXPECT_EQ(q->onLowerAnimEvent, nullptr);
    // The fourth decision brings the timer to 4 x 25 = 100, while three give only 75.
    ai_red_queen_stage1(q, 25);
    EXPECT_EQ(q->onLowerAnimEvent, rqCardRotation);
    EXPECT_EQ(q->attackTimer, 0);

    // Each call uses the next suit, and the suit decides the number of bullets. The fifth row
    // repeats the hearts to show that the rotation starts over after the clubs.
    const std::vector<std::pair<const char*, size_t>> rotation = {
        {kQueenHeartBullet, 2}, {kQueenSpadeBullet, 1}, {kQueenDiamondBullet, 4}, {kQueenClubBullet, 3},
        {kQueenHeartBullet, 2}};
    for (const auto& [file, count] : rotation) {
        forgetShots();
        rqCardRotation(q);
        ASSERT_EQ(shots().size(), count);
        EXPECT_EQ(shots()[0].file, lowerCased(file));
    }

    q->aiState[40] = 1;
    q->attackTimer = 90;
    resetLowerAnimation(q);
    for (int i = 0; i < 8; ++i) ai_red_queen_stage1(q, 25);
    // Eight decisions would have taken the timer from 90 to 290. It ends at 1 instead, so no throw
    // is saved up while she is shrunk.
    EXPECT_EQ(q->attackTimer, 1);
    EXPECT_EQ(q->onLowerAnimEvent, nullptr);
    // Back in the waiting stage and no longer shrunk, she gets 200 units of time and must still
    // not throw.
    q->moveAi = 39;
    q->aiState[40] = 0;
    for (int i = 0; i < 8; ++i) ai_red_queen_stage1(q, 25);
    EXPECT_EQ(q->onLowerAnimEvent, nullptr) << "only while fighting";
}

// aiState[38] is the cat's phase, 0 for hunting and 1 for strafing. The phases are counted in
// decisions, and the linked body is changed along with the cat.
TEST_F(RedQueenTest, CheshireHuntsTenDecisionsThenStrafesThirtyWithItsBodyFaded) {
    CritterDef* catDef = makeDef("data/dynamic/cheshire.txt");
    catDef->movespeed = 2_fx;
    catDef->reloadtime = 100;
    Critter* cat = make(catDef, 106_fx, 100_fx);
    Critter* body = make(makeDef("data/dynamic/cheshire_body.txt"), 106_fx, 100_fx);
    // The AI reaches the body through this link, and the ethereal flag and the fade are checked
    // there.
    cat->companion = body;
    for (int i = 0; i < 9; ++i) ai_cheshire_move(cat, 25);
    EXPECT_EQ(cat->aiState[38], 0);
    EXPECT_EQ(cat->moveSpeed, 2_fx);
    EXPECT_EQ(body->bEthereal, 1);
    // The tenth decision switches the phase and restarts the count from 0.
    ai_cheshire_move(cat, 25);
    EXPECT_EQ(cat->aiState[38], 1);
    EXPECT_EQ(cat->moveTimer, 0);
    runTimed(600);  // the fade runs on its own clock
    // Twenty-nine decisions keep it strafing, and the thirtieth further down sends it back to
    // hunting.
    for (int i = 0; i < 29; ++i) ai_cheshire_move(cat, 25);
    EXPECT_EQ(cat->aiState[38], 1);
    EXPECT_EQ(cat->moveSpeed, 10_fx);
    EXPECT_EQ(cat->bSmoothTurning, 1u);
    EXPECT_EQ(cat->bAlwaysTrackingAvatar, 1u);
    EXPECT_LT(fx(body->lowerLayer.alpha), 0.01f) << "faded out";
    ai_cheshire_move(cat, 25);
    EXPECT_EQ(cat->aiState[38], 0);

    // Strafing: paws beside the player every half reload.
    makeDef(kCheshirePawRight);
    makeDef(kCheshirePawLeft);
    cat->aiState[38] = 1;
    // A quarter turn, which cancels the quarter turn taken off when a paw is placed, so only the
    // 15 degrees remain.
    cat->lowerLayer.heading = 1.5707963_fx;
    // Each paw: its side, then two draws of its placement (its spawn effect's angle among them).
    setGameRandScript({0, 0, 0, 1, 0, 0});
    ai_cheshire_attack(cat, 25);
    ai_cheshire_attack(cat, 25);
    EXPECT_TRUE(liveOf(kCheshirePawRight).empty()) << "50 is not above half of 100";
    // The third decision brings the timer to 75, above 50, and the first scripted value, 0, makes
    // this a right paw.
    ai_cheshire_attack(cat, 25);
    ASSERT_EQ(liveOf(kCheshirePawRight).size(), 1u);
    Critter* paw = liveOf(kCheshirePawRight)[0];
    // dir(pi/2 - pi/2 + 15 degrees) x 1.5 from the player.
    EXPECT_NEAR(fx(paw->myPos.x), 100.0f + 1.5f * 0.9659f, 0.01f);
    // The sine of 15 degrees is 0.2588, and 1.5 times that puts the paw about 0.39 from the player
    // along y.
    EXPECT_NEAR(fx(paw->myPos.y), 100.0f + 1.5f * 0.2588f, 0.01f);
    EXPECT_EQ(paw->facing, cat->lowerLayer.heading);
    EXPECT_EQ(paw->moveTarget.x, 100_fx);
    EXPECT_EQ(cat->attackTimer, 0);
    // The timer went back to 0, so it takes three more decisions to pass 50. The side value is now
    // 1, which gives a left paw.
    for (int i = 0; i < 3; ++i) ai_cheshire_attack(cat, 25);
    ASSERT_EQ(liveOf(kCheshirePawLeft).size(), 1u);
    Critter* left = liveOf(kCheshirePawLeft)[0];
    // The left paw swaps the two factors: it stands at 75 degrees, where the cosine is 0.2588 and
    // the sine 0.9659.
    EXPECT_NEAR(fx(left->myPos.x), 100.0f + 1.5f * 0.2588f, 0.01f);
    EXPECT_NEAR(fx(left->myPos.y), 100.0f + 1.5f * 0.9659f, 0.01f);

    // A paw fades in once, stays a moment and fades out.
    ai_cheshire_paw(paw, 25);
    // The first decision starts the fade at 0.2. The second must not start it over, and from there
    // timed events carry it up to full and then down to nothing.
    EXPECT_EQ(paw->lowerLayer.alpha, 0.2_fx);
    ai_cheshire_paw(paw, 25);
    EXPECT_EQ(paw->lowerLayer.alpha, 0.2_fx) << "once";
    runTimed(600);
    EXPECT_EQ(paw->lowerLayer.alpha, fixedOne);
    runTimed(800);
    EXPECT_EQ(paw->lowerLayer.alpha, fixedZero);
}

}  // namespace
