// The Noggin: which tentacles each stage wakes, the attack's stage machine, the 5-percent
// retreats, eggs, drain rings and spreads, the alien egg and tentacle 6's bolt ring.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "critters/boss_behaviours.h"
#include "critters/boss_noggin.h"
#include "tests/critters/boss_fixture.h"

namespace {

// Fixture for the Noggin tests. It supplies one definition and one player, and each test makes its
// own critters and calls the AI functions or animation callbacks on them directly. In these tests
// aiState[92] holds the attack stage and aiState[51] counts the retreats.
class NogginTest : public BossTest {
protected:
    void SetUp() override {
        BossTest::SetUp();
        def = makeDef("data/dynamic/FinalLevel/noggin.txt");
        // With 100 hit points in the definition, a critter's hit points read directly as a
        // percentage, so 96_fx is 96 percent.
        def->hitpoints = 100;
        def->ai_range_attack = 92;
        player = makePlayer(100_fx, 110_fx);
    }
    // Puts a Noggin at full health with its lower animation reset, so a callback found on it later
    // comes from the call being tested.
    Critter* nogginAt(Fixed x, Fixed y) {
        Critter* n = make(def, x, y);
        resetLowerAnimation(n);
        n->hitpoints = 100_fx;
        return n;
    }
    CritterDef* def = nullptr;
    Critter* player = nullptr;
};

TEST_F(NogginTest, EachStageWakesItsTentacles) {
    // Indexed by stage, each set holding the numbers of the tentacles that must be awake. Stage 0
    // wakes none.
    const std::set<int> awake[7] = {{}, {1, 3, 5}, {2, 4, 6}, {1, 4, 7}, {3, 5, 7}, {2, 3, 5, 6}, {1, 2, 4, 6, 7}};
    Critter* noggin = nogginAt(100_fx, 100_fx);
    CritterDef* tentacleDef = makeDef("data/dynamic/FinalLevel/tentacle.txt");
    tentacleDef->movespeed = 3_fx;
    for (int stage = 0; stage <= 6; ++stage) {
        noggin->aiState[92] = static_cast<uint8_t>(stage);
        std::set<int> seen;
        for (int t = 1; t <= 7; ++t) {
            Critter* tentacle = make(tentacleDef, 95_fx + fixedFromInt(t), 100_fx);
            tentacle->owner = noggin;
            tentacle->moveSpeed = fixedZero;
            // Speed starts at zero and tracking starts on, so both outcomes are visible: an awake
            // tentacle has to take its definition's speed, and a sleeping one has to drop its
            // tracking.
            tentacle->bTrackingAvatar = 1;
            // Tentacle t runs AI number 42 + t, so tentacle 1 is 43 and tentacle 7 is 49.
            dispatchAI(tentacle, 42 + t);
            if (tentacle->bTrackingAvatar) {
                seen.insert(t);
                EXPECT_EQ(tentacle->moveSpeed, 3_fx);
            } else {
                EXPECT_EQ(tentacle->moveTarget.x, fixedFromInt(tentacle->spawnTileX));
            }
            destroyCritter(tentacle);
        }
        EXPECT_EQ(seen, awake[stage]) << "stage " << stage;
    }
    // Without its Noggin a tentacle does nothing.
    Critter* orphan = make(tentacleDef, 90_fx, 100_fx);
    // Tracking starts on because a Noggin in stage 0 would switch it off. A flag that is still 1
    // shows the AI left the orphan alone.
    orphan->bTrackingAvatar = 1;
    const Vec3 before = orphan->moveTarget;
    dispatchAI(orphan, 43);
    EXPECT_EQ(orphan->bTrackingAvatar, 1);
    EXPECT_EQ(orphan->moveTarget, before);
}

TEST_F(NogginTest, AttackStagesAdvanceOnlyWhenTheirAnimationStarts) {
    struct Case {
        uint8_t stage;
        // The value before the call. The decision adds its 25 first, so 75 is judged as 100.
        int32_t timerBefore;
        std::vector<int> rolls;
        uint8_t stageAfter;
        AnimEventCallback callback;  // null: nothing started
    };
    // The rows sit on both sides of each limit: in stage 2, 74 + 25 = 99 is too early and 75 + 25
    // = 100 fires. Stages 2, 3, 4 and 5 form a loop, since 5 leads back to 2, while stage 6 ends
    // in a drain ring and returns to 0.
    const std::vector<Case> cases = {
        {0, 75, {}, 0, nullptr},                       // 100 < 125
        {0, 100, {2}, 1, nogginEggSalvo},              // even draw
        {0, 100, {3}, 1, nogginDrainRing},             // odd draw
        {1, 100, {}, 2, nogginShot},
        {2, 74, {}, 2, nullptr},
        {2, 75, {}, 3, nogginSpreadTripleA},
        {3, 75, {}, 4, nogginSpreadTripleB},
        {4, 75, {}, 5, nogginSpreadTripleC},
        {5, 75, {}, 2, nogginSpreadTripleB},
        {6, 150, {}, 6, nullptr},
        {6, 175, {}, 0, nogginDrainRing},
    };
    // A stage only moves on when its animation starts, so both animations must exist before the
    // cases run.
    addAnimation(def, "egg");
    addAnimation(def, "fire");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << int(c.stage) << " timer " << c.timerBefore);
        Critter* n = nogginAt(100_fx, 100_fx);
        n->aiState[92] = c.stage;
        n->attackTimer = c.timerBefore;
        setGameRandScript(c.rolls);
        ai_noggin_attack(n, 25);
        EXPECT_EQ(n->aiState[92], c.stageAfter);
        EXPECT_EQ(n->onLowerAnimEvent, c.callback);
        // A started attack restarts the timer from 0. Otherwise the time keeps adding up, as in 74
        // + 25 = 99.
        EXPECT_EQ(n->attackTimer, c.callback ? 0 : c.timerBefore + 25);
        clearGameRandScript();
        destroyCritter(n);
    }
    // A Noggin without its "fire" animation stays in stage 1 and keeps trying.
    CritterDef* mute = makeDef("data/dynamic/FinalLevel/noggin_mute.txt");
    Critter* n = make(mute, 100_fx, 100_fx);
    n->aiState[92] = 1;
    // Ten decisions of 25 make 250, well past the 125 at which stage 1 fires above. The timer
    // keeps the whole sum because no animation ever starts to reset it.
    for (int i = 0; i < 10; ++i) ai_noggin_attack(n, 25);
    EXPECT_EQ(n->aiState[92], 1);
    EXPECT_EQ(n->attackTimer, 250);
}

// The limit for the next retreat is 100 percent less 5 for each retreat already counted. At 96 the
// first limit of 100 is passed but not the second of 95; at 94 the second is passed but not the
// third of 90.
TEST_F(NogginTest, BacksAwayOncePerFivePercentAndTurnsOnAPlayerAbove) {
    Critter* n = nogginAt(100_fx, 100_fx);
    n->aiState[92] = 3;
    ai_noggin_move(n);  // unhurt
    EXPECT_EQ(n->aiState[51], 0);
    EXPECT_EQ(n->aiState[92], 3);

    n->hitpoints = 96_fx;  // below 100 percent: the first retreat
    ai_noggin_move(n);
    EXPECT_EQ(n->aiState[51], 1);
    // The retreat also throws the attack back from stage 3 to stage 0.
    EXPECT_EQ(n->aiState[92], 0);
    EXPECT_EQ(n->moveSpeed, 2.5_fx);
    // Five units toward smaller y, away from the player at y 110.
    EXPECT_EQ(n->moveTarget.y, 95_fx);
    // A nonzero stage is put back so that an unwanted second retreat would show as a reset to 0.
    n->aiState[92] = 2;
    ai_noggin_move(n);
    EXPECT_EQ(n->aiState[51], 1) << "96 is not below 95 percent";
    EXPECT_EQ(n->aiState[92], 2);

    n->hitpoints = 94_fx;
    n->aiState[92] = 1;
    ai_noggin_move(n);
    EXPECT_EQ(n->aiState[51], 2);
    EXPECT_EQ(n->aiState[92], 1) << "a stage of 1 stays";
    ai_noggin_move(n);
    EXPECT_EQ(n->aiState[51], 2) << "94 is not below 90 percent";

    // The player's y of 99 is now below the Noggin's 100, which counts as above it. That alone
    // forces stage 6, whatever the hit points.
    setCritterPositionXY(player, 100_fx, 99_fx);
    ai_noggin_move(n);
    EXPECT_EQ(n->aiState[92], 6);
    EXPECT_EQ(n->aiState[51], 2) << "no retreat is counted for the player above";

    // Past twenty retreats the share stays at zero, never negative.
    setCritterPositionXY(player, 100_fx, 110_fx);
    n->aiState[51] = 25;
    // Twenty-five retreats of 5 percent would give a limit of -25. Held at zero, it still cannot
    // be passed, because 0 hit points are not below 0.
    n->hitpoints = fixedZero;
    ai_noggin_move(n);
    EXPECT_EQ(n->aiState[51], 25);
}

TEST_F(NogginTest, EggsDrainsSpreadsAndShotsFlyAlongTheFixedHeading) {
    Critter* n = nogginAt(100_fx, 100_fx);
    n->facing = 2_fx;  // ignored: the Noggin always fires toward +y
    // Minus a quarter of pi, the base to which the expected egg, drain and spread headings are
    // added.
    const float b = -0.7853982f;

    nogginEggSalvo(n);
    // Each egg's roll, then the two draws of its coming into play: 2 for seven eggs, 0 for the last.
    std::vector<int> rolls(21, 2);
    rolls.insert(rolls.end(), {0, 0, 0});
    // The script is installed after the salvo was called, so it feeds the draws made while the
    // timed events run. Eight eggs with three draws each use all 24 values.
    setGameRandScript(rolls);
    runTimed(400);
    ASSERT_EQ(shots().size(), 8u);
    const float eggOffsets[8] = {0.436332f, 0.349066f, 0.261799f, 0.0872665f,
                                 -0.349066f, -0.436332f, -0.0872665f, -0.261799f};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(shots()[i].file, lowerCased("data/dynamic/FinalLevel/noggin_egg.txt"));
        const int r = i < 7 ? 2 : 0;
        // A draw of 2 adds nothing to the heading, while the last egg's 0 turns it by -0.1, giving
        // b - 0.1 - 0.2618, about -1.147.
        EXPECT_NEAR(fx(shots()[i].heading), b + (r - 2) * 0.05f + eggOffsets[i], 0.001f);
        // Fired at 28 - r, then lobbed: 300 up and 0.85 along the Noggin's heading.
        const Vec3 v = shots()[i].made->velocity;
        // Taking the 0.85 push out of the velocity leaves the egg's own speed: 26 for a draw of 2
        // and 28 for the last egg.
        EXPECT_NEAR(std::hypot(fx(v.x) - 0.85f * std::cos(b), fx(v.y) - 0.85f * std::sin(b)), 28 - r, 0.01f);
        EXPECT_EQ(v.z, 300_fx);
        // The lifetime follows the same draw: 1800 ms for a 2 and 2000 ms for a 0.
        EXPECT_EQ(shots()[i].lifeMs, (20 - r) * 100);
    }

    forgetShots();
    nogginDrainRing(n);
    setGameRandScript(std::vector<int>(21, 2));
    runTimed(400);
    ASSERT_EQ(shots().size(), 7u);
    for (int k = 1; k <= 7; ++k) {
        EXPECT_EQ(shots()[k - 1].file, lowerCased("data/dynamic/FinalLevel/noggin_LSDrain.txt"));
        // Seven steps of 0.8988 add up to about 6.29, roughly one full turn, so the last shot
        // flies almost along b itself.
        EXPECT_NEAR(fx(shots()[k - 1].heading), b + k * 0.8988445f, 0.002f);
        const Vec3 v = shots()[k - 1].made->velocity;
        EXPECT_NEAR(std::hypot(fx(v.x) - 0.85f * std::cos(b), fx(v.y) - 0.85f * std::sin(b)), 33.0f, 0.01f);
    }

    forgetShots();
    const int32_t start = gGameClock;
    nogginSpreadTripleC(n);
    runTimed(400);
    ASSERT_EQ(shots().size(), 15u);
    // Offsets of one volley of five, 0.3 apart. The same five repeat in all three volleys, hence
    // the i % 5 below.
    const float c[5] = {0.7f, 0.4f, 0.1f, -0.2f, -0.5f};  // each spread by heading
    for (int i = 0; i < 15; ++i) {
        EXPECT_NEAR(fx(shots()[i].heading), b + c[i % 5], 0.001f);
        EXPECT_EQ(shots()[i].offsetZ, fixedOne);
        EXPECT_NEAR(fx(shots()[i].speed), fx(25_fx), 0.01f);
    }
    EXPECT_EQ(shots()[0].clock, start);
    // Shots 0, 5 and 10 each open a volley. The first goes out at the starting clock and the other
    // two come 150 ms apart.
    EXPECT_EQ(shots()[5].clock - start, 155);
    EXPECT_EQ(shots()[10].clock - start, 305);

    forgetShots();
    CritterDef* armed = makeDef("data/dynamic/FinalLevel/noggin_armed.txt");
    // The field is a plain char pointer, so the literal needs the cast. It lives for the whole
    // program, but nothing may write through this pointer or free it.
    armed->missile = const_cast<char*>("data/dynamic/FinalLevel/noggin_shot.txt");
    Critter* shooter = make(armed, 100_fx, 100_fx);
    nogginShot(shooter);
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_EQ(shots()[0].file, lowerCased("data/dynamic/FinalLevel/noggin_shot.txt"));
    EXPECT_NEAR(fx(shots()[0].speed), fx(21_fx), 0.01f);
    EXPECT_EQ(shots()[0].lifeMs, 3000);
}

// The player stands at (100, 110). The first egg is 1.4 away, and 1.4 squared is 1.96, below 2.
// The second is off by 1 on both axes, exactly 2.0, and must stay closed.
TEST_F(NogginTest, AlienEggHatchesWhenThePlayerIsWithinTheRootOfTwo) {
    CritterDef* eggDef = makeDef(kAlienEggFile);
    Critter* egg = make(eggDef, 100_fx, 108.6_fx);  // d2 1.96
    Critter* far = make(eggDef, 101_fx, 109_fx);     // d2 2.0: not below
    egg->moveSpeed = 3_fx;
    ai_alien_egg(egg);
    ai_alien_egg(far);
    EXPECT_EQ(egg->moveSpeed, fixedZero);
    EXPECT_EQ(killed(), std::vector<Critter*>{egg});
    // Without a player the remaining egg has nothing to measure against, so the list of the killed
    // must not grow.
    gPlayer = nullptr;
    ai_alien_egg(far);
    EXPECT_EQ(killed(), std::vector<Critter*>{egg});
}

TEST_F(NogginTest, TentacleSixFiresARingOfTwelveBoltsAtSquaredDelays) {
    CritterDef* tentacleDef = makeDef("data/dynamic/FinalLevel/tentacle6.txt");
    // Decisions of 25 bring the timer to 25, 50 and 75. Only the third is above 50, so the first
    // two calls start nothing.
    tentacleDef->reloadtime = 50;
    tentacleDef->bulletlife = 700;
    // For a bolt moving at 9 along +y, 0.3 x 9 = 2.7 is held at 0.4, which puts its muzzle at 0.4
    // + 0.4 = 0.8.
    tentacleDef->bulletOffsetDistance = 0.3_fx;
    tentacleDef->missile = const_cast<char*>("data/dynamic/FinalLevel/tentacle_bolt.txt");
    addAnimation(tentacleDef, "fire");
    Critter* t = make(tentacleDef, 100_fx, 105_fx);
    resetLowerAnimation(t);
    t->bulletSpeed = 9_fx;
    ai_tentacle_6_attack(t, 25);
    ai_tentacle_6_attack(t, 25);
    EXPECT_EQ(t->onLowerAnimEvent, nullptr);
    ai_tentacle_6_attack(t, 25);
    EXPECT_EQ(t->onLowerAnimEvent, tentacleBoltRing);
    EXPECT_EQ(t->bActing, 1);
    EXPECT_EQ(t->attackTimer, 0);

    t->facing = fixedZero;
    const int32_t start = gGameClock;
    // One draw for each bolt, alternately the lowest and highest delay: (10 + 0) squared is 100 ms
    // and (10 + 9) squared is 361 ms.
    setGameRandScript({0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9});
    tentacleBoltRing(t);
    runTimed(400);
    ASSERT_EQ(shots().size(), 12u);
    int early = 0;
    for (const BossShot& s : shots()) {
        EXPECT_NEAR(fx(s.speed), fx(9_fx), 0.01f);
        EXPECT_EQ(s.lifeMs, 700);
        // 0.4 up the muzzle, and along its way the offset distance 0.3 x its velocity, held at 0.4.
        EXPECT_NEAR(fx(s.offsetY), 0.4f + std::clamp(0.3f * fx(s.made->velocity.y), -0.4f, 0.4f), 0.002f);
        const int32_t at = s.clock - start;
        EXPECT_TRUE(at == 105 || at == 365) << at;  // 10 x 10 or 19 x 19 ms, on the next tick
        early += at == 105;
    }
    // Half of the twelve draws are 0, so exactly six bolts must belong to the early group.
    EXPECT_EQ(early, 6);
}

}  // namespace
